#pragma once
// The framework's currency kinds. Stored in the save file as a boxed int32 enumeration.
#include <cstdint>

namespace Base {

enum class CurrencyType : std::int32_t { Level = 0, Ad = 1, Soft = 2, Hard = 3, Other = 5 };

inline const char* ToString(CurrencyType type) {
  switch (type) {
    case CurrencyType::Level: return "Level";
    case CurrencyType::Ad: return "Ad";
    case CurrencyType::Soft: return "Soft";
    case CurrencyType::Hard: return "Hard";
    case CurrencyType::Other: return "Other";
  }
  return "Unknown";
}

}  // namespace Base
