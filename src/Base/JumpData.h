#pragma once
// Records for a jump: gravity and the initial velocity.
#include <glm/glm.hpp>

struct JumpData {
  float gravity = 0;
  float initialVelocity = 0;
};

struct JumpData3D {
  glm::vec3 gravity{0};
  glm::vec3 initialVelocity{0};
};
