#pragma once
// A level's unlock condition as the level list shows it: a car id, a driver id or a star count.
#include <cstdint>

#include "data/Tallowin/EnumValues.h"

namespace Base::Tallowin {

struct LevelUnlockGameData {
  enum class LevelUnlockType : std::int32_t { None = 0, HasCar = 1, HasChar = 2, HasStar = 3 };

  LevelUnlockType unlockType = LevelUnlockType::None;
  std::int32_t unlockValue = 0;
};

inline const char* ToString(LevelUnlockGameData::LevelUnlockType type) {
  switch (type) {
    case LevelUnlockGameData::LevelUnlockType::None: return "None";
    case LevelUnlockGameData::LevelUnlockType::HasCar: return "HasCar";
    case LevelUnlockGameData::LevelUnlockType::HasChar: return "HasChar";
    case LevelUnlockGameData::LevelUnlockType::HasStar: return "HasStar";
  }
  return "Unknown";
}

template <>
struct EnumValues<LevelUnlockGameData::LevelUnlockType> {
  static constexpr std::array all = {
      LevelUnlockGameData::LevelUnlockType::None, LevelUnlockGameData::LevelUnlockType::HasCar,
      LevelUnlockGameData::LevelUnlockType::HasChar, LevelUnlockGameData::LevelUnlockType::HasStar};
};

}  // namespace Base::Tallowin
