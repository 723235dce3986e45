#pragma once
// One ramp season ("SS" + seasonID) with its levels in play order.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Tallowin/EnumValues.h"
#include "data/Tallowin/LevelData.h"

namespace Base::Tallowin {

struct RampData {
  // `HasStar`: unlocked once the stars of all seasons reach `unlockPrice`.
  enum class UnlockType : std::int32_t { None = 0, HasStar = 1, Ads = 2 };

  std::int32_t seasonID = 0;
  std::string seasonAva;  // picture path under the content folder
  UnlockType unlockType = UnlockType::None;
  std::int32_t unlockPrice = 0;
  std::vector<LevelData> levelDatas;
};

inline const char* ToString(RampData::UnlockType type) {
  switch (type) {
    case RampData::UnlockType::None: return "None";
    case RampData::UnlockType::HasStar: return "HasStar";
    case RampData::UnlockType::Ads: return "Ads";
  }
  return "Unknown";
}

template <>
struct EnumValues<RampData::UnlockType> {
  static constexpr std::array all = {RampData::UnlockType::None, RampData::UnlockType::HasStar,
                                     RampData::UnlockType::Ads};
};

}  // namespace Base::Tallowin
