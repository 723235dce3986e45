#include "Base/LevelData.h"

#include <algorithm>
#include <cmath>

namespace Base {

void LevelData::SetProcess(float value) {
  if (value != _process) _process = value;
}

std::int32_t LevelData::level() const { return std::min(_level, levelMax); }

float LevelData::processComplete() const {
  // The integer product first, then the scale; the floored value joins the base as an integer.
  const std::int32_t steps = processStep * level();
  const auto scaled = static_cast<std::int32_t>(std::floor(processScale * static_cast<float>(steps)));
  return static_cast<float>(processBase + scaled);
}

void LevelData::LevelUp() {
  if (!isLevelUp()) return;
  _process -= processComplete();
  _level = level() + 1;
}

}  // namespace Base
