#pragma once
// How a garage item is unlocked; the item's `unlockPrice` is then coins, ads to watch or the
// reward number of a finished-level milestone.
#include <cstdint>

#include "data/Tallowin/EnumValues.h"

namespace Base::Tallowin {

enum class UnlockType : std::int32_t { None = 0, Coins = 1, Ads = 2, Level = 3 };

inline const char* ToString(UnlockType type) {
  switch (type) {
    case UnlockType::None: return "None";
    case UnlockType::Coins: return "Coins";
    case UnlockType::Ads: return "Ads";
    case UnlockType::Level: return "Level";
  }
  return "Unknown";
}

template <>
struct EnumValues<UnlockType> {
  static constexpr std::array all = {UnlockType::None, UnlockType::Coins, UnlockType::Ads, UnlockType::Level};
};

}  // namespace Base::Tallowin
