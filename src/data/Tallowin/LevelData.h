#pragma once
// A level of the catalogue (a ramp season's level, a generic level or a car-jump level).
// Not the save file's level counter (Base::LevelData).
#include <cstdint>
#include <string>
#include <vector>

#include "data/Tallowin/LevelUnlockGameData.h"
#include "data/Tallowin/MainMissionGameData.h"
#include "data/Tallowin/SubMissionGameData.h"

namespace Base::Tallowin {

struct LevelData {
  std::string name;
  std::int32_t levelID = 0;  // also the level's position in its list
  LevelUnlockGameData unlockCondition;
  MainMissionGameData mainMission;
  std::vector<SubMissionGameData> subMission;
};

}  // namespace Base::Tallowin
