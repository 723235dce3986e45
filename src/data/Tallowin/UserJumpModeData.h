/*
 * Holds the jump mode's two level numbers, both starting at 0.
 */
#pragma once
#include <cstdint>

namespace Base::Tallowin {

struct UserJumpModeData {
  std::int32_t highestLevel = 0;
  std::int32_t currentLevel = 0;
};

}  // namespace Base::Tallowin
