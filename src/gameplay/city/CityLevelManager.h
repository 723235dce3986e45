#pragma once
// The city level's manager: the base level manager (the AI waypoint path lies among its
// children) without the ramp course's rules, so a finished city run unlocks no ramp level.
#include "gameplay/GameplayManagerBase.h"

class CityLevelManager : public LevelManager {
 public:
  std::string_view TypeName() const override { return "CityLevelManager"; }
};
