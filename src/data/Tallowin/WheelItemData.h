#pragma once
#include <string>

#include "data/Tallowin/BaseItemData.h"

namespace Base::Tallowin {

struct WheelItemData : BaseItemData {
  WheelItemData() { itemType = ItemType::Wheel; }

  std::string wheelGO;  // resource path of the wheel's object template
};

}  // namespace Base::Tallowin
