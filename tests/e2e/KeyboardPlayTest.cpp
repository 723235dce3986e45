// A person at the keyboard plays the real executable: from a fresh start through the menu, the
// driver choice, a walk to the car, the drive to the finish and back to the menu, with keys fed
// through the game's own input (--input-script; in a window as SDL key events). No bot drives.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/Storage.h"
#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {





// From the menu to the menu again. The first start's language choice is closed with Esc, keeping
// English. Each screen's focus opens on its main action: Play, the ramp
// mode, the level to play next, the level detail's Play, the driver choice's Play. The driver
// (first slot) walks forward, then across to the car of the first slot, gets in with E and holds
// the throttle to the finish. Esc then closes what comes up, whatever its timing: the completion
// interstitial in a window, the new-car popup of the first finish, and on the level complete
// screen (once its rewards have counted up) it goes Home. In a window the first Play
// also brings the open interstitial, whose Close takes Esc ({after-play}).
const std::string kLevelByKeyboard = kCloseFirstLanguageChoice + R"(
wait 1.5
press Return
{after-play}wait 1.5
press Return
wait 1.5
press Return
wait 1.5
press Return
wait-log OnSceneLoaded: SS0_LV0
wait 2
screenshot {dir}/driver-choice.png
press Return
)" + kWalkToTheCarAndGetIn + R"(hold W
wait 4
screenshot {dir}/driving.png
wait-log Play --> WaitComplete
release W
wait-log WaitComplete --> Complete
wait 2
press Escape
wait 2
press Escape
wait 5
screenshot {dir}/level-complete.png
press Escape
wait 2
press Escape
wait-log OnSceneLoaded: MainMenu
wait 1.5
screenshot {dir}/back-in-menu.png
quit
)";


std::string WithDir(const std::string& script, const std::string& dir, const std::string& afterPlay = "") {
  return Replaced(Replaced(script, "{dir}", dir), "{after-play}", afterPlay);
}

void ExpectPlayedToTheMenu(const std::string& log, const std::string& dataDir) {
  ExpectInOrder(log, {"StateChanged: None --> Main", "StateChanged: Main --> Ready", "StateChanged: Ready --> Play",
                      "StateChanged: Play --> WaitComplete", "StateChanged: WaitComplete --> Complete",
                      "OnSceneLoaded: MainMenu"});
  EXPECT_EQ(log.find("[Autopilot]"), std::string::npos) << "no bot took part";
  nlohmann::json progress = StoredProgress(dataDir);
  ASSERT_TRUE(progress.contains("rampSeason")) << progress.dump();
  EXPECT_EQ(progress["rampSeason"][0]["highestLevel"], 1) << "the finish unlocked the next level";
}

TEST(KeyboardPlay, HeadlessFromTheMenuThroughALevelAndBack) {
  TempDir dir;
  ScriptedRun run = PlayScript(dir, "timeout 120\n" + WithDir(kLevelByKeyboard, dir.str()), "--headless --seconds 400");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  ExpectPlayedToTheMenu(run.log, dir.str());
}

TEST(KeyboardPlay, InAWindowThroughConsentAndTheTestAdToALevelAndBack) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  // The consent dialog takes Return on its first button (Consent); the app-open test ad's Close
  // takes Esc.
  ScriptedRun run = PlayScript(dir, WithDir(R"(
timeout 120
wait-text Consent
screenshot {dir}/consent.png
press Return
wait-text AppOpen
wait 0.5
screenshot {dir}/test-ad.png
press Escape
wait 1
)",
                            dir.str()) +
                        WithDir(kLevelByKeyboard, dir.str(), "wait-text Interstitial\nwait 0.5\npress Escape\nwait 1\n"),
                               "--seconds 400");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  const std::string& text = run.log;
  ExpectInOrder(text, {"UMP ", "AppOpen timeOut --> try show: Close", "StateChanged: Ready --> Play"});
  ExpectPlayedToTheMenu(text, dir.str());
  for (const char* shot :
       {"consent.png", "test-ad.png", "driver-choice.png", "driving.png", "level-complete.png", "back-in-menu.png"})
    EXPECT_GT(std::filesystem::file_size(dir.File(shot)), 1000u) << shot;
}

// A window used to ignore --seconds and run until closed.
TEST(WindowRun, SecondsEndsAWindowRunAsItDoesHeadless) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  ProcessResult r = RunCommand("timeout 60 " + AirtimeCommand() + " --seconds 3 --quiet --data-dir " +
                               dir.str() + " --log-file " + dir.File("run.log"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(ReadFile(dir.File("run.log")).find("airtime: ended after"), std::string::npos);
}

// A bot run in a window used to wait for a person at the consent dialog.
TEST(WindowRun, BotAnswersConsentAndClosesTheTestAdItself) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunCommand("timeout 200 " + AirtimeCommand() +
                               " --autoplay --start-level SS0_LV0 --seconds 180 --quiet --data-dir " + dir.str() +
                               " --log-file " + log);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ExpectInOrder(ReadFile(log), {"UMP ", "AppOpen timeOut --> try show: Close", "StateChanged: Ready --> Play",
                                "StateChanged: WaitComplete --> Complete", "[Autopilot] level played to the end"});
}

// A script that cannot be read, or whose wait runs out, fails the run with the line's number.
TEST(KeyboardPlay, ScriptFailuresEndTheRunWithTheReason) {
  TempDir dir;
  std::string bad = dir.File("bad.txt"), slow = dir.File("slow.txt");
  WriteFile(bad, "wait 1\npress Hyperdrive\n");
  ProcessResult r = RunAirtime("--headless --quiet --data-dir " + dir.str() + " --input-script " + bad);
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("input script line 2: unknown key \"Hyperdrive\""), std::string::npos) << r.output;

  WriteFile(slow, "timeout 2\nwait-text Nothing like this is ever shown\n");
  r = RunAirtime("--headless --quiet --seconds 30 --data-dir " + dir.str() + " --input-script " + slow);
  EXPECT_EQ(r.exitCode, 3) << r.output;
  EXPECT_NE(r.output.find("input script line 2: text \"Nothing like this is ever shown\" not seen within 2 s"),
            std::string::npos)
      << r.output;
}

}  // namespace
