#pragma once
// The finish line of a ramp level. When the player's car enters it: the trigger object goes,
// control is taken away, the play time is reported as RaceTime and, when no respawn was used,
// PerfectLevel; the car stops; the state becomes WaitComplete (the ramp manager judges the run
// at once) and the main mission ends. A second entry cannot happen: the object is hidden.
#include "platform/core/Component.h"

class Collider;

class FinishTrigger : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
  // The finish itself, for callers without physics (scripts, tests).
  void Finish();
  std::string_view TypeName() const override { return "FinishTrigger"; }
};
