#pragma once
// The ramp seasons, each with its levels.
#include <vector>

#include "data/Tallowin/RampData.h"

namespace Base::Tallowin {

struct RampGameData {
  std::vector<RampData> rampDatas;
};

}  // namespace Base::Tallowin
