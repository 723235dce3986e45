#pragma once
// The generic level list ("LV_" + id on "GamePlay").
#include <vector>

#include "data/Tallowin/LevelData.h"

namespace Base::Tallowin {

struct LevelGameData {
  std::vector<LevelData> itemDatas;
};

}  // namespace Base::Tallowin
