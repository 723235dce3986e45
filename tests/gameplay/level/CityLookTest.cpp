// The city's look: blocks dressed as buildings, pavements and squares, the streets' paint, and
// the lamps and trees a car can hit, checked on the shipped city; the facade and paving
// textures; the level file's members that ask for them.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelSceneBuilder.h"
#include "gameplay/level/LevelTextures.h"
#include "gameplay/level/Scenery.h"
#include "gameplay/level/SceneryMeshes.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineTest.h"

using nlohmann::json;

namespace {

// A small valid city that the error cases spoil one member at a time. The street runs 100 m along
// Z and covers x from -8 to 8; the pavement covers x from 10 to 30 with its top at 0.2, which is
// also where the building's floor lies (10.2 - 20 / 2).
json OneStreetLevel() {
  return json::parse(R"({
    "scene": "SS9_LV0",
    "blocks": [{"shape": "box", "position": [0, -1, 0], "size": [100, 2, 100]},
               {"shape": "box", "position": [20, 0.1, 0], "size": [20, 0.2, 60], "look": "pavement"},
               {"shape": "box", "position": [20, 10.2, 0], "size": [14, 20, 50], "look": "building"}],
    "streets": [{"from": [0, 0, -50], "to": [0, 0, 50], "width": 16}],
    "savePoints": [{"position": [0, 0, -20]}],
    "finish": {"position": [0, 0, 40]},
    "waypoints": [{"position": [0, 0.5, -30]}, {"position": [0, 0.5, 30]}]
  })");
}

// Goes through text, so the level passes the same parser as a file; the second argument is only
// the name it is given.
LevelFile Parse(const json& level) { return LevelLoader::Parse(level.dump(), "t.json"); }

// Distance from p to the nearest point of the segment, not of the endless line. For a street from
// (0, -50) to (0, 50) and p at (10, 60), t comes to 1.1 and is clamped to 1, so the distance is
// taken to the end point: 14.1. The small lower bound keeps a segment of no length from dividing
// by zero; the result is then the distance to a.
float SegmentDistance(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  glm::vec2 d = b - a;
  float t = std::clamp(glm::dot(p - a, d) / std::max(glm::dot(d, d), 1e-6f), 0.0f, 1.0f);
  return glm::distance(a + d * t, p);
}

// Seen from above, so p.y holds a world Z. The block's rotation is ignored, and a point on the
// edge counts as inside. A positive margin widens the block on all sides.
bool Inside(const LevelBlock& b, glm::vec2 p, float margin = 0) {
  return std::abs(p.x - b.position.x) <= b.size.x * 0.5f + margin && std::abs(p.y - b.position.z) <= b.size.z * 0.5f + margin;
}

// Distance from `p` to a ramp's foot from above (0 under it), in the ramp's own axes.
float RampDistance(const LevelBlock& r, glm::vec2 p) {
  // A yaw of 0 makes forward +Z and right +X; at 90 degrees forward is +X and right is -Z.
  float yaw = glm::radians(r.rotation.y);
  glm::vec2 forward(std::sin(yaw), std::cos(yaw)), right(std::cos(yaw), -std::sin(yaw));
  glm::vec2 d = p - glm::vec2(r.position.x, r.position.z);
  glm::vec2 local(glm::dot(d, right), glm::dot(d, forward));
  // An axis on which the point lies within the ramp adds nothing. For a ramp 4 wide and 6 long,
  // the local point (5, 1) is 3 beyond the side and within the length, so the distance is 3.
  return glm::length(glm::max(glm::abs(local) - glm::vec2(r.size.x, r.size.z) * 0.5f, glm::vec2(0)));
}

// ---- the level file -------------------------------------------------------------------------

TEST(CityLevelFile, BlocksNameTheirLookAndStreetsTheirLine) {
  LevelFile level = Parse(OneStreetLevel());
  ASSERT_EQ(level.blocks.size(), 3u);
  // The first block names no look, so Deck is the default.
  EXPECT_EQ(level.blocks[0].look, LevelBlock::Look::Deck);
  EXPECT_EQ(level.blocks[1].look, LevelBlock::Look::Pavement);
  EXPECT_EQ(level.blocks[2].look, LevelBlock::Look::Building);
  ASSERT_EQ(level.streets.size(), 1u);
  // A street keeps only X and Z of its two points; the height in the file is dropped.
  EXPECT_EQ(level.streets[0].from, glm::vec2(0, -50));
  EXPECT_EQ(level.streets[0].to, glm::vec2(0, 50));
  EXPECT_EQ(level.streets[0].width, 16);
}

// A named way to spoil a copy of the valid level, and the exact path of the field the error must
// report.
struct BadCity {
  const char* name;
  std::function<void(json&)> spoil;
  const char* field;
};

class CityLevelFileErrors : public ::testing::TestWithParam<BadCity> {};

TEST_P(CityLevelFileErrors, NameTheField) {
  json level = OneStreetLevel();
  GetParam().spoil(level);
  try {
    Parse(level);
    // Reached only if the spoilt level was parsed. An exception of another type is not caught here
    // and fails the test as well.
    FAIL() << "accepted";
  } catch (const LevelFileError& e) {
    EXPECT_EQ(e.field(), GetParam().field) << e.what();
  }
}

// Index 1 is the pavement slab, so the ramp case makes a ramp with the look "pavement", which is
// refused. The street of no length still measures 0.5 m, from z -50 to -49.5: near-zero lengths
// are refused too, not only zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, CityLevelFileErrors,
    ::testing::Values(
        BadCity{"UnknownLook", [](json& l) { l["blocks"][1]["look"] = "tower"; }, "blocks[1].look"},
        BadCity{"LookNotAText", [](json& l) { l["blocks"][1]["look"] = 2; }, "blocks[1].look"},
        BadCity{"RampBuilding", [](json& l) { l["blocks"][1]["shape"] = "ramp"; }, "blocks[1].look"},
        BadCity{"StreetsNotAList", [](json& l) { l["streets"] = json::object(); }, "streets"},
        BadCity{"StreetWithoutEnd", [](json& l) { l["streets"][0].erase("to"); }, "streets[0].to"},
        BadCity{"StreetOfNoLength", [](json& l) { l["streets"][0]["to"] = {0, 0, -49.5}; }, "streets[0].to"},
        BadCity{"StreetOfNoWidth", [](json& l) { l["streets"][0]["width"] = 0; }, "streets[0].width"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the shipped city -----------------------------------------------------------------------

class ShippedCity : public ::testing::Test {
 protected:
  // The fixture is made anew for each test, so each one starts from its own freshly loaded city.
  LevelFile city = LevelLoader::Load("SpecialCityLevel");
};

TEST_F(ShippedCity, BuildingsStandOnPavementsBesideTheStreets) {
  int buildings = 0;
  for (const LevelBlock& b : city.blocks) {
    if (b.look != LevelBlock::Look::Building) continue;
    ++buildings;
    glm::vec2 c(b.position.x, b.position.z);
    // A pavement carries the building if it holds both the building's centre and its +X +Z corner.
    auto under = std::find_if(city.blocks.begin(), city.blocks.end(), [&](const LevelBlock& p) {
      return p.look == LevelBlock::Look::Pavement && Inside(p, c) && Inside(p, c + glm::vec2(b.size.x, b.size.z) * 0.5f);
    });
    ASSERT_NE(under, city.blocks.end()) << "building at " << c.x << ", " << c.y;
    // The building's floor must meet the pavement's top: a gap would let it float, an overlap
    // would sink it.
    EXPECT_NEAR(b.position.y - b.size.y * 0.5f, under->position.y + under->size.y * 0.5f, 1e-3f) << "on the pavement's top";
    // No street's asphalt reaches under it.
    for (const LevelStreet& s : city.streets)
      for (float t = 0; t <= 1; t += 0.002f) {
        // Walks the street's centre line in 500 steps, 0.2 m apart on a 100 m street. At each
        // point the distance to the building's outline must be at least half the street's width.
        glm::vec2 p = glm::mix(s.from, s.to, t);
        glm::vec2 outside = glm::max(glm::abs(p - c) - glm::vec2(b.size.x, b.size.z) * 0.5f, glm::vec2(0));
        ASSERT_GE(glm::length(outside), s.width * 0.5f - 1e-3f) << "building at " << c.x << ", " << c.y << " on a street";
      }
  }
  EXPECT_GE(buildings, 10);
  EXPECT_GE(city.streets.size(), 10u);
}

TEST_F(ShippedCity, LampsAndTreesStandOffTheStreetsAndTheBotsLine) {
  std::vector<SceneryItem> furniture = Scenery::StreetFurniture(city);
  // Placed twice from the same city: the pieces must come out equal and in the same order, as they
  // have colliders and a run must be repeatable.
  std::vector<SceneryItem> again = Scenery::StreetFurniture(city);
  ASSERT_EQ(furniture.size(), again.size());
  int lamps = 0, trees = 0;
  for (std::size_t i = 0; i < furniture.size(); ++i) {
    const SceneryItem& f = furniture[i];
    EXPECT_EQ(f.position, again[i].position);
    glm::vec2 p(f.position.x, f.position.z);
    std::string what = std::string(f.kind == SceneryKind::Lamp ? "lamp" : "tree") + " at " + std::to_string(p.x) +
                       ", " + std::to_string(p.y);
    (f.kind == SceneryKind::Lamp ? lamps : trees)++;
    for (const LevelStreet& s : city.streets) EXPECT_GT(SegmentDistance(s.from, s.to, p), s.width * 0.5f) << what << " on a street";
    // It stands on the top of a pavement or square, never inside a building.
    bool paved = false;
    // One slab whose top is at the piece's own height is enough for paved. Lying within a slab's
    // outline at another height does not count.
    for (const LevelBlock& b : city.blocks) {
      if (b.look == LevelBlock::Look::Building) EXPECT_FALSE(Inside(b, p, 0.5f)) << what << " in a building";
      if ((b.look == LevelBlock::Look::Pavement || b.look == LevelBlock::Look::Square) && Inside(b, p))
        paved |= std::abs(b.position.y + b.size.y * 0.5f - f.position.y) < 1e-3f;
    }
    EXPECT_TRUE(paved) << what;
    if (f.kind == SceneryKind::Tree)
      EXPECT_TRUE(std::any_of(city.blocks.begin(), city.blocks.end(),
                              [&](const LevelBlock& b) { return b.look == LevelBlock::Look::Square && Inside(b, p); }))
          << what << ": trees grow in the squares";
    // Clear of what the player drives to, and of the bot's laps.
    for (const LevelProp& o : city.obstacles) EXPECT_GT(glm::distance(glm::vec2(o.position.x, o.position.z), p), 3) << what;
    for (const LevelProp& o : city.restoringProps) EXPECT_GT(glm::distance(glm::vec2(o.position.x, o.position.z), p), 3) << what;
    for (glm::vec3 c : city.coins) EXPECT_GT(glm::distance(glm::vec2(c.x, c.z), p), 3) << what;
    // Written as w + 1 < size() because size() - 1 would wrap round to a huge number on an empty
    // list. The line is made of neighbouring waypoints; the last is not joined to the first.
    for (std::size_t w = 0; w + 1 < city.waypoints.size(); ++w) {
      glm::vec3 a = city.waypoints[w].position, b = city.waypoints[w + 1].position;
      EXPECT_GT(SegmentDistance({a.x, a.z}, {b.x, b.z}, p), 5) << what << " on the bot's line";
    }
  }
  EXPECT_GE(lamps, 60);
  EXPECT_GE(trees, 40);
}

TEST_F(ShippedCity, CrossingsAndDashesLieOnTheStreetsAndKeepOutOfTheJunctions) {
  auto mesh = SceneryMeshes::StreetMarkings(city.streets, city.blocks, LevelLook::For(city.theme));
  // Guards the loop below, which would pass without checking a thing on an empty mesh.
  ASSERT_GT(mesh->indices.size(), 1000u);
  for (glm::vec3 v : mesh->vertices) {
    glm::vec2 p(v.x, v.z);
    for (const LevelBlock& b : city.blocks)
      if (b.shape == LevelBlock::Shape::Ramp)
        EXPECT_GT(RampDistance(b, p), 0.4f) << "paint under the kicker at " << p.x << ", " << p.y;
    float street = 1e9f;
    // Distance to the edge of the nearest street, negative on the asphalt: 5 m from the middle of
    // a 16 m street gives 5 - 8 = -3.
    for (const LevelStreet& s : city.streets) street = std::min(street, SegmentDistance(s.from, s.to, p) - s.width * 0.5f);
    EXPECT_LE(street, 1e-3f) << "paint off the street at " << p.x << ", " << p.y;
    EXPECT_GT(v.y, 0.005f) << "paint at the asphalt's height flickers";
    EXPECT_LT(v.y, 0.06f);
    // No paint inside a junction: a point within both of two crossing streets.
    int within = 0;
    // Each comparison adds 0 or 1. The 0.05 m taken off the half width lets paint touch the border
    // of a crossing street without counting as inside the junction.
    for (const LevelStreet& s : city.streets) within += SegmentDistance(s.from, s.to, p) < s.width * 0.5f - 0.05f;
    EXPECT_LT(within, 2) << "paint in a junction at " << p.x << ", " << p.y;
  }
}

TEST_F(ShippedCity, TowersCloseTheViewOnEverySideAtTheLowestDensity) {
  LevelLook look = LevelLook::For(city.theme);
  CourseShape course = CourseShape::Of(city);
  std::vector<SceneryItem> items = Scenery::Place(city, look, course, 0.5f);
  // The first block is taken as the ground slab, and half its X size as the edge on both axes, so
  // this relies on a square slab that comes first in the file.
  const LevelBlock& ground = city.blocks.front();
  const float edge = ground.size.x * 0.5f;
  int sides[4] = {0, 0, 0, 0};  // -X, +X, -Z, +Z
  for (const SceneryItem& s : items) {
    if (s.kind != SceneryKind::Building) continue;
    glm::vec2 p(s.position.x - ground.position.x, s.position.z - ground.position.z);
    // The tower's radius is the margin, so its whole width has to be outside, not just its centre.
    EXPECT_FALSE(Inside(ground, {s.position.x, s.position.z}, s.radius)) << "a tower inside the city";
    float far = std::max(std::abs(p.x), std::abs(p.y));
    // Only towers within 70 m of the edge count as closing the view; more distant ones are left
    // out.
    if (far > edge + 70) continue;
    // The larger offset decides the side: a tower at (-300, 120) from the centre counts for -X.
    if (std::abs(p.x) >= std::abs(p.y)) sides[p.x < 0 ? 0 : 1]++;
    else sides[p.y < 0 ? 2 : 3]++;
  }
  for (int side : sides) EXPECT_GE(side, 6);
}

// ---- the scene ------------------------------------------------------------------------------

class CityScene : public EngineTest {
 protected:
  // Runs even when an ASSERT ends the test early, so the headless switch cannot leak into the
  // tests that follow.
  void TearDown() override {
    Application::SetHeadless(false);
    EngineTest::TearDown();
  }
};

TEST_F(CityScene, HeadlessBuildsTheSameLampAndTreeCollidersWithoutTheirLooks) {
  LevelFile city = LevelLoader::Load("SpecialCityLevel");
  LevelSceneBuilder::Build(city);
  GameObject* streets = GameObject::Find("Streets");
  ASSERT_NE(streets, nullptr);
  // The expected number comes from the placement itself, so every lamp and tree must have exactly
  // one collider under "Streets".
  const std::size_t furniture = Scenery::StreetFurniture(city).size();
  const std::size_t windowColliders = streets->GetComponentsInChildren<Collider>(true).size();
  EXPECT_EQ(windowColliders, furniture);
  EXPECT_GE(streets->GetComponentsInChildren<MeshRenderer>().size(), furniture + 1) << "each piece and the paint";
  // Buildings wear the facade texture, pavements and squares the paving; every one carries its
  // texture coordinates.
  int buildings = 0, paved = 0;
  for (MeshRenderer* r : GameObject::Find("Track")->GetComponentsInChildren<MeshRenderer>()) {
    ASSERT_EQ(r->mesh->uvs.size(), r->mesh->vertices.size());
    // A mesh taller than 8 m is taken for a building here, as the check goes by the renderer's
    // mesh and not by the block's look.
    if (r->mesh->boundsMax().y - r->mesh->boundsMin().y > 8) {
      ++buildings;
      EXPECT_NE(r->baseColorTexture, nullptr);
    }
  }
  for (const LevelBlock& b : city.blocks) paved += b.look == LevelBlock::Look::Pavement || b.look == LevelBlock::Look::Square;
  EXPECT_GE(buildings, 10);
  EXPECT_GT(paved, 0);

  // The first scene is cleared before the second is built, and the pointer to "Streets" is fetched
  // again because the old object went with it.
  Engine::Reset();
  Application::SetHeadless(true);
  LevelSceneBuilder::Build(city);
  streets = GameObject::Find("Streets");
  ASSERT_NE(streets, nullptr);
  // Physics must match with and without a window: the same number of colliders, while nothing is
  // left to draw.
  EXPECT_EQ(streets->GetComponentsInChildren<Collider>(true).size(), windowColliders);
  EXPECT_TRUE(streets->GetComponentsInChildren<MeshRenderer>(true).empty());
}

TEST(CityMeshes, ABuildingFillsItsBoxAndItsWindowsEndOnWholeBays) {
  // The sizes run from a 60 m tower down to a box only 0.6 m high, too low for a storey, and the
  // seeds vary the building on each.
  for (glm::vec3 size : {glm::vec3(20, 33.9f, 42), glm::vec3(6, 2.5f, 5), glm::vec3(4, 0.6f, 4), glm::vec3(30, 60, 12)})
  for (std::uint32_t seed = 1; seed < 12; ++seed) {
    auto mesh = SceneryMeshes::BuildingBlock(size, {0.7f, 0.6f, 0.5f}, seed);
    ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size());
    // The walls stand on the box's floor; only the cornice and awnings stand out a little,
    // and only roof plant and billboards rise above it.
    EXPECT_NEAR(mesh->boundsMin().y, -size.y * 0.5f, 1e-3f);
    // The mesh is centred on the origin, so each wall lies at half the size; 1.2 m is allowed for
    // what stands out from it, and 9 m above the roof.
    EXPECT_GE(mesh->boundsMin().x, -size.x * 0.5f - 1.2f);
    EXPECT_LE(mesh->boundsMax().z, size.z * 0.5f + 1.2f);
    EXPECT_LE(mesh->boundsMax().y, size.y * 0.5f + 9);
    // Every wall stands between the box's floor and its top.
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i)
      if (std::abs(mesh->normals[i].y) < 0.5f && mesh->uvs[i] != glm::vec2(LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV))
        EXPECT_LE(mesh->vertices[i].y, size.y * 0.5f + 1e-3f) << "a storey above the roof, seed " << seed;
    // Facade quads start and end on whole bays, so no window is cut by a corner.
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
      glm::vec2 uv = mesh->uvs[i];
      // Quads without windows all use this one plain texel, so the bay rule does not apply to
      // them.
      if (uv == glm::vec2(LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV)) continue;
      // Across, one whole step of u is one bay. Upwards only three values may occur: the foot of
      // the picture, the top of the shop floor, and the top.
      EXPECT_NEAR(uv.x, std::round(uv.x), 1e-4f) << "seed " << seed;
      EXPECT_TRUE(uv.y == 0 || uv.y == LevelTextures::kFacadeShopTop || uv.y == 1) << uv.y;
    }
  }
}

// ---- textures -------------------------------------------------------------------------------

float Grey(const Texture& t, float s, float v) {
  // Picks a single texel without blending. The clamp is needed at 1.0, which would otherwise land
  // one column or row past the end.
  int x = std::clamp(static_cast<int>(s * t.width), 0, t.width - 1), y = std::clamp(static_cast<int>(v * t.height), 0, t.height - 1);
  const unsigned char* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
  // The mean of red, green and blue scaled to 0..1; alpha is left out. For 51, 102 and 204 it
  // gives 357 / 765 = 0.47.
  return (p[0] + p[1] + p[2]) / (3 * 255.0f);
}

TEST(CityTextures, FacadeShowsDarkGlassInPaleWallsAndRepeatsAcross) {
  auto t = LevelTextures::Facade();
  ASSERT_TRUE(t && t->valid() && t->repeat);
  // Asking a second time must give the same pixels, so the picture cannot depend on a changing
  // random state.
  EXPECT_EQ(t->rgba, LevelTextures::Facade()->rgba);
  EXPECT_GT(Grey(*t, LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV), 0.85f) << "bare wall keeps the colour";
  EXPECT_LT(Grey(*t, 0.35f, 0.75f), 0.5f) << "an upper window";
  EXPECT_LT(Grey(*t, 0.25f, 0.2f), 0.7f) << "a shop window";
  // The same shop window point as above, a quarter across and a fifth up, read as raw bytes
  // because Grey would lose the colour: red must exceed blue by more than 20 of 255.
  const unsigned char* shop = &t->rgba[(static_cast<std::size_t>(0.2f * t->height) * t->width + t->width / 4) * 4];
  EXPECT_GT(shop[0], shop[2] + 20) << "lit warm inside";
  EXPECT_GT(Grey(*t, 0.5f, 0.98f), 0.85f) << "wall between storeys";
  // The left and right columns meet as wall or frame, so bays join without a seam.
  for (int y = 0; y < t->height; ++y)
    EXPECT_NEAR(Grey(*t, 0, (y + 0.5f) / t->height), Grey(*t, 0.999f, (y + 0.5f) / t->height), 0.12f) << "row " << y;
}

TEST(CityTextures, PavingIsSlabsWithJointsThatTile) {
  auto t = LevelTextures::Paving();
  ASSERT_TRUE(t && t->valid() && t->repeat);
  EXPECT_EQ(t->rgba, LevelTextures::Paving()->rgba);
  // The joint is sampled at the picture's left edge, where neighbouring copies meet, and the slab
  // well away from it.
  EXPECT_LT(Grey(*t, 0.005f, 0.4f), Grey(*t, 0.12f, 0.12f) - 0.05f) << "a joint is darker than a slab";
  EXPECT_GT(Grey(*t, LevelTextures::kPavingPlainU, LevelTextures::kPavingPlainV), 0.85f) << "the bare texel keeps the colour";
}

}  // namespace
