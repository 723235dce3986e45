#pragma once
// A set of virtual cameras on child objects, one per named state: the child whose object name
// is the current state is enabled, the others are disabled (the garage switches "Default",
// "Car", "Character", "Wheel", "FreeLockPaint" this way).
#include <string>

#include "platform/core/Component.h"

class VirtualCamera;

class StateDrivenCamera : public Component {
 public:
  // False (and nothing changes) when no child camera has that name.
  bool SetState(const std::string& state);
  const std::string& state() const { return state_; }
  // The child camera of a state, or null.
  VirtualCamera* CameraFor(const std::string& state) const;

 private:
  std::string state_;
};
