#pragma once
// The ground a level stands on. The course rides on supports a few metres above a flat valley
// floor; away from it the ground rises into hills that close the view at the horizon. The
// floor is solid: a car that falls off lands on it and has left the level, like in the fall-out
// zones. Heights come from the course and a seed only, so every run (and the scenery placed on
// the ground) agrees on them.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelLook.h"

struct Mesh;

// The course seen from above: the driving line and the decks' outlines.
struct CourseShape {
  std::vector<glm::vec2> path;  // the AI path's points (x, z)
  glm::vec2 boundsMin{0}, boundsMax{0};  // of every deck
  float floorY = 0;      // height of the valley floor
  float roadHalfWidth = 8;

  static CourseShape Of(const LevelFile& level);
  // Horizontal distance from `p` to the driving line.
  float DistanceToPath(glm::vec2 p) const;
};

namespace Terrain {
// Metres from the lowest deck's underside down to the valley floor.
inline constexpr float kFloorDepth = 6;
// How far the ground reaches beyond the course, m.
inline constexpr float kReach = 450;
// Distance from the driving line where the floor starts to rise, m.
inline constexpr float kFlatRadius = 110;

float HeightAt(const CourseShape& course, LevelTheme theme, std::uint32_t seed, glm::vec2 p);
// The ground as one mesh, vertex coloured (grass, sand, rock by height and slope) with texture
// coordinates every 8 m.
std::shared_ptr<Mesh> BuildMesh(const CourseShape& course, const LevelLook& look, std::uint32_t seed);
// Multiplies the mesh's vertex colours by the light the scene's shading would give them (sky
// and ground ambient, the sun along `sunDirection`), for a mesh drawn unlit: the ground covers
// most of the picture, and shading it once at load is far cheaper than every frame.
void BakeLight(Mesh& mesh, glm::vec3 sunDirection, glm::vec3 sunColor, glm::vec3 ambient);
}  // namespace Terrain
