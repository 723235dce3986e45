// The bot's city run on the shipped city with real physics: it drifts and jumps, every
// retiring banner pays by the city's table (5 coins a metre of drift, 100 a second in the air,
// truncated) into the progress record, and the run ends once, counting "RateCount" once.
#include <cmath>

#include <gtest/gtest.h>

#include "gameplay/city/CityBot.h"
#include "gameplay/city/CityRunSupport.h"
#include "gameplay/level/LevelFile.h"
#include "gameplay/vehicles/CarsManager.h"
#include "platform/vehicle/CarController.h"

namespace {

int TablePay(CityRunTest::Payment p) {
  using Sub = Base::Tallowin::SubMissionGameData::ESubMissionType;
  if (p.type == Sub::Drift) return static_cast<int>(std::trunc(5 * p.total));
  if (p.type == Sub::AirTime) return static_cast<int>(std::trunc(100 * p.total));
  return 0;
}

class CityRun : public CityRunTest {};

TEST_F(CityRun, ShippedCityLoadsWithItsThemeAndCarOnASlot) {
  LevelFile level = LevelLoader::Load("SpecialCityLevel");
  EXPECT_GE(level.blocks.size(), 20u);
  EXPECT_FALSE(level.rigidProps.empty());
  EXPECT_FALSE(level.obstacles.empty());
  ASSERT_TRUE(EnterCity());
  CarsSpecialCityManager* lot = CarsSpecialCityManager::instance();
  ASSERT_TRUE(lot && lot->currentCar && lot->carSpawnPosition);
  // The car stands on the city's street, not below it.
  Frames(60);
  glm::vec3 p = lot->currentCar->transform().position();
  EXPECT_GT(p.y, -0.5f);
  EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(lot->carSpawnPosition->transform().position().x,
                                                          lot->carSpawnPosition->transform().position().z)),
            3.0f);
  // No ramp level manager: a finished run unlocks no ramp level.
  EXPECT_EQ(GameManager::Instance()->CurrentMode(), GameManager::ModeType::SpecialCity);
}

TEST_F(CityRun, BotDriftsAndJumpsAndEveryBannerPaysByTheTable) {
  Constant::SPCITY_PLAY_SESSION_TIME = 60;
  ASSERT_TRUE(EnterCity());
  WatchPayments();
  int coinsBefore = UserDataManager::Instance()->GetUserCoin();
  GameObject::Create("CityBot")->AddComponent<CityBot>();
  ASSERT_TRUE(PlayUntil(GameState::Complete, 75)) << "the run never ended";
  EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 1);
  Seconds(5);  // the last banners retire and pay
  int drifts = 0, jumps = 0, paid = 0;
  for (const Payment& p : payments) {
    paid += p.coins;
    if (p.type == Sub::None) {
      EXPECT_EQ(p.coins, 10) << "only a coin pickup pays without a banner";
      continue;
    }
    EXPECT_EQ(p.coins, TablePay(p)) << "a banner of type " << static_cast<int>(p.type) << " at " << p.total;
    if (p.type == Sub::Drift) ++drifts;
    if (p.type == Sub::AirTime) ++jumps;
  }
  EXPECT_GE(drifts, 1) << "the bot never drifted a paying drift";
  EXPECT_GE(jumps, 1) << "the bot never flew off a kicker";
  EXPECT_EQ(UserDataManager::Instance()->GetUserCoin() - coinsBefore, paid);
  // Still counted once: the run is over and nothing counts again.
  EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 1);
}

}  // namespace
