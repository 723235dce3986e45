#pragma once
// A boost pad: the player's car that drives onto it boosts at full input for 5 s of real time,
// without using its nitro; then boost flag and input go back to off and 0.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CarController;

class BoostSpeedController : public Component {
 public:
  static constexpr float kBoostSeconds = 5;
  void OnTriggerEnter(Collider& other) override;
  // How many times a player's car has set this pad off.
  int timesFired() const { return timesFired_; }

 private:
  int timesFired_ = 0;
  Routine DOBoost(Ref<CarController> car);
};
