#pragma once
// The garage's drivers in catalogue order.
#include <vector>

#include "data/Tallowin/CharacterItemData.h"

namespace Base::Tallowin {

struct CharacterGameData {
  std::vector<CharacterItemData> itemDatas;
};

}  // namespace Base::Tallowin
