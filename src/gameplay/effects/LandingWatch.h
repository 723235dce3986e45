#pragma once
// Spots touch-downs: fed each frame whether the car is on the ground and its vertical speed,
// it tells the speed it came down at on the frame it lands (0 on every other frame).
#include <algorithm>

struct LandingWatch {
  float Step(bool grounded, float verticalSpeed) {
    float landed = grounded && !wasGrounded_ ? fallSpeed_ : 0;
    if (!grounded) fallSpeed_ = std::max(-verticalSpeed, 0.0f);
    wasGrounded_ = grounded;
    return landed;
  }

 private:
  bool wasGrounded_ = true;
  float fallSpeed_ = 0;
};
