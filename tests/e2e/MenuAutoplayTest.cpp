// The bot plays from the splash through the real menus: Play, the mode, the ramp list, the
// level detail, the level, the end screens and their offers, five levels in a row, headless.
// The stored progress, the coin balance and the analytics stream must agree with what the
// screens credited.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {


std::vector<nlohmann::json> AnalyticsEvents(const std::string& dataDir) {
  std::vector<nlohmann::json> events;
  std::ifstream in(dataDir + "/analytics.jsonl");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) events.push_back(nlohmann::json::parse(line));
  return events;
}

long long SumOfLogged(const std::string& log, const std::string& prefix) {
  long long sum = 0;
  std::regex line(prefix + "([0-9]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    sum += std::stoll((*it)[1]);
  return sum;
}

std::vector<long long> AllLogged(const std::string& log, const std::string& prefix) {
  std::vector<long long> values;
  std::regex line(prefix + "([0-9]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back(std::stoll((*it)[1]));
  return values;
}

std::vector<std::size_t> Positions(const std::string& log, const std::string& what) {
  std::vector<std::size_t> at;
  for (std::size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) at.push_back(p);
  return at;
}

TEST(MenuAutoplay, PlaysFiveLevelsFromTheSplashAndTheRecordsAgree) {
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime("--headless --autoplay --levels 5 --seconds 1500 --quiet --data-dir " + dir.str() +
                               " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("[MenuAutopilot] pressed ButtonPlay"), std::string::npos) << "the bot starts at the menu";
  EXPECT_NE(text.find("[MenuAutopilot] played 5 levels from the menu"), std::string::npos) << text;
  EXPECT_EQ(text.find("cannot go on"), std::string::npos) << text;
  for (int level = 0; level < 5; ++level)
    EXPECT_NE(text.find("pressed ButtonLevel" + std::to_string(level) + " "), std::string::npos) << "level " << level;

  // Progress: five levels played in order, the sixth is open.
  nlohmann::json progress = StoredProgress(dir.str());
  ASSERT_TRUE(progress.contains("rampSeason")) << progress.dump();
  const nlohmann::json& season = progress["rampSeason"][0];
  EXPECT_EQ(season["highestLevel"], 5);
  ASSERT_EQ(season["levels"].size(), 5u);
  int stars = 0;
  for (const auto& result : season["levels"]) {
    EXPECT_GE(result["mainMission"]["missionStar"].get<int>(), 1);
    stars += result["mainMission"]["missionStar"].get<int>();
    for (const auto& sub : result["subMissions"]) stars += sub["missionStar"].get<int>();
  }
  EXPECT_EQ(season["totalStar"].get<int>(), stars);

  // Coins: from the finish of each level to its list, the record grows by exactly what the
  // complete screen and the bonus screen credited; the record keeps the last balance.
  std::vector<long long> atFinish = AllLogged(text, "coins at the finish: ");
  std::vector<long long> inList = AllLogged(text, "coins back in the list: ");
  std::vector<std::pair<std::size_t, long long>> credits;  // (where in the log, amount)
  for (const char* what : {"level reward credited: ", "bonus credited: "}) {
    std::regex line(std::string(what) + "([0-9]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
      credits.emplace_back(static_cast<std::size_t>(it->position()), std::stoll((*it)[1]));
  }
  ASSERT_EQ(atFinish.size(), 5u) << text;
  ASSERT_EQ(inList.size(), 5u) << text;
  std::vector<std::size_t> finishAt = Positions(text, "coins at the finish: ");
  std::vector<std::size_t> listAt = Positions(text, "coins back in the list: ");
  for (std::size_t i = 0; i < 5; ++i) {
    long long credited = 0;
    for (const auto& [where, amount] : credits)
      if (where > finishAt[i] && where < listAt[i]) credited += amount;
    EXPECT_GT(credited, 0) << "level " << i;
    EXPECT_EQ(inList[i] - atFinish[i], credited) << "level " << i;
  }
  EXPECT_EQ(progress["coin"].get<long long>(), inList.back());
  long long levelRewards = SumOfLogged(text, "level reward credited: ");
  long long bonuses = SumOfLogged(text, "bonus credited: ");

  // Analytics: one win per level, and the earn events carry what was credited.
  long long earnedWin = 0, earnedX3 = 0;
  int wins = 0, x3Clicks = 0, paidVideos = 0;
  for (const auto& e : AnalyticsEvents(dir.str())) {
    std::string name = e["name"];
    if (name == "level_win_all") ++wins;
    if (name == "earn_virtual_currency") {
      EXPECT_EQ(e["params"]["virtual_currency_name"], "coins");
      std::string position = e["params"]["possition_currency"];
      (position == "ingame_win" ? earnedWin : earnedX3) += e["params"]["value"].get<long long>();
    }
    if (name == "screen_bonus_click" && e["params"]["button"] == " x3_coins") ++x3Clicks;
    if (name == "ad_reward_showsuccess") ++paidVideos;
  }
  EXPECT_EQ(wins, 5);
  EXPECT_EQ(earnedWin, levelRewards);
  // Each paid ×3 adds twice the total logged at its press.
  if (x3Clicks == paidVideos) EXPECT_EQ(bonuses, 2 * earnedX3);
  EXPECT_LE(bonuses, 2 * earnedX3);
}

TEST(MenuAutoplay, StopsAtOnceWithNoLevelsToPlay) {
  TempDir dir;
  ProcessResult r = RunAirtime("--headless --autoplay --levels 0 --seconds 120 --quiet --data-dir " + dir.str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  nlohmann::json progress = StoredProgress(dir.str());
  if (progress.contains("rampSeason")) EXPECT_EQ(progress["rampSeason"][0]["levels"].size(), 0u);
}

}  // namespace

namespace {

TEST(MenuAutoplay, ARunTooShortForTheLevelsEndsAsAFailureWithTheReason) {
  TempDir dir;
  ProcessResult r = RunAirtime("--headless --autoplay --levels 3 --seconds 20 --quiet --data-dir " + dir.str());
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot go on: the run ended after 0 of 3 levels"), std::string::npos) << r.output;
}

}  // namespace
