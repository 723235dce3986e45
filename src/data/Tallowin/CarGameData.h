#pragma once
// The garage's cars in catalogue order.
#include <vector>

#include "data/Tallowin/CarItemData.h"

namespace Base::Tallowin {

struct CarGameData {
  std::vector<CarItemData> itemDatas;
};

}  // namespace Base::Tallowin
