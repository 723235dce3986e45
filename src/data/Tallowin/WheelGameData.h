#pragma once
// The garage's wheels in catalogue order.
#include <vector>

#include "data/Tallowin/WheelItemData.h"

namespace Base::Tallowin {

struct WheelGameData {
  std::vector<WheelItemData> itemDatas;
};

}  // namespace Base::Tallowin
