/*
 * Catalogue record that marks itself as a car on construction.
 */
#pragma once
#include "data/Tallowin/BaseItemData.h"

namespace Base::Tallowin {

struct CarItemData : BaseItemData {
  CarItemData() { itemType = ItemType::Car; }
};

}  // namespace Base::Tallowin
