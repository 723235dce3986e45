/*
 * Holds a mode's record together with the names and value lists that the look-ups in EnumValues.h
 * run on. A new enumerator must go into the enum, its ToString and its `all` list: EnumFromName
 * compares a text with ToString of each listed value, so one left out of the list is not found by
 * name or number.
 */
#pragma once
// One game mode of the mode-selection screen and how it unlocks. The progress record keeps a
// mode's unlock state under the `ModeType` number.
#include <cstdint>

#include "data/Tallowin/EnumValues.h"

namespace Base::Tallowin {

struct ModeData {
  enum class ModeType : std::int32_t { None = 0, DodaRamp = 1, FreeCity = 2, CarJump = 3, SpecialCity = 4 };
  // `Level`: unlocked after `unlockPrice` finished levels.
  enum class UnlockType : std::int32_t { None = 0, Level = 1, Free = 2, Ads = 3 };

  ModeType modeType = ModeType::None;
  // RampData has its own UnlockType with other numbers: Ads is 3 here but 2 there.
  UnlockType unlockType = UnlockType::None;
  std::int32_t unlockPrice = 0;
};

inline const char* ToString(ModeData::ModeType type) {
  switch (type) {
    case ModeData::ModeType::None: return "None";
    case ModeData::ModeType::DodaRamp: return "DodaRamp";
    case ModeData::ModeType::FreeCity: return "FreeCity";
    case ModeData::ModeType::CarJump: return "CarJump";
    case ModeData::ModeType::SpecialCity: return "SpecialCity";
  }
  // Reached for a number outside the enumeration, such as 9.
  return "Unknown";
}

inline const char* ToString(ModeData::UnlockType type) {
  switch (type) {
    case ModeData::UnlockType::None: return "None";
    case ModeData::UnlockType::Level: return "Level";
    case ModeData::UnlockType::Free: return "Free";
    case ModeData::UnlockType::Ads: return "Ads";
  }
  return "Unknown";
}

template <>
struct EnumValues<ModeData::ModeType> {
  static constexpr std::array all = {ModeData::ModeType::None, ModeData::ModeType::DodaRamp,
                                     ModeData::ModeType::FreeCity, ModeData::ModeType::CarJump,
                                     ModeData::ModeType::SpecialCity};
};

template <>
struct EnumValues<ModeData::UnlockType> {
  // EnumFromNumber scans this list: 3 gives Ads, 4 gives nullopt.
  static constexpr std::array all = {ModeData::UnlockType::None, ModeData::UnlockType::Level,
                                     ModeData::UnlockType::Free, ModeData::UnlockType::Ads};
};

}  // namespace Base::Tallowin
