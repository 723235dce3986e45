#pragma once
// A garage item of the catalogue: a car, a driver or a wheel. The id is unique within its
// category; the progress record and the object templates ("Car/car_" + id) are keyed by it.
#include <cstdint>
#include <string>

#include "data/Tallowin/ItemType.h"
#include "data/Tallowin/UnlockType.h"

namespace Base::Tallowin {

struct BaseItemData {
  virtual ~BaseItemData() = default;

  ItemType itemType = ItemType::None;
  std::int32_t id = 0;
  std::string itemName;
  std::string itemAvatar;  // picture path under the content folder
  UnlockType unlockType = UnlockType::None;
  std::int32_t unlockPrice = 0;  // coins (Coins), ads to watch (Ads) or reward number (Level)
};

}  // namespace Base::Tallowin
