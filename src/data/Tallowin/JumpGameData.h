#pragma once
// The car-jump levels ("JUMP_LV" + id) in play order.
#include <vector>

#include "data/Tallowin/LevelData.h"

namespace Base::Tallowin {

struct JumpGameData {
  std::vector<LevelData> levelDatas;
};

}  // namespace Base::Tallowin
