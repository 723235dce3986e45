/*
 * Turns ground speed into one swing angle and applies it to up to four limb pivots each frame.
 * Start looks up the walker and the pivots and records each rest rotation. Update then builds
 * every pose from that rest rotation, so the swing never accumulates in the transforms.
 */
#include "platform/vehicle/LimbSwing.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/GltfModel.h"
#include "platform/vehicle/ThirdPersonCharacter.h"

void LimbSwing::FindLimbs() {
  static constexpr const char* kNames[4] = {"LegL", "LegR", "ArmL", "ArmR"};
  static constexpr float kSigns[4] = {1, -1, -1, 1};
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    GameObject* pivot = FindModelPart(transform(), kNames[i]);
    limbs_[i].pivot = pivot;
    limbs_[i].sign = kSigns[i];
    if (pivot) limbs_[i].rest = pivot->transform().localRotation();
  }
}

void LimbSwing::Start() {
  walker_ = GetComponent<ThirdPersonCharacter>();
  if (!walker_) walker_ = GetComponentInParent<ThirdPersonCharacter>();
  FindLimbs();
}

void LimbSwing::Update() {
  float dt = Time::deltaTime();
  // In the air the speed counts as 0, so the limbs settle during a jump.
  float speed = walker_ && walker_->isGrounded() ? walker_->groundSpeed() : 0;
  float amplitude = 0;
  if (speed > 0.2f && walker_) {
    // With the default speeds, 4.85 m/s gives run = 1.65 / 3.3 = 0.5 and an amplitude of 37
    // degrees.
    float run = std::clamp((speed - walker_->walkSpeed) / std::max(walker_->runSpeed - walker_->walkSpeed, 0.1f), 0.0f, 1.0f);
    amplitude = std::min(speed / std::max(walker_->walkSpeed, 0.1f), 1.0f) * (walkSwing + (runSwing - walkSwing) * run);
    // The phase advances with distance, one cycle per strideLength metres; fmod keeps it small.
    phase_ = std::fmod(phase_ + glm::two_pi<float>() * speed / strideLength * dt, glm::two_pi<float>());
    swing_ = amplitude * std::sin(phase_);
  } else {
    // Standing: ease back to the rest pose.
    swing_ *= std::exp(-settleSpeed * dt);
    // Resetting the phase too makes the next walk start from zero swing.
    if (std::abs(swing_) < 0.05f) swing_ = phase_ = 0;
  }
  for (const Limb& limb : limbs_)
    if (GameObject* pivot = limb.pivot.get())
      pivot->transform().SetLocalRotation(limb.rest *
                                          glm::angleAxis(glm::radians(-swing_ * limb.sign), glm::vec3(1, 0, 0)));
}
