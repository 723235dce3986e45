/*
 * Catalogue record that marks itself as a driver on construction.
 */
#pragma once
#include "data/Tallowin/BaseItemData.h"

namespace Base::Tallowin {

struct CharacterItemData : BaseItemData {
  CharacterItemData() { itemType = ItemType::Character; }
};

}  // namespace Base::Tallowin
