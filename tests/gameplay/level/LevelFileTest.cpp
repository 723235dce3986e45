// Level files: what the loader refuses (with file and field), a level scene that cannot be
// built failing its load, the build list against the catalogue, and the conventions every
// shipped level keeps.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "gameplay/level/ShippedCourses.h"
#include <nlohmann/json.hpp>

#include "flow/SceneHelper.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelRunSupport.h"
#include "gameplay/level/LevelSceneBuilder.h"
#include "gameplay/ramp/FinishTrigger.h"
#include "scenes/DirectLevelStart.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "gameplay/level/LevelWaypoints.h"
#include "support/TempDir.h"

using nlohmann::json;

namespace {

// The smallest level these tests treat as valid. Each bad case spoils one thing in it, so the
// reported error can only come from that change. It has two save points so that an index other
// than 0 can be broken, and only its second waypoint has a speed, which leaves the first to show
// the default.
json MinimalLevel() {
  return json::parse(R"({
    "scene": "SS9_LV0",
    "blocks": [{"shape": "box", "position": [0, -1, 0], "size": [40, 2, 200]}],
    "savePoints": [{"position": [0, 0, 20]}, {"position": [0, 0, 60]}],
    "finish": {"position": [0, 0, 90]},
    "waypoints": [{"position": [0, 0.5, 10]}, {"position": [0, 0.5, 100], "speed": 40}]
  })");
}

// One way to spoil the minimal level. `breakIt` edits the parsed JSON in place, `field` is the
// path the error must report, such as savePoints[1].position, and `name` becomes the end of the
// test's name.
struct BadCase {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* field;
};

class LevelFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(LevelFileErrors, NameTheFileAndTheField) {
  json level = MinimalLevel();
  GetParam().breakIt(level);
  try {
    // The third argument is the scene the file is expected to describe. The OtherScene case
    // depends on it, since a file naming SS9_LV1 is only wrong when SS9_LV0 was asked for.
    LevelLoader::Parse(level.dump(), "levels/SS9_LV0.json", "SS9_LV0");
    // Reached only when Parse did not throw. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const LevelFileError& e) {
    EXPECT_EQ(e.file(), "levels/SS9_LV0.json");
    EXPECT_EQ(e.field(), GetParam().field) << e.what();
    // The message has to start the field right after the file, as in "levels/SS9_LV0.json:
    // finish.position".
    EXPECT_NE(std::string(e.what()).find(std::string("levels/SS9_LV0.json: ") + GetParam().field), std::string::npos);
  }
}

// The nested braces build JSON: a list of name and value pairs becomes an object, and the braces
// around it an array with that one object. The values sit just past a limit. 1e39 fits a double
// but not a float, which ends near 3.4e38, and 4294967297 is 2 to the power 32 plus 1, so cutting
// it to 32 bits would quietly give a count of 1. Erasing waypoint 1 leaves a path of a single
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFileErrors,
    ::testing::Values(
        BadCase{"NoSavePoints", [](json& j) { j.erase("savePoints"); }, "savePoints"},
        BadCase{"NoSavePointZero", [](json& j) { j["savePoints"] = json::array(); }, "savePoints[0]"},
        BadCase{"SavePointsNotAList", [](json& j) { j["savePoints"] = 3; }, "savePoints"},
        BadCase{"NoFinish", [](json& j) { j.erase("finish"); }, "finish"},
        BadCase{"FinishWithoutPosition", [](json& j) { j["finish"].erase("position"); }, "finish.position"},
        BadCase{"SavePointPositionShort", [](json& j) { j["savePoints"][1]["position"] = {1, 2}; },
                "savePoints[1].position"},
        BadCase{"SavePointPositionText", [](json& j) { j["savePoints"][0]["position"][2] = "far"; },
                "savePoints[0].position[2]"},
        BadCase{"UnknownShape", [](json& j) { j["blocks"][0]["shape"] = "loop"; }, "blocks[0].shape"},
        BadCase{"FlatBlock", [](json& j) { j["blocks"][0]["size"] = {4, 0, 4}; }, "blocks[0].size"},
        BadCase{"OnePointPath", [](json& j) { j["waypoints"].erase(1); }, "waypoints"},
        BadCase{"StoppedWaypoint", [](json& j) { j["waypoints"][1]["speed"] = 0; }, "waypoints[1].speed"},
        BadCase{"ColourOutOfRange", [](json& j) { j["obstacles"] = {{{"position", {0, 0, 5}}, {"color", {2, 0, 0}}}}; },
                "obstacles[0].color"},
        BadCase{"CountNotWhole", [](json& j) { j["restoringProps"] = {{{"position", {0, 0, 5}}, {"count", 1.5}}}; },
                "restoringProps[0].count"},
        BadCase{"BoostPadUnderTheCars", [](json& j) { j["boostPads"] = {{{"position", {0, 0.02, 30}}, {"size", {4, 0.4, 6}}}}; },
                "boostPads[0].size"},
        // Found by the level fuzz target: read as a float, 1e39 became an infinity.
        BadCase{"CoordinateBeyondFloat", [](json& j) { j["savePoints"][0]["position"][2] = 1e39; },
                "savePoints[0].position[2]"},
        BadCase{"CountBeyondInt",
                [](json& j) { j["restoringProps"] = {{{"position", {0, 0, 5}}, {"count", 4294967297LL}}}; },
                "restoringProps[0].count"},
        BadCase{"OtherScene", [](json& j) { j["scene"] = "SS9_LV1"; }, "scene"},
        BadCase{"NoScene", [](json& j) { j.erase("scene"); }, "scene"}),
    [](const auto& info) { return std::string(info.param.name); });

// Found by the level fuzz target: the JSON parser's own overflow error escaped the loader.
TEST(LevelFile, ANumberBeyondAnyRangeIsALevelFileError) {
  json level = MinimalLevel();
  level["fog"] = {{"end", 123456789}};
  std::string text = level.dump();
  text.replace(text.find("123456789"), 9, "700e55555");
  try {
    LevelLoader::Parse(text, "levels/SS9_LV0.json");
    FAIL() << "accepted";
  } catch (const LevelFileError& e) {
    // The parser gives up before there are any members to name, so the error carries "(text)" in
    // place of a field.
    EXPECT_EQ(e.field(), "(text)");
  }
}

TEST(LevelFile, TextThatIsNotJsonNamesTheLine) {
  try {
    LevelLoader::Parse("{\n  \"scene\": \"SS9_LV0\",\n  oops\n}", "levels/SS9_LV0.json");
    FAIL() << "accepted";
  } catch (const LevelFileError& e) {
    EXPECT_EQ(e.field(), "(text)");
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}

TEST(LevelFile, ReadsEveryMemberWithItsDefaults) {
  // Each entry added below leaves out some members, so that one parse shows both the values read
  // and the defaults filled in.
  json j = MinimalLevel();
  j["coins"] = {{0, 1, 30}, {0, 1, 35}};
  j["boostPads"] = {{{"position", {0, 0, 30}}}};
  j["obstacles"] = {{{"position", {1, 0, 40}}, {"pointValue", 3}}};
  j["cameraZones"] = {{{"enter", {{"position", {0, 0, 50}}}}, {"exit", {{"position", {0, 0, 70}}}},
                       {"camera", {20, 8, 60}}, {"follow", true}}};
  LevelFile level = LevelLoader::Parse(j.dump(), "f.json");
  EXPECT_EQ(level.name, "SS9_LV0") << "the scene name when there is no name";
  ASSERT_EQ(level.savePoints.size(), 2u);
  EXPECT_EQ(level.savePoints[1].position, glm::vec3(0, 0, 60));
  // Waypoint 0 has no speed in the file and gets 60, while waypoint 1 keeps its own 40.
  EXPECT_FLOAT_EQ(level.waypoints[0].speed, 60);
  EXPECT_FLOAT_EQ(level.waypoints[1].speed, 40);
  EXPECT_EQ(level.coins.size(), 2u);
  ASSERT_EQ(level.boostPads.size(), 1u);
  EXPECT_GE(level.boostPads[0].size.y, LevelLoader::kMinBoostPadHeight) << "a pad without a size reaches the cars";
  ASSERT_EQ(level.obstacles.size(), 1u);
  // The obstacle gives only a pointValue, so its obstacleValue of 1 is the default.
  EXPECT_EQ(level.obstacles[0].obstacleValue, 1);
  EXPECT_EQ(level.obstacles[0].pointValue, 3);
  ASSERT_EQ(level.cameraZones.size(), 1u);
  // lookAt is not in the file, so true is its default.
  EXPECT_TRUE(level.cameraZones[0].lookAt);
  EXPECT_TRUE(level.cameraZones[0].follow);
}

// ---- level scenes ----------------------------------------------------------------------------

class LevelScenesTest : public LevelRunTest {
 protected:
  TempDir content;
  // Writes the level into a temporary content directory, points Resources at it, registers the
  // scene with its builder and creates the SceneHelper. It has to run before
  // LoadThroughSceneHelper, which needs all four.
  void UseContent(const json& level) {
    std::filesystem::create_directories(content.path() / "levels");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before anything loads it.
    std::ofstream(content.path() / "levels" / "SS9_LV0.json") << level.dump();
    Resources::SetContentDir(content.path());
    SceneManager::AddToBuildList("SS9_LV0", LevelSceneBuilder::BuildScene);
    GameObject* helper = GameObject::Create("SceneHelper");
    helper->AddComponent<SceneHelper>();
  }
  // Adds the level the way the game does; the callback's verdict.
  int LoadThroughSceneHelper() {
    // -1 means no answer yet. If the callback has not come after 600 frames, -1 is returned and
    // matches neither the 0 nor the 1 the tests expect, so a load that hangs is not mistaken for
    // one that failed.
    int result = -1;
    SceneHelper::LoadScene("SS9_LV0", [&](bool ok) { result = ok ? 1 : 0; });
    FramesUntil([&] { return result >= 0; }, 600);
    return result;
  }
};

TEST_F(LevelScenesTest, ABrokenLevelFileFailsTheLoadAndSaysWhere) {
  json level = MinimalLevel();
  level.erase("finish");
  UseContent(level);
  // Capture starts before the load, since the message is written while the scene is being built.
  LogCapture log;
  EXPECT_EQ(LoadThroughSceneHelper(), 0);
  // A failed load must leave neither the scene nor its LevelManager behind. Otherwise later
  // lookups would find a level without a finish.
  EXPECT_EQ(SceneManager::GetSceneByName("SS9_LV0"), nullptr);
  EXPECT_TRUE(log.Contains("SS9_LV0.json: finish: missing")) << "file and field in the log";
  EXPECT_EQ(GameObject::Find("LevelManager"), nullptr) << "nothing half-built stays behind";
}

TEST_F(LevelScenesTest, AGoodLevelFileBuildsTheLevelManagerWithItsObjects) {
  UseContent(MinimalLevel());
  ASSERT_EQ(LoadThroughSceneHelper(), 1);
  auto* manager = LevelRampManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->savePoints.size(), 2u);
  // Save points keep the order of the file, and their index is their place in it.
  EXPECT_EQ(manager->savePoints[0]->savePointIndex, 0);
  EXPECT_EQ(manager->savePoints[1]->transform().position(), glm::vec3(0, 0, 60));
  EXPECT_NE(GameObject::FindObjectOfType<FinishTrigger>(), nullptr);
  ASSERT_EQ(manager->waypointContainers.size(), 1u);
  EXPECT_EQ(LevelWaypoints::Count(*manager->waypointContainers[0]), 2);
}

TEST_F(LevelRunTest, ALevelWhoseIdHasNoSceneIsReported) {
  LogCapture log;
  // An unknown scene gives a null operation and a log entry naming it, not an exception.
  EXPECT_EQ(SceneManager::LoadSceneAsync("SS0_LV77", LoadSceneMode::Additive), nullptr);
  EXPECT_TRUE(log.Contains("SS0_LV77"));
  DirectLevelStart::Arm({"JUMP_LVx", true});
  EXPECT_TRUE(log.Contains("JUMP_LVx is not a level scene"));
}

TEST_F(LevelRunTest, EveryCatalogueRampLevelHasItsScene) {
  std::vector<std::string> levels = CatalogueRampLevelScenes();
  // The fixed count guards the loop below, which would pass without checking anything if the list
  // came back empty. Adding a ramp level to the catalogue means raising it.
  EXPECT_EQ(levels.size(), 18u);
  for (const std::string& name : levels) EXPECT_TRUE(SceneManager::IsInBuildList(name)) << name;
  EXPECT_TRUE(SceneManager::IsInBuildList("RampGamePlay"));
}

TEST(LevelScenesNames, ParsesOnlyDecimalRampNames) {
  int s = -1, l = -1;
  EXPECT_TRUE(ParseRampLevelScene("SS1_LV11", s, l));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(l, 11);
  // In turn: a leading zero, no level number, a word for the season, no season at all, a wrong
  // separator, and something after the number.
  for (const char* bad : {"SS01_LV1", "SS1_LV", "JUMP_LV1", "LV_1", "SS1-LV2", "SS1_LV2x"})
    EXPECT_FALSE(ParseRampLevelScene(bad, s, l)) << bad;
}

// ---- shipped content -------------------------------------------------------------------------

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

// The rules a shipped course has to keep. The first save point must lie within 2 units of x 0, z
// 24 as seen from above, its height left out, and the first waypoint within 1 unit of (0, 0.5,
// 12).
TEST_P(ShippedLevel, KeepsTheStartFinishAndPathConventions) {
  Resources::SetContentDir({});
  LevelFile level = LevelLoader::Load(GetParam());
  EXPECT_EQ(level.scene, GetParam());
  // Save point 0 is the start line just ahead of the car lot at the origin.
  EXPECT_LT(glm::length(glm::vec2(level.savePoints[0].position.x, level.savePoints[0].position.z - 24)), 2.0f);
  EXPECT_GE(level.savePoints.size(), 2u);
  // The path starts at the lot and passes the finish.
  EXPECT_LT(glm::length(level.waypoints.front().position - glm::vec3(0, 0.5f, 12)), 1.0f);
  // The distance is taken to the waypoints themselves and not to the lines between them, so a
  // course needs a waypoint within 35 units of its finish.
  float bestToFinish = 1e9f;
  for (const auto& w : level.waypoints)
    bestToFinish = std::min(bestToFinish, glm::distance(w.position, level.finish.position));
  EXPECT_LT(bestToFinish, 35) << "the path runs through the finish";
  // ASSERT, because the loop below reads outZones[0].
  ASSERT_FALSE(level.outZones.empty()) << "every fall is caught";
  // The whole height of the first out zone is added to its position. A zone at y -20 with a height
  // of 10 asks for save points above -10.
  for (const auto& sp : level.savePoints)
    EXPECT_GT(sp.position.y, level.outZones[0].position.y + level.outZones[0].size.y) << "save points above it";
}

// One test for each shipped course, named after its scene. gtest allows only letters, digits and
// underscores there, which the scene names satisfy.
INSTANTIATE_TEST_SUITE_P(Content, ShippedLevel, ::testing::ValuesIn(ShippedRampCourses()),
                         [](const auto& info) { return info.param; });

}  // namespace

namespace {

// The shipped level files are exactly what the level generators write (the ramp courses, the
// jump levels, the special city), so a change made to the files alone is lost on the next run
// of a generator.
class LevelGenerator : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelGenerator, ReproducesTheShippedLevelFilesByteForByte) {
  // A machine without Python skips the test, so a missing tool is not reported as a difference in
  // the files.
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::filesystem::path script =
      std::filesystem::path(AIRTIME_TESTS_DIR) / ".." / "tools" / "levelgen" / (GetParam() + ".py");
  ASSERT_TRUE(std::filesystem::exists(script)) << script;
  // The quotes keep a path with spaces in one piece for the shell. The script gives its verdict
  // through the exit status, and only 0 passes.
  const std::string command = "python3 '" + script.string() + "' --check";
  EXPECT_EQ(std::system(command.c_str()), 0) << "content/levels differs from " << script;
}

INSTANTIATE_TEST_SUITE_P(Generators, LevelGenerator,
                         ::testing::Values("make_levels", "make_jump_levels", "make_city_level"),
                         [](const auto& info) { return info.param; });

}  // namespace
