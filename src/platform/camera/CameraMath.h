#pragma once
// Small rotation helpers shared by the camera rig and the vehicle camera.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// The rotation whose forward (+Z) points along `forward`, keeping `up` as near to up as it can.
inline glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0)) {
  if (glm::dot(forward, forward) < 1e-10f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 u = std::abs(glm::dot(f, glm::normalize(up))) > 0.999f ? glm::vec3(0, 0, 1) : up;
  glm::vec3 r = glm::normalize(glm::cross(u, f));
  glm::vec3 u2 = glm::cross(f, r);
  return glm::quat_cast(glm::mat3(r, u2, f));
}

// Heading of a rotation: a turn about the vertical axis that keeps its forward's direction on
// the ground.
inline glm::quat YawOf(const glm::quat& r) {
  glm::vec3 f = r * glm::vec3(0, 0, 1);
  f.y = 0;
  if (glm::dot(f, f) < 1e-8f) return glm::quat(1, 0, 0, 0);
  f = glm::normalize(f);
  return glm::angleAxis(std::atan2(f.x, f.z), glm::vec3(0, 1, 0));
}

// Fraction of the way to close in `dt` with an exponential lag of `damping` seconds.
inline float DampFactor(float dt, float damping) { return damping <= 0 ? 1.0f : 1.0f - std::exp(-dt / damping); }
