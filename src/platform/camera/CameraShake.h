#pragma once
// A short, decaying shake for a camera (a hard landing, a crash): a kick sets its strength in
// metres, which dies away over about half a second. The wobble is a fixed mix of sines, so
// the same kicks and steps always give the same offsets.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

struct CameraShake {
  float decay = 7;          // per second: the strength falls by e every 1/decay s
  float frequency = 17;     // wobbles per second
  float maxStrength = 0.5f; // metres

  // Adds a kick; the stronger of the new kick and what is left of the last one holds.
  void Kick(float strength) { strength_ = std::clamp(std::max(strength_, strength), 0.0f, maxStrength); }
  // Advances `dt` seconds; the offset to add to the camera, in its own axes (right, up, forward).
  glm::vec3 Step(float dt) {
    if (strength_ <= 1e-4f || dt <= 0) {
      if (strength_ <= 1e-4f) strength_ = 0;
      return offset_ = strength_ > 0 ? offset_ : glm::vec3(0);
    }
    phase_ += dt * frequency * 6.2831853f;
    strength_ *= std::exp(-decay * dt);
    offset_ = strength_ * glm::vec3(std::sin(phase_ * 1.07f) * 0.6f, std::sin(phase_), std::sin(phase_ * 0.53f) * 0.3f);
    return offset_;
  }
  float strength() const { return strength_; }
  void Reset() { strength_ = 0, phase_ = 0, offset_ = glm::vec3(0); }

 private:
  float strength_ = 0;
  float phase_ = 0;
  glm::vec3 offset_{0};
};
