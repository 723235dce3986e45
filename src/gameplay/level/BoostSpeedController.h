#pragma once
// A boost pad: the player's car that drives onto it boosts at full input for 5 s of real time,
// without using its nitro; then boost flag and input go back to off and 0.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CarController;
class MeshRenderer;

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

// A pad's glow: its arrows pulse, brighter for a moment after a car set it off.
class BoostPadGlow : public Component {
 public:
  Ref<MeshRenderer> renderer;  // the pad's arrows
  Ref<BoostSpeedController> pad;
  glm::vec3 glow{1, 0.45f, 0.05f};
  void Update() override;

 private:
  float flare_ = 0;
  int seenFired_ = 0;
};
