#pragma once
// Where a level's scenery stands: trees, pines, rocks, cacti and buildings beside the course,
// flags and barriers at the start and the finish, crowd stands beside the finish and the first
// big jump. The places follow from the level file and its scene name alone (seeded), so every
// run of a level looks the same. Nothing stands on the driving line, on a deck, in a trigger's
// footprint or in front of a level camera. Scenery has no colliders: it stands on the valley
// floor below the decks, where a car that gets there has already left the level.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelLook.h"
#include "gameplay/level/Terrain.h"

enum class SceneryKind { Tree, Pine, Rock, Cactus, Building, Flag, Barrier, CrowdStand, Lamp };

struct SceneryItem {
  SceneryKind kind = SceneryKind::Tree;
  glm::vec3 position{0};  // its foot, on the ground
  float yaw = 0;          // degrees
  float scale = 1;
  int variant = 0;        // which of the kind's meshes
  float radius = 1;       // footprint from above, m (after scale)
};

// A place scenery must keep out of, seen from above: a turned rectangle.
struct KeepOutArea {
  glm::vec2 centre{0};
  glm::vec2 halfSize{0};
  float yaw = 0;  // degrees
  // Horizontal distance from `p` to the area (0 inside).
  float Distance(glm::vec2 p) const;
};

namespace Scenery {
inline constexpr int kVariants = 3;  // meshes per kind (buildings: twice as many)
// Metres every item keeps from decks and triggers (beyond its own footprint).
inline constexpr float kDeckClearance = 3;
inline constexpr float kTriggerClearance = 2;
// Metres from the road's edge to the nearest item.
inline constexpr float kRoadClearance = 6;
// Metres every item keeps from a level camera or preview point.
inline constexpr float kCameraClearance = 14;
// Buildings stand at least this far from the driving line, so they never wall the view.
inline constexpr float kBuildingDistance = 45;

std::uint32_t SeedOf(const std::string& scene);
// The decks and every trigger that reaches above the valley floor.
std::vector<KeepOutArea> KeepOuts(const LevelFile& level, const CourseShape& course);
// `density` 0..1 thins the scatter (1: the full set); landmarks stay while it is above 0.
std::vector<SceneryItem> Place(const LevelFile& level, const LevelLook& look, const CourseShape& course, float density);

// A city's street furniture, which cars can hit (so it is the same at every quality and in
// headless runs): lamps on the pavements and squares along both sides of every street, away
// from the junctions, and trees round the edges of every square, clear of the props and
// pickups on it. Every item stands on the top of the block under it.
std::vector<SceneryItem> StreetFurniture(const LevelFile& level);
// The solid part of a piece of street furniture (its pole or trunk): size, its foot at the
// item's position.
glm::vec3 TrunkSize(SceneryKind kind);
}  // namespace Scenery
