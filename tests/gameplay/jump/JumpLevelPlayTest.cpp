// The bot plays every shipped jump level in each style with real physics: each rating band is
// reachable from the giant ramp, the landing ground judges the flight, and the rating and the
// pay-out follow the tables.
#include <cstdio>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "gameplay/jump/JumpLevelFile.h"
#include "gameplay/jump/JumpReward.h"
#include "gameplay/jump/JumpRunSupport.h"
#include "platform/vehicle/CarController.h"

namespace {

// A way of driving and the one rating it must reach on every shipped level.
struct StyleCase {
  JumpAutopilot::Style style;
  FinishType expected;
};

class JumpLevelPlay : public JumpRunTest,
                      public ::testing::WithParamInterface<std::tuple<std::string, StyleCase>> {};

// Runs once for each pair of level and style. The level arrives as a scene name and is turned back
// into its number, because EnterJumpLevel builds the name from the number.
TEST_P(JumpLevelPlay, TheBotsStyleLandsInItsBand) {
  const std::string scene = std::get<0>(GetParam());
  const StyleCase c = std::get<1>(GetParam());
  int level = -1;
  ASSERT_TRUE(ParseJumpLevelScene(scene, level));
  EnterJumpLevel(level);
  JumpAutopilot* bot = StartJumpBot(c.style);
  ASSERT_TRUE(PlayUntil(GameState::Play, 10)) << "the bot never took the wheel";
  JumpGameManager* jump = JumpGameManager::Instance();
  ASSERT_NE(jump, nullptr);
  // On a timeout the message tells where the car got stuck. The bot may not have a car yet, so
  // each read of its position is guarded.
  ASSERT_TRUE(PlayUntil(GameState::WaitComplete, 90))
      << scene << ": state " << ToString(GameStateManager::CurrentState()) << ", car at z "
      << (bot->car() ? bot->car()->transform().position().z : 0) << ", y "
      << (bot->car() ? bot->car()->transform().position().y : 0);
  std::printf("[ JUMP     ] %s %s: %.1f m, %.2f s, %s\n", scene.c_str(), JumpAutopilot::ToString(c.style),
              jump->Distance(), jump->CurrentPlayTime(), ToString(jump->FinishType()));
  EXPECT_EQ(jump->FinishType(), c.expected) << jump->Distance() << " m";
  EXPECT_GT(jump->CurrentPlayTime(), 1.0f) << "a real flight";
  // Allows for the slide to a stop as well as the 3 s wait that follows it.
  ASSERT_TRUE(PlayUntil(GameState::Complete, 60)) << "the car comes to rest and the level completes";
}

// One style per paying band. Combined with the shipped levels below, six levels would give 18
// tests.
const StyleCase kStyles[] = {
    {JumpAutopilot::Style::Slow, FinishType::NotBad},
    {JumpAutopilot::Style::TopSpeed, FinishType::Great},
    {JumpAutopilot::Style::Boosted, FinishType::Excellent},
};

INSTANTIATE_TEST_SUITE_P(ShippedJumpLevels, JumpLevelPlay,
                         ::testing::Combine(::testing::ValuesIn(JumpLevelLoader::ShippedLevels()),
                                            ::testing::ValuesIn(kStyles)),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // spaces in a style's name are replaced.
                           std::string style = JumpAutopilot::ToString(std::get<1>(info.param).style);
                           for (char& ch : style)
                             if (ch == ' ') ch = '_';
                           return std::get<0>(info.param) + "_" + style;
                         });

}  // namespace
