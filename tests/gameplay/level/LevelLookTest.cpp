// The look of a level: the theme the file names, the ground and the scenery placed from the
// course (the same every time, never on the road, a deck, a trigger or in front of a level
// camera), the surface textures, and the pickups and pads that changed their look but not
// their triggers.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gameplay/level/ShippedCourses.h"
#include "gameplay/level/BoostSpeedController.h"
#include "gameplay/level/CollectableItemController.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelLook.h"
#include "gameplay/level/LevelSceneBuilder.h"
#include "gameplay/level/LevelTextures.h"
#include "gameplay/level/OutLevelController.h"
#include "gameplay/level/Scenery.h"
#include "gameplay/level/Terrain.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineTest.h"

using nlohmann::json;

namespace {

// A small course with one of each pickup and pad the tests look at. The deck is centred at z 60
// and 160 long, so it runs from z -20 to 140, and its top lies at y 0. It names no theme and no
// sky, so a test that wants one adds it before parsing.
json SmallLevel() {
  return json::parse(R"({
    "scene": "SS9_LV0",
    "blocks": [{"shape": "box", "position": [0, -1, 60], "size": [14, 2, 160]}],
    "savePoints": [{"position": [0, 0, 20]}],
    "finish": {"position": [0, 0, 120]},
    "coins": [[0, 1, 40]],
    "nitros": [[0, 0.9, 60]],
    "boostPads": [{"position": [0, 0.02, 80], "size": [4, 2, 6]}],
    "waypoints": [{"position": [0, 0.5, 10]}, {"position": [0, 0.5, 130]}]
  })");
}

// ---- the theme ------------------------------------------------------------------------------

struct ThemeCase {
  const char* name;
  json value;  // null: no member
  LevelTheme theme;
};

class LevelThemeChoice : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(LevelThemeChoice, ComesFromTheFile) {
  json level = SmallLevel();
  // A null value leaves the member out altogether, which is how the Absent case reaches the
  // default theme.
  if (!GetParam().value.is_null()) level["theme"] = GetParam().value;
  EXPECT_EQ(LevelLoader::Parse(level.dump(), "t.json").theme, GetParam().theme);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelThemeChoice,
                         ::testing::Values(ThemeCase{"Absent", json(), LevelTheme::Day},
                                           ThemeCase{"Day", "day", LevelTheme::Day},
                                           ThemeCase{"Sunset", "sunset", LevelTheme::Sunset},
                                           ThemeCase{"City", "city", LevelTheme::City},
                                           ThemeCase{"Desert", "desert", LevelTheme::Desert}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelThemeChoice, AnUnknownOrMistypedThemeNamesTheFieldAndTheChoices) {
  // An unknown name, a known one in the wrong case, and a value that is not text. The names are
  // matched exactly, so "Day" is refused.
  for (json bad : {json("night"), json("Day"), json(3)}) {
    json level = SmallLevel();
    level["theme"] = bad;
    try {
      LevelLoader::Parse(level.dump(), "t.json");
      FAIL() << bad.dump() << " accepted";
    } catch (const LevelFileError& e) {
      EXPECT_EQ(e.field(), "theme");
      // Only a wrong name is checked for the list of choices; for the number it is enough that the
      // field is named.
      if (bad.is_string()) {
        EXPECT_NE(std::string(e.what()).find("day, sunset, city, desert"), std::string::npos) << e.what();
      }
    }
  }
}

TEST(LevelThemeChoice, ShippedSeasonsHaveTheirLooks) {
  for (const std::string& scene : ShippedRampCourses()) {
    LevelFile level = LevelLoader::Load(scene);
    // rfind with position 0 can only match at the start, so this asks whether the scene name
    // begins with SS1_.
    LevelTheme expected = scene.rfind("SS1_", 0) == 0 ? LevelTheme::Sunset : LevelTheme::Day;
    EXPECT_EQ(level.theme, expected) << scene;
    EXPECT_FALSE(level.customSky) << scene << ": the theme gives the sky";
  }
}

TEST(LevelThemeChoice, ThemesLookDifferentAndNamesRoundTrip) {
  for (LevelTheme t : {LevelTheme::Day, LevelTheme::Sunset, LevelTheme::City, LevelTheme::Desert}) {
    EXPECT_EQ(LevelThemes::FromName(LevelThemes::Name(t)), t);
    // Each theme is compared with the other three, so two themes sharing a horizon colour fail
    // here.
    for (LevelTheme u : {LevelTheme::Day, LevelTheme::Sunset, LevelTheme::City, LevelTheme::Desert})
      if (t != u) {
        EXPECT_NE(LevelLook::For(t).skyHorizon, LevelLook::For(u).skyHorizon);
      }
  }
}

class LevelLookScene : public EngineTest {
 protected:
  // Headless mode and scenery density are static settings that some tests change. They are put
  // back here so that a test which stops early does not affect the next.
  void TearDown() override {
    Application::SetHeadless(false);
    RenderSettings::sceneryDensity = 1;
    EngineTest::TearDown();
  }
  // The theme goes through the JSON text and the loader, so these scenes are built from the same
  // data a level file would give.
  static LevelFile Small(const char* theme) {
    json level = SmallLevel();
    level["theme"] = theme;
    return LevelLoader::Parse(level.dump(), "t.json");
  }
};

TEST_F(LevelLookScene, TheThemeSetsTheSkyUnlessTheFileGivesOne) {
  LevelSceneBuilder::Build(Small("sunset"));
  LevelLook sunset = LevelLook::For(LevelTheme::Sunset);
  EXPECT_EQ(RenderSettings::skyHorizon, sunset.skyHorizon);
  // The fog takes the colour of the sky's horizon, so that distant things fade into the sky.
  EXPECT_EQ(RenderSettings::fogColor, sunset.skyHorizon);
  EXPECT_EQ(RenderSettings::cloudCover, sunset.cloudCover);
  ASSERT_NE(Light::sun(), nullptr);
  EXPECT_EQ(Light::sun()->color, sunset.sunColor);

  // Clears the first level away, so that the checks below see only what the second build sets.
  Engine::Reset();
  json level = SmallLevel();
  level["theme"] = "desert";
  level["sky"] = {{"top", {0.1, 0.2, 0.3}}, {"horizon", {0.4, 0.5, 0.6}}};
  LevelSceneBuilder::Build(LevelLoader::Parse(level.dump(), "t.json"));
  // The file's own sky replaces the theme's colours, while the ambient light, which the file does
  // not give, still comes from the desert.
  EXPECT_EQ(RenderSettings::skyHorizon, glm::vec3(0.4f, 0.5f, 0.6f));
  EXPECT_EQ(RenderSettings::ambient, LevelLook::For(LevelTheme::Desert).ambient);
}

// ---- ground, scenery and headless -----------------------------------------------------------

TEST_F(LevelLookScene, TheFloorLiesBelowEveryDeckAndCatchesAFall) {
  LevelFile level = LevelLoader::Load("SS0_LV5");
  LevelSceneBuilder::Build(level);
  GameObject* ground = GameObject::Find("Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_NE(ground->GetComponent<OutLevelController>(), nullptr) << "landing on the floor is leaving the level";
  auto* box = ground->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isTrigger());
  // From the centre to the upper face, which takes the ground box to be 2 units high.
  float top = ground->transform().position().y + 1;
  for (const LevelBlock& b : level.blocks) {
    // A ramp's position is already at its base, while other blocks are placed by their centre. A
    // box at y -1 with a height of 2 has its underside at -2.
    float underside = b.shape == LevelBlock::Shape::Ramp ? b.position.y : b.position.y - b.size.y * 0.5f;
    // The floor has to lie at least kFloorDepth below the underside of each block; the 0.01 is for
    // rounding.
    EXPECT_LE(top, underside - Terrain::kFloorDepth + 0.01f);
  }
  // It reaches under the whole course.
  glm::vec3 c = ground->transform().position();
  // Each waypoint must lie over the floor, within half its size of the centre on both axes. A car
  // that falls beside the course there still lands on something.
  for (const LevelWaypoint& w : level.waypoints) {
    EXPECT_LT(std::abs(w.position.x - c.x), box->size().x * 0.5f);
    EXPECT_LT(std::abs(w.position.z - c.z), box->size().z * 0.5f);
  }
}

// Counts what the physics sees.
struct PhysicsCount {
  int colliders = 0, triggers = 0;
  static PhysicsCount Now() {
    PhysicsCount n;
    // The conditional picks one of the two counters itself, not a copy, so the increment lands in
    // the struct.
    for (Collider* c : GameObject::FindObjectsOfType<Collider>(true)) (c->isTrigger() ? n.triggers : n.colliders)++;
    return n;
  }
};

TEST_F(LevelLookScene, HeadlessBuildsTheSameCollidersWithoutTerrainSceneryOrTextures) {
  LevelSceneBuilder::Build(LevelLoader::Load("SS0_LV2"));
  // Counted before the reset below, which takes this level away.
  PhysicsCount window = PhysicsCount::Now();
  ASSERT_NE(GameObject::Find("Terrain"), nullptr);
  GameObject* scenery = GameObject::Find("Scenery");
  ASSERT_NE(scenery, nullptr);
  EXPECT_GT(scenery->GetComponentsInChildren<MeshRenderer>().size(), 50u);
  EXPECT_TRUE(scenery->GetComponentsInChildren<Collider>(true).empty()) << "scenery is never hit";
  int textured = 0;
  for (MeshRenderer* r : GameObject::Find("Track")->GetComponentsInChildren<MeshRenderer>()) {
    textured += r->baseColorTexture != nullptr;
    // One texture coordinate for each vertex. This is checked for all meshes of the track,
    // including those without a texture.
    EXPECT_EQ(r->mesh->uvs.size(), r->mesh->vertices.size()) << "textured meshes carry coordinates";
  }
  EXPECT_GT(textured, 0);

  // The windowed level must be gone before the headless one is built, or its colliders would be
  // counted twice.
  Engine::Reset();
  Application::SetHeadless(true);
  LevelSceneBuilder::Build(LevelLoader::Load("SS0_LV2"));
  PhysicsCount headless = PhysicsCount::Now();
  // Equal counts mean that a run without a window meets the same course as one with it, and only
  // what is seen is left out.
  EXPECT_EQ(headless.colliders, window.colliders);
  EXPECT_EQ(headless.triggers, window.triggers);
  EXPECT_EQ(GameObject::Find("Terrain"), nullptr);
  EXPECT_EQ(GameObject::Find("Scenery"), nullptr);
  for (MeshRenderer* r : GameObject::FindObjectsOfType<MeshRenderer>(true)) EXPECT_EQ(r->baseColorTexture, nullptr);
}

TEST_F(LevelLookScene, TheDensityKnobThinsTheScenery) {
  // Each call starts from a reset engine, so the three counts do not add up over the builds.
  auto count = [](float density) {
    Engine::Reset();
    RenderSettings::sceneryDensity = density;
    LevelSceneBuilder::Build(LevelLoader::Load("SS0_LV0"));
    GameObject* s = GameObject::Find("Scenery");
    // With a density of 0 there may be no Scenery object at all, which counts as zero items.
    return s ? s->GetComponentsInChildren<MeshRenderer>().size() : 0u;
  };
  std::size_t full = count(1), half = count(0.5f), none = count(0);
  EXPECT_GT(full, half);
  EXPECT_GT(half, 0u);
  EXPECT_EQ(none, 0u);
}

// Distance from `p` to a turned rectangle seen from above, computed here on its own.
float RectDistance(glm::vec3 centre, glm::vec2 half, float yawDegrees, glm::vec2 p) {
  float r = glm::radians(yawDegrees);
  // The turned rectangle's own axes in the ground plane, with x first and z second. At yaw 0
  // forward is (0, 1) and right is (1, 0); at 90 degrees forward becomes (1, 0) and right (0, -1).
  glm::vec2 forward(std::sin(r), std::cos(r)), right(std::cos(r), -std::sin(r));
  glm::vec2 d = p - glm::vec2(centre.x, centre.z);
  glm::vec2 local(glm::dot(d, right), glm::dot(d, forward));
  // Negative differences are raised to 0, so a point inside gives 0. With half sizes (7, 80), a
  // point at local (10, 0) is 3 away, and one at (10, 84) is 5 away.
  return glm::length(glm::max(glm::abs(local) - half, glm::vec2(0)));
}

class ShippedScenery : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScenery, IsTheSameEveryTimeAndKeepsOffTheCourse) {
  LevelFile level = LevelLoader::Load(GetParam());
  LevelLook look = LevelLook::For(level.theme);
  CourseShape course = CourseShape::Of(level);
  // The same input is placed twice, and both the order and the positions must agree. The last
  // argument is the density, here the full one.
  std::vector<SceneryItem> items = Scenery::Place(level, look, course, 1);
  std::vector<SceneryItem> again = Scenery::Place(level, look, course, 1);
  ASSERT_EQ(items.size(), again.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].position, again[i].position);
    EXPECT_EQ(items[i].kind, again[i].kind);
  }
  // Also keeps the checks below from passing on an empty or nearly empty list.
  ASSERT_GT(items.size(), 80u);
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](auto& s) { return s.kind == SceneryKind::CrowdStand; }));
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](auto& s) { return s.kind == SceneryKind::Flag; }));

  for (const SceneryItem& s : items) {
    // Seen from above: p.y holds the world's z from here on.
    glm::vec2 p(s.position.x, s.position.z);
    std::string what = GetParam() + " item at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    // Off the driving line by more than half the road.
    float line = 1e9f;
    for (std::size_t i = 0; i + 1 < level.waypoints.size(); ++i) {
      glm::vec2 a(level.waypoints[i].position.x, level.waypoints[i].position.z);
      glm::vec2 b(level.waypoints[i + 1].position.x, level.waypoints[i + 1].position.z);
      // How far along the segment the nearest point lies, held between its ends. For a segment
      // from (0, 0) to (0, 10) and p at (3, 15), t is 1.5 and becomes 1, so the distance is taken
      // to the end point, about 5.8. The small minimum avoids dividing by zero when two waypoints
      // coincide.
      float t = glm::clamp(glm::dot(p - a, b - a) / std::max(glm::dot(b - a, b - a), 1e-6f), 0.0f, 1.0f);
      line = std::min(line, glm::distance(a + (b - a) * t, p));
    }
    // The item's whole footprint has to stay off the road, so its radius is added to half the
    // road's width.
    EXPECT_GE(line, course.roadHalfWidth + s.radius) << what;
    // Blocks are treated as flat rectangles turned by their yaw alone, with height ignored, so
    // nothing may stand beneath a raised deck either.
    for (const LevelBlock& b : level.blocks)
      EXPECT_GT(RectDistance(b.position, {b.size.x * 0.5f, b.size.z * 0.5f}, b.rotation.y, p), s.radius) << what << " on a deck";
    // The same test for any level volume, with the volume's name in the message so that a failure
    // says what was blocked.
    auto clearOf = [&](const LevelVolume& v, const char* name) {
      EXPECT_GT(RectDistance(v.position, {v.size.x * 0.5f, v.size.z * 0.5f}, v.yaw, p), s.radius) << what << " in " << name;
    };
    for (const LevelVolume& v : level.savePoints) clearOf(v, "a save point");
    clearOf(level.finish, "the finish");
    for (const LevelVolume& v : level.boostPads) clearOf(v, "a boost pad");
    for (const LevelCameraZone& z : level.cameraZones) {
      clearOf(z.enter, "a camera zone");
      clearOf(z.exit, "a camera zone");
      // A level camera is a point, so a plain distance is enough. An item there would fill the
      // picture.
      EXPECT_GT(glm::distance(glm::vec2(z.camera.x, z.camera.z), p), s.radius) << what << " at a level camera";
    }
    // The lists of pickups are plain points of the same type, so one loop goes through pointers to
    // them without copying.
    for (const auto* points : {&level.coins, &level.nitros, &level.adCoins})
      for (glm::vec3 c : *points) EXPECT_GT(glm::distance(glm::vec2(c.x, c.z), p), s.radius) << what << " at a pickup";
    for (const LevelProp& o : level.obstacles) EXPECT_GT(glm::distance(glm::vec2(o.position.x, o.position.z), p), s.radius) << what;
    // On the ground, never above it.
    EXPECT_LE(s.position.y, Terrain::HeightAt(course, level.theme, Scenery::SeedOf(level.scene), p) + 1e-3f) << what;
    // The lower limit: no item is sunk beneath the course's floor, apart from a thousandth for
    // rounding.
    EXPECT_GE(s.position.y, course.floorY - 1e-3f) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedScenery, ::testing::ValuesIn(ShippedRampCourses()),
                         [](const auto& info) { return info.param; });

TEST(SceneryPlacement, EachLevelHasItsOwnLayout) {
  LevelFile a = LevelLoader::Load("SS0_LV0");
  LevelFile b = a;
  // Only the scene name differs. The blocks, path and course shape are shared, so any change in
  // the layout comes from the name.
  b.scene = "SS0_LV99";
  LevelLook look = LevelLook::For(a.theme);
  CourseShape course = CourseShape::Of(a);
  auto pa = Scenery::Place(a, look, course, 1), pb = Scenery::Place(b, look, course, 1);
  ASSERT_FALSE(pa.empty());
  ASSERT_FALSE(pb.empty());
  int same = 0;
  // The lists can differ in length, so only the places both have are compared.
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) same += pa[i].position == pb[i].position;
  // A few matches are allowed by chance, but fewer than half. With 101 shared places the limit is
  // 50, so at most 49 may agree.
  EXPECT_LT(same, static_cast<int>(std::min(pa.size(), pb.size())) / 2);
}

// ---- textures -------------------------------------------------------------------------------

struct TextureCase {
  const char* name;
  std::shared_ptr<Texture> (*make)();
};

float Texel(const Texture& t, int x, int y, int c) {
  // Wraps both coordinates so that the texture can be read past its edges: x -1 gives the last
  // column and x equal to the width gives the first. Adding the size once is enough for anything
  // down to minus one full size.
  x = (x + t.width) % t.width, y = (y + t.height) % t.height;
  // Four bytes a texel, row by row, with c choosing the channel. The cast comes first so that the
  // index is worked out in the wider type.
  return t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4 + c] / 255.0f;
}

class LevelTexture : public ::testing::TestWithParam<TextureCase> {};

TEST_P(LevelTexture, IsNearWhiteGrainThatTilesAndComesOutTheSameEveryTime) {
  auto t = GetParam().make();
  ASSERT_TRUE(t && t->valid());
  EXPECT_EQ(t->width, LevelTextures::kSize);
  EXPECT_EQ(t->height, LevelTextures::kSize);
  EXPECT_TRUE(t->repeat);
  // A second call has to give the same bytes, so the grain may not depend on the time or on what
  // was made before.
  EXPECT_EQ(t->rgba, GetParam().make()->rgba);
  double sum = 0, sum2 = 0, inner = 0, seam = 0;
  const int n = t->width * t->height;
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) {
      // Channel 1, green, stands for brightness in the sums. Channel 3 is alpha and must be fully
      // opaque everywhere.
      float v = Texel(*t, x, y, 1);
      sum += v, sum2 += v * v;
      EXPECT_EQ(Texel(*t, x, y, 3), 1.0f);
    }
  // The spread is the square root of the mean of the squares less the square of the mean. With a
  // mean of 0.9 and a mean square of 0.8104 it is 0.02. Rounding can push the difference just
  // below zero, so it is held at 0 before the root.
  double mean = sum / n, spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  EXPECT_GT(mean, 0.7) << "grain on near white keeps the vertex colours' hue";
  EXPECT_LE(mean, 1.0);
  EXPECT_GT(spread, 0.015) << "not a flat colour";
  // Across the wrap the texels change no more than between any two neighbours inside.
  for (int i = 0; i < t->height; ++i) {
    // Adds up the steps between the first and last column and the first and last row, which are
    // the texels that meet when the texture repeats.
    seam += std::abs(Texel(*t, 0, i, 1) - Texel(*t, -1, i, 1)) + std::abs(Texel(*t, i, 0, 1) - Texel(*t, i, -1, 1));
    // The same sum for an ordinary pair of neighbours, columns and rows 63 and 64, as the measure
    // to compare with.
    inner += std::abs(Texel(*t, 64, i, 1) - Texel(*t, 63, i, 1)) + std::abs(Texel(*t, i, 64, 1) - Texel(*t, i, 63, 1));
  }
  // The seam may be somewhat rougher than the inside. The extra 1 covers a texture so smooth that
  // the inner sum is close to zero.
  EXPECT_LT(seam, inner * 1.6 + 1);
}

// The lambdas capture nothing, so they convert to the plain function pointer in TextureCase.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LevelTexture,
    ::testing::Values(TextureCase{"Asphalt", [] { return LevelTextures::Asphalt(); }},
                      TextureCase{"Grass", [] { return LevelTextures::Ground(LevelTheme::Day); }},
                      TextureCase{"Sand", [] { return LevelTextures::Ground(LevelTheme::Desert); }},
                      TextureCase{"Rock", [] { return LevelTextures::Rock(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelTexture, SandAndGrassDiffer) {
  EXPECT_NE(LevelTextures::Ground(LevelTheme::Desert)->rgba, LevelTextures::Ground(LevelTheme::Day)->rgba);
}

// ---- pickups and pads -----------------------------------------------------------------------

TEST_F(LevelLookScene, PickupsAreACoinAndABottleInsideTheSameTriggers) {
  LevelSceneBuilder::Build(Small("day"));
  auto* coin = GameObject::FindObjectOfType<ItemCollectableCoinController>();
  auto* nitro = GameObject::FindObjectOfType<ItemCollectableNitroController>();
  ASSERT_NE(coin, nullptr);
  ASSERT_NE(nitro, nullptr);
  // Both are cast to their common base because a list in braces needs a single element type.
  for (CollectableItemController* p : {static_cast<CollectableItemController*>(coin), static_cast<CollectableItemController*>(nitro)}) {
    auto* sphere = p->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger());
    // The trigger is a sphere of 1.6 whatever the item looks like. Changing it would change how
    // easily a pickup is collected.
    EXPECT_FLOAT_EQ(sphere->radius(), 1.6f);
    ASSERT_TRUE(p->item);
    ASSERT_TRUE(p->particle);
    // The flash exists from the start but is switched off until the pickup is collected.
    EXPECT_FALSE(p->particle->activeSelf());
  }
  std::shared_ptr<Mesh> coinMesh = coin->item->GetComponent<MeshRenderer>()->mesh;
  // Size is measured on the mesh itself, before any scale of the object.
  glm::vec3 coinSize = coinMesh->boundsMax() - coinMesh->boundsMin();
  EXPECT_NEAR(coinSize.x, 1.2f, 0.05f);
  EXPECT_NEAR(coinSize.y, 1.2f, 0.05f);
  EXPECT_LT(coinSize.z, 0.3f) << "a coin is flat";
  std::shared_ptr<Mesh> bottle = nitro->item->GetComponent<MeshRenderer>()->mesh;
  glm::vec3 bottleSize = bottle->boundsMax() - bottle->boundsMin();
  // Compared with its own width, so the bottle can be made larger or smaller without touching this
  // line.
  EXPECT_GT(bottleSize.y, bottleSize.x * 1.8f) << "a bottle stands tall";
}

TEST_F(LevelLookScene, ACollectedPickupLeavesASmallFlashThatIsSoonGone) {
  LevelSceneBuilder::Build(Small("day"));
  auto* coin = GameObject::FindObjectOfType<ItemCollectableCoinController>();
  ASSERT_NE(coin, nullptr);
  // The pickup has lived through a frame before it is collected, as it would have in a game.
  Frames(1);
  // Called directly, so no car has to drive into the trigger. The item must vanish and the flash
  // appear within the call itself, as no frame passes before the checks.
  coin->CollectedAction();
  EXPECT_FALSE(coin->item->activeSelf());
  ASSERT_TRUE(coin->particle->activeSelf());
  std::shared_ptr<Mesh> flash = coin->particle->GetComponent<MeshRenderer>()->mesh;
  // The mesh is measured at its own size, so the 1.2 stands for the flash's growth. At a mesh
  // width of 1 the flash would reach 1.2, still under the limit of 1.5.
  glm::vec3 size = (flash->boundsMax() - flash->boundsMin()) * 1.2f;  // at its largest
  EXPECT_LT(std::max({size.x, size.y, size.z}), 1.5f) << "smaller than a car";
  // A tenth of a second past the flash's life, so that the last frame's rounding does not matter.
  Seconds(PickupFlash::kSeconds + 0.1f);
  EXPECT_FALSE(coin->particle->activeSelf());
}

TEST_F(LevelLookScene, ABoostPadsArrowsPulseWithItsGlow) {
  LevelSceneBuilder::Build(Small("day"));
  auto* glow = GameObject::FindObjectOfType<BoostPadGlow>();
  ASSERT_NE(glow, nullptr);
  ASSERT_TRUE(glow->renderer);
  float brightest = 0;
  // The glow changes with time, so the brightest of 90 frames is kept and not the value of one
  // chosen frame, which could fall in the dark part of the pulse.
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    brightest = std::max(brightest, glow->renderer->emissive.r);
  }
  EXPECT_GT(brightest, 0);
  // Only the red channel is compared. With a glow colour of 1 in red the arrows may reach 0.71 and
  // no more.
  EXPECT_LE(brightest, glow->glow.r * 0.71f);
}

}  // namespace
