#pragma once
// The four game modes and their unlock rules.
#include <vector>

#include "data/Tallowin/ModeData.h"

namespace Base::Tallowin {

struct ModeGameData {
  std::vector<ModeData> modeDatas;
};

}  // namespace Base::Tallowin
