#pragma once
// The player's state of one catalogue item (car, driver, wheel of a car, mode, ramp season),
// keyed by the catalogue id. An item unlocks once what remains to be paid or watched reaches 0.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Tallowin/UserLevelData.h"

namespace Base::Tallowin {

struct UserItemBaseData {
  std::int32_t id = 0;
  std::int32_t currentUnlockAmount = 0;  // coins, ads or levels still to go
  bool isUnlocked = false;
};

// One wheel of one car: wheels are bought per car.
struct UserWheelData : UserItemBaseData {};

struct UserCarData : UserItemBaseData {
  // A car comes with its stock wheel (id 0).
  UserCarData() { wheels.push_back(UserWheelData{{0, 0, true}}); }

  std::string carColor;  // "#RRGGBB"; empty when never painted
  std::int32_t wheelID = 0;
  std::vector<UserWheelData> wheels;
};

struct UserCharacterData : UserItemBaseData {};

// `id` holds the ModeData::ModeType number.
struct UserModeData : UserItemBaseData {};

struct UserRampSeasonData : UserItemBaseData {
  std::int32_t totalStar = 0;
  std::int32_t highestLevel = 0;  // highest level id reached
  std::int32_t currentLevel = 0;  // level last chosen
  std::vector<UserLevelData> levels;
};

}  // namespace Base::Tallowin
