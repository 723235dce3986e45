// The bot plays a ramp level through the real executable: straight into the level, driven to
// the finish, the result in the stored progress record.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Each test runs the executable in its own temporary folder and judges it only by what it leaves
// behind: the exit code, the log and, for the played level, the stored progress. The exit code is
// asserted first, with the program's output as the message, so a run that ended wrongly stops the
// test before its log is searched.
TEST(Autoplay, PlaysFirstLevelToTheEndAndStoresTheResult) {
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime("--headless --autoplay --start-level SS0_LV0 --seconds 300 --quiet --data-dir " +
                               dir.str() + " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string text = ReadFile(log);
  std::size_t ready = text.find("StateChanged: Ready --> Play");
  std::size_t wait = text.find("StateChanged: Play --> WaitComplete");
  std::size_t complete = text.find("StateChanged: WaitComplete --> Complete");
  // A missing line gives npos, the largest size_t, so without these asserts an absent Complete
  // would still pass the order check below.
  ASSERT_NE(ready, std::string::npos) << text;
  ASSERT_NE(wait, std::string::npos) << text;
  ASSERT_NE(complete, std::string::npos) << text;
  EXPECT_LT(ready, wait);
  EXPECT_LT(wait, complete);
  EXPECT_NE(text.find("[Autopilot] level played to the end"), std::string::npos) << "quits after Complete";

  nlohmann::json progress = StoredProgress(dir.str());
  ASSERT_TRUE(progress.contains("rampSeason")) << progress.dump();
  const nlohmann::json& season = progress["rampSeason"][0];
  EXPECT_EQ(season["id"], 0);
  EXPECT_EQ(season["highestLevel"], 1) << "the next level is unlocked";
  ASSERT_EQ(season["levels"].size(), 1u);
  const nlohmann::json& result = season["levels"][0];
  EXPECT_EQ(result["levelID"], 0);
  EXPECT_EQ(result["mainMission"]["missionType"], "Time");
  EXPECT_GE(result["mainMission"]["missionStar"].get<int>(), 1);
  // The season total must equal the main mission's stars plus those of each sub mission: 2 for the
  // main one with subs of 1 and 0 must be stored as 3.
  int stars = result["mainMission"]["missionStar"].get<int>();
  for (const auto& sub : result["subMissions"]) stars += sub["missionStar"].get<int>();
  EXPECT_EQ(season["totalStar"].get<int>(), stars) << "the season's stars are the level's";
}

// A headless bot run that cannot play its level used to idle until its run length ran out.
TEST(Autoplay, UnknownLevelIsReportedAndTheRunEndsWithExitCode2) {
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime("--headless --autoplay --start-level SS0_LV99 --quiet --data-dir " + dir.str() +
                               " --log-file " + log);
  ASSERT_EQ(r.exitCode, 2) << r.output;
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("level SS0_LV99 has no scene"), std::string::npos) << text;
  // Searching for the target state alone rules out entering Play from whichever state.
  EXPECT_EQ(text.find("--> Play"), std::string::npos) << text;
}

}  // namespace
