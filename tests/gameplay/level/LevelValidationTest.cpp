// Level validation: the bot plays every shipped ramp level to its end; a level it cannot
// finish fails here, with where the car got stuck.
#include <gtest/gtest.h>

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/vehicle/CarController.h"
#include "gameplay/level/LevelRunSupport.h"

namespace {

class LevelValidation : public LevelRunTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LevelValidation, BotFinishesLevel) {
  int season = 0, level = 0;
  ASSERT_TRUE(ParseRampLevelScene(GetParam(), season, level));
  EnterLevel(season, level);
  Autopilot* bot = StartBot();
  ASSERT_TRUE(PlayUntil(GameState::Play, 10)) << "the bot never took the wheel";
  bool finished = PlayUntil(GameState::WaitComplete, 240);
  CarController* car = bot->car();
  ASSERT_TRUE(finished) << GetParam() << ": state " << ToString(GameStateManager::CurrentState())
                        << ", car at (" << (car ? car->transform().position().x : 0) << ", "
                        << (car ? car->transform().position().y : 0) << ", "
                        << (car ? car->transform().position().z : 0) << "), path segment "
                        << bot->driver().segment() << ", respawns left "
                        << (GameManager::Instance() ? GameManager::Instance()->AmountRespawn() : -1);
  RampGameManager* ramp = RampGameManager::Instance();
  ASSERT_NE(ramp, nullptr);
  std::printf("[ LEVEL    ] %s: %.1f s, main progress %.1f, %d main stars, %d sub stars, %d respawns left\n",
              GetParam().c_str(), ramp->CurrentPlayTime(), ramp->MainMissionProgress(), ramp->StarMainMission(),
              ramp->StarSubMission(), ramp->AmountRespawn());
  ASSERT_TRUE(PlayUntil(GameState::Complete, 6));
  UserDataManager* progress = UserDataManager::Instance();
  EXPECT_NE(progress->GetUserRampLevelData(season, level), nullptr) << "the result is stored";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelValidation, ::testing::ValuesIn(LevelLoader::ShippedLevels()),
                         [](const auto& info) { return info.param; });

}  // namespace
