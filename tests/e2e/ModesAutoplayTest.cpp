// The bot plays one level of every mode from the splash, headless (--autoplay --modes): the
// ramp leg, then the car-jump leg from the mode selection's Car Jump card. The jump's rating
// and coins follow the tables, and the progress record holds what the success screen paid.
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "gameplay/jump/JumpReward.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

FinishType RatingNamed(const std::string& name) {
  for (FinishType t : {FinishType::NotBad, FinishType::Great, FinishType::Excellent, FinishType::Fail})
    if (name == ToString(t)) return t;
  return FinishType::None;
}

TEST(ModesAutoplay, PlaysOneLevelOfEveryModeFromTheSplashAndPaysTheJumpByTheTables) {
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime("--headless --autoplay --modes --seconds 900 --quiet --data-dir " + dir.str() +
                               " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("the ramp leg has ended"), std::string::npos) << text;
  EXPECT_NE(text.find("pressed ButtonModeCarJump (the car jump leg)"), std::string::npos) << text;
  EXPECT_NE(text.find("the car jump leg has ended"), std::string::npos) << text;
  EXPECT_NE(text.find("played one level of every mode"), std::string::npos) << text;

  // The bot's landing and the success screen's credit agree with the tables.
  std::smatch landed, credited, finish;
  ASSERT_TRUE(std::regex_search(text, landed,
                                std::regex("landed: ([A-Za-z]+) at ([0-9.]+) m after ([0-9.]+) s in the air, ([0-9]+) coins")))
      << text;
  FinishType rating = RatingNamed(landed[1]);
  ASSERT_NE(rating, FinishType::None);
  const float distance = std::stof(landed[2]), seconds = std::stof(landed[3]);
  EXPECT_EQ(rating, JumpReward::RatingForDistance(distance));
  const int coins = std::stoi(landed[4]);
  // The log rounds the measures to centimetres and hundredths: one coin per line either way.
  EXPECT_NEAR(coins, JumpReward::Total(rating, distance, seconds), 2);
  ASSERT_TRUE(std::regex_search(text, credited, std::regex("jump reward credited: ([0-9]+) \\(([A-Za-z]+)\\)")));
  EXPECT_EQ(std::stoi(credited[1]), coins);
  EXPECT_EQ(credited[2].str(), landed[1].str());

  // The record: the coins at the jump's finish plus what its screen paid; the next jump level open.
  std::string afterRamp = text.substr(text.find("the car jump leg has ended"));
  ASSERT_TRUE(std::regex_search(afterRamp, finish, std::regex("coins at the finish: ([0-9]+)")));
  nlohmann::json progress = StoredProgress(dir.str());
  EXPECT_EQ(progress["coin"].get<long long>(), std::stoll(finish[1]) + coins) << progress.dump();
  EXPECT_EQ(progress["jumpMode"]["highestLevel"], 1);
  EXPECT_EQ(progress["jumpMode"]["currentLevel"], 0);
}

}  // namespace
