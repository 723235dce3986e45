// --start-level and the headless bot through the real executable: locks of the profile, waiting
// for the start-up, names that are not levels, level files that do not load.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/Storage.h"
#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Season entry with this id, or null both when the profile has no "rampSeason" and when the id
// isn't in it. The contains check has to come first, since operator[] on a const json is undefined
// for a missing key. The pointer goes into `progress`, so the caller must keep that json alive
// while using it.
const nlohmann::json* Season(const nlohmann::json& progress, int id) {
  if (!progress.contains("rampSeason")) return nullptr;
  for (const auto& s : progress["rampSeason"])
    if (s["id"] == id) return &s;
  return nullptr;
}

// Runs the game once, inside the constructor, on a data folder of its own. The folder stays a
// member so that a test can still read the stored profile after the process has ended.
struct GameRun {
  TempDir dir;
  ProcessResult result;
  std::string log;
  explicit GameRun(const std::string& args, const std::string& env = "") {
    std::string logFile = dir.File("run.log");
    std::string command = std::string(AIRTIME_BIN_DIR) + "/airtime --headless --quiet --data-dir " + dir.str() +
                          " --log-file " + logFile + " " + args;
    // `env` is put before the command in the shell's NAME=value form, so it reaches this one
    // process and not the test program.
    result = RunCommand(env.empty() ? command : env + " " + command);
    // Read after the command has returned, so the log is whole. Tests look for refusals in the
    // process output and for the course of the game here.
    log = ReadFile(logFile);
  }
};

// A fresh profile used to get the paid season 1 unlocked and its highest level raised.
TEST(StartLevel, LockedLevelIsRefusedAndTheProfileLeftAsItWas) {
  // Three kinds of lock: the first level of season 1, a later level of season 0 and a later jump
  // level.
  for (const char* level : {"SS1_LV0", "SS0_LV3", "JUMP_LV3"}) {
    GameRun run(std::string("--start-level ") + level + " --seconds 60");
    EXPECT_EQ(run.result.exitCode, 2) << level << run.result.output;
    EXPECT_NE(run.result.output.find(std::string("level ") + level + " is locked in this profile"), std::string::npos)
        << run.result.output;
    // The tail of a state change line, so it matches whichever state came before Ready.
    EXPECT_EQ(run.log.find("--> Ready"), std::string::npos) << level << " was entered";
    nlohmann::json progress = StoredProgress(run.dir.str());
    EXPECT_EQ(Season(progress, 1), nullptr) << progress.dump();
    // A refused run may leave season 0 unstored, which is fine. If it is stored, a highest level
    // above 0 would mean that the refused SS0_LV3 was counted as reached.
    if (const nlohmann::json* first = Season(progress, 0)) {
      EXPECT_EQ((*first)["highestLevel"], 0);
    }
  }
}

// Takes the same SS1_LV0 that is refused without the switch.
TEST(StartLevel, UnlockAllOpensALockedLevelForTheDeveloper) {
  GameRun run("--start-level SS1_LV0 --unlock-all --autoplay --seconds 300");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_NE(run.log.find("SS1_LV0 is locked; opened with --unlock-all"), std::string::npos);
  EXPECT_NE(run.log.find("StateChanged: WaitComplete --> Complete"), std::string::npos) << run.log;
}

// A jump level opens like the ramp levels: the bot flies it, the game quits after the landing
// and the level is the profile's current jump level; the level's own frame rate is logged.
TEST(StartLevel, TheBotFliesAJumpLevelToItsEnd) {
  // `level` gives the scene name, the expected current level and, by being above 0, whether the
  // lock note is due.
  struct Case {
    const char* args;
    int level;
  };
  for (const Case& c : {Case{"--start-level JUMP_LV0 --autoplay --seconds 300", 0},
                        Case{"--start-level JUMP_LV2 --unlock-all --autoplay --seconds 300", 2}}) {
    GameRun run(c.args);
    const std::string scene = "JUMP_LV" + std::to_string(c.level);
    ASSERT_EQ(run.result.exitCode, 0) << c.args << "\n" << run.result.output;
    // The search for the completion starts at this position, so a completion logged before the
    // level started does not count.
    std::size_t start = run.log.find("[JumpScenes] starting " + scene);
    ASSERT_NE(start, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("StateChanged: WaitComplete --> Complete", start), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("[DirectLevelStart] " + scene + ": "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(" frames in the level at "), std::string::npos) << run.log;
    nlohmann::json progress = StoredProgress(run.dir.str());
    EXPECT_EQ(progress["jumpMode"]["currentLevel"], c.level) << progress.dump();
    // Compares two truths: JUMP_LV0 must not log the note, JUMP_LV2 must.
    EXPECT_EQ(run.log.find(scene + " is locked; opened with --unlock-all") != std::string::npos, c.level > 0) << run.log;
  }
}

// The level used to start while the app-open ad was still up.
TEST(StartLevel, WaitsForTheStartUpToEndAndLeavesPaidSeasonsAlone) {
  GameRun run("--start-level SS0_LV0 --autoplay --seconds 300");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  // Positions in the log stand for order in time. A line that is missing gives npos, the largest
  // value, so the toast line, which need not appear, is compared only when found.
  std::size_t splashDone = run.log.find("AdsToast HideLoading");
  std::size_t appOpen = run.log.find("appOpen.isReady");
  std::size_t start = run.log.find("[LevelScenes] starting SS0_LV0");
  ASSERT_NE(appOpen, std::string::npos) << run.log;
  ASSERT_NE(start, std::string::npos) << run.log;
  EXPECT_LT(appOpen, start);
  if (splashDone != std::string::npos) {
    EXPECT_LT(splashDone, start);
  }
  nlohmann::json progress = StoredProgress(run.dir.str());
  EXPECT_EQ(Season(progress, 1), nullptr) << "the paid season stays locked: " << progress.dump();
}

// The menu bar used to stay up over the level's HUD when the level was opened directly.
TEST(StartLevel, TheMenuGivesWayToTheLevel) {
  // The script needs a folder of its own, because the run's folder is made by the same constructor
  // that starts the game.
  TempDir scriptDir;
  std::string script = scriptDir.File("check.txt");
  // The unnamed stream closes at the end of the statement, so the script is fully on disk before
  // the game starts. Waiting for the km/h text first keeps the menu check from passing before the
  // HUD is up.
  std::ofstream(script) << "timeout 60\nwait-log [LevelScenes] starting SS0_LV0\nwait-text km/h\nwait 1\n"
                           "expect-no-text No ads\nquit\n";
  GameRun run("--start-level SS0_LV0 --autoplay --seconds 120 --input-script " + script);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_EQ(run.log.find("is on screen"), std::string::npos) << run.log;
}

// The first two names are malformed, by a leading zero and by a letter for the number. The last
// two are well formed but have no scene, and get a different message.
TEST(StartLevel, NamesThatAreNotPlayableLevelsEndTheRunWithExitCode2) {
  struct Case {
    const char* args;
    const char* message;
  };
  for (const Case& c : {Case{"--start-level JUMP_LV01", "JUMP_LV01 is not a level scene"},
                        Case{"--start-level SS0_LVx", "SS0_LVx is not a level scene"},
                        Case{"--start-level SS0_LV99 --autoplay", "level SS0_LV99 has no scene in the build list"},
                        Case{"--start-level JUMP_LV99 --autoplay", "level JUMP_LV99 has no scene in the build list"}}) {
    GameRun run(c.args);
    EXPECT_EQ(run.result.exitCode, 2) << c.args << "\n" << run.result.output;
    EXPECT_NE(run.result.output.find(c.message), std::string::npos) << c.args << "\n" << run.result.output;
  }
}

// A level file that does not load used to leave the loading screen up for good.
class BrokenLevel : public ::testing::Test {
 protected:
  // A copy of the game's content, so that spoiling a level does not touch the files other tests
  // use.
  TempDir content;
  void SetUp() override {
    // Without the recursive option the copy would leave out the contents of subfolders such as
    // levels.
    std::filesystem::copy(std::string(AIRTIME_TESTS_DIR) + "/../content", content.path(),
                          std::filesystem::copy_options::recursive);
    // Cut off inside an open array: the file is there but cannot be parsed, a different case from
    // a missing file.
    std::ofstream(content.File("levels/SS0_LV0.json")) << "{\"objects\": [";
  }
  std::string Env() const { return "AIRTIME_CONTENT=" + content.str(); }
};

// No --seconds here: the failed load itself has to end the run.
TEST_F(BrokenLevel, HeadlessBotEndsWithTheReason) {
  GameRun run("--start-level SS0_LV0 --autoplay", Env());
  EXPECT_EQ(run.result.exitCode, 2) << run.result.output;
  EXPECT_NE(run.result.output.find("level SS0_LV0 failed to load: "), std::string::npos) << run.result.output;
  EXPECT_NE(run.result.output.find("not valid JSON"), std::string::npos) << run.result.output;
}

// Without --autoplay the same failure is shown to the player, and the run ends with 0 through the
// script's quit rather than with 2.
TEST_F(BrokenLevel, ThePlayerSeesWhyAndOkGoesBackToTheMenu) {
  TempDir scriptDir;
  std::string script = scriptDir.File("keys.txt");
  std::ofstream(script) << "timeout 60\n"
                           "wait-log [LevelLoadFailure] level SS0_LV0 failed\n"
                           "wait-text did not load\n"
                           "wait-text This level could not be loaded\n"
                           "press Return\n"
                           "wait-log OnSceneLoaded: MainMenu\n"
                           "wait 2\n"
                           "quit\n";
  GameRun run("--start-level SS0_LV0 --seconds 120 --input-script " + script, Env());
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  // Searching on from the failure leaves out a MainMenu load that the start-up may have logged
  // earlier.
  std::size_t failed = run.log.find("[LevelLoadFailure] level SS0_LV0 failed to load");
  ASSERT_NE(failed, std::string::npos) << run.log;
  EXPECT_NE(run.log.find("OnSceneLoaded: MainMenu", failed), std::string::npos) << "back in the menu";
}

}  // namespace
