#pragma once
// Swings a walking figure's limbs: the arm and leg pivots ("ArmL", "ArmR", "LegL", "LegR",
// found anywhere below this object) swing forward and back about their pivots, arms against
// legs, faster and wider the faster the figure's ThirdPersonCharacter moves over the ground,
// and settle back to their rest pose when it stops. Only the look: the figure's body and
// collider are not touched.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <array>

#include <glm/gtc/quaternion.hpp>

class ThirdPersonCharacter;

class LimbSwing : public Component {
 public:
  float strideLength = 1.3f;   // metres per full swing cycle at walking pace
  float walkSwing = 28;        // degrees each way at walking speed
  float runSwing = 46;         // at running speed and above
  float settleSpeed = 8;       // how fast the limbs return to rest (per second)

  // The swing now, degrees forward for the left leg (the right arm matches it).
  float swing() const { return swing_; }

  void Start() override;
  void Update() override;
  std::string_view TypeName() const override { return "LimbSwing"; }

 private:
  struct Limb {
    Ref<GameObject> pivot;
    glm::quat rest{1, 0, 0, 0};
    float sign = 1;  // +1 swings with the left leg, -1 against it
  };
  void FindLimbs();
  std::array<Limb, 4> limbs_;
  ThirdPersonCharacter* walker_ = nullptr;
  float phase_ = 0;
  float swing_ = 0;
};
