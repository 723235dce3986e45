#pragma once
// Garage categories. The numbers are what tables and the progress record store.
#include <cstdint>

#include "data/Tallowin/EnumValues.h"

namespace Base::Tallowin {

enum class ItemType : std::int32_t { None = 0, Car = 1, Character = 2, Wheel = 3 };

inline const char* ToString(ItemType type) {
  switch (type) {
    case ItemType::None: return "None";
    case ItemType::Car: return "Car";
    case ItemType::Character: return "Character";
    case ItemType::Wheel: return "Wheel";
  }
  return "Unknown";
}

template <>
struct EnumValues<ItemType> {
  static constexpr std::array all = {ItemType::None, ItemType::Car, ItemType::Character, ItemType::Wheel};
};

}  // namespace Base::Tallowin
