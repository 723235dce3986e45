#pragma once
// The meshes a level is dressed with: the road decks and ramps (vertex colours for markings,
// chevrons and curbs, texture coordinates in metres for the surface textures), the pickups and
// the scenery kinds. Everything is built in the object's own space; one mesh serves every
// renderer of its kind. Faces are flat shaded, in the game's low-poly style.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include <optional>
#include <vector>

#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelLook.h"
#include "platform/render/Mesh.h"

// Collects flat-shaded faces with colours and texture coordinates.
class SceneryMeshBuilder {
 public:
  SceneryMeshBuilder();
  // A triangle turned to face away from `inside` (a point within the solid it bounds).
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color, glm::vec3 inside);
  // A flat four-cornered face (corners in order around it).
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color, glm::vec3 inside);
  // An axis-aligned box from `lo` to `hi`.
  void Box(glm::vec3 lo, glm::vec3 hi, glm::vec3 color);
  // A ring of `segments` sides from `base` up `height`, radius `r0` at the foot and `r1` at
  // the top (0 makes a cone), with its top capped.
  void Frustum(glm::vec3 base, float r0, float r1, float height, int segments, glm::vec3 color);
  // A faceted ball; `roughness` pushes its corners in and out (seeded, so the same every time).
  void Ball(glm::vec3 centre, glm::vec3 radii, int segments, glm::vec3 color, float roughness = 0,
            std::uint32_t seed = 1);
  // A flat four-cornered face with its own texture coordinates at each corner.
  void QuadUv(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc,
              glm::vec2 ud, glm::vec3 color, glm::vec3 inside);
  // Metres per texture repeat for the texture coordinates (projected on the face's plane).
  void SetUvScale(float metres) { uvScale_ = metres; }
  // Every face added from now on samples this one texel (none: projected again).
  void SetFixedUv(std::optional<glm::vec2> uv) { fixedUv_ = uv; }
  // The mesh; texture coordinates are dropped unless `textured`.
  std::shared_ptr<Mesh> Finish(bool textured);

 private:
  unsigned Vertex(glm::vec3 p, glm::vec3 n, glm::vec3 color);
  unsigned Vertex(glm::vec3 p, glm::vec3 n, glm::vec3 color, glm::vec2 uv);
  std::shared_ptr<Mesh> mesh_;
  float uvScale_ = 4;
  std::optional<glm::vec2> fixedUv_;
};

namespace SceneryMeshes {
// A road deck of `size` (x across, y thick, z along) standing its top at y = size.y / 2:
// asphalt with edge lines, red-and-white curbs and a dashed centre line; wide decks (the
// start pad) get a plaza's border and start boxes instead. Supports reach down to `groundY`
// (in the deck's own space) every few metres.
std::shared_ptr<Mesh> RoadDeck(glm::vec3 size, float groundY, const LevelLook& look, glm::vec3 padColor);
// A ramp like Mesh::Wedge(size) (rising along +Z from y = 0 to size.y) with chevrons in
// `chevronColor` pointing up the slope, rails on both edges and a skirt with supports down to
// `groundY`.
std::shared_ptr<Mesh> RampDeck(glm::vec3 size, float groundY, const LevelLook& look, glm::vec3 chevronColor);
// The finish gantry over a road `width` wide: two posts and a chequered beam whose underside
// is `height` up, standing on y = 0, across X.
std::shared_ptr<Mesh> FinishGantry(float width, float height);
// A boost pad's arrows on a dark plate, `size` x and z, lying on y = 0.
std::shared_ptr<Mesh> BoostPad(glm::vec2 size);
// A coin standing on its edge, facing Z, centred on the origin.
std::shared_ptr<Mesh> Coin(float radius, glm::vec3 gold);
// A nitro bottle standing on the origin's height centre.
std::shared_ptr<Mesh> NitroBottle();
// A small star-like burst for a pickup's flash.
std::shared_ptr<Mesh> Sparkle(glm::vec3 color);

// Scenery, standing on the origin.
std::shared_ptr<Mesh> Tree(const LevelLook& look, std::uint32_t seed);
std::shared_ptr<Mesh> Pine(const LevelLook& look);
std::shared_ptr<Mesh> Rock(const LevelLook& look, std::uint32_t seed);
// A tower of seeded size and shape, for LevelTextures::Facade.
std::shared_ptr<Mesh> Building(const LevelLook& look, std::uint32_t seed);
std::shared_ptr<Mesh> Cactus(const LevelLook& look);
std::shared_ptr<Mesh> Flag(glm::vec3 color);
std::shared_ptr<Mesh> Barrier(const LevelLook& look);   // 6 m along X
std::shared_ptr<Mesh> CrowdStand(std::uint32_t seed);   // 16 m along X, facing -Z
std::shared_ptr<Mesh> StreetLamp();                      // its arm reaches 1.6 m towards -Z

// City blocks, centred like the box collider of `size` they dress. A building fills its box
// (a setback or a penthouse stays inside it) with storeys of windows over a row of shops,
// awnings, a cornice and a roof with plant or a billboard; `wall` is its colour, `seed` picks
// its shape. For LevelTextures::Facade.
std::shared_ptr<Mesh> BuildingBlock(glm::vec3 size, glm::vec3 wall, std::uint32_t seed);
// Paving within a kerb (a pavement) or within a border of darker stone (a square), for
// LevelTextures::Paving.
std::shared_ptr<Mesh> Pavement(glm::vec3 size, glm::vec3 paving, bool square);
// The paint on the streets: centre dashes between the crossings and a zebra crossing on each
// side of every crossing street, a little above each street's surface, none under a ramp
// among `blocks`. Untextured.
std::shared_ptr<Mesh> StreetMarkings(const std::vector<LevelStreet>& streets, const std::vector<LevelBlock>& blocks,
                                     const LevelLook& look);
}  // namespace SceneryMeshes
