#pragma once
// A soft glow rising from an area: boost pads, pickups, anything that should shine. It emits
// additive particles over a box around its object (`area` is the half-size, in the object's
// axes) in its colour. Nothing happens without a window (the particle system is off).
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class GameObject;

class GlowEmitter : public Component {
 public:
  glm::vec3 color{0.3f, 0.8f, 1.0f};
  glm::vec3 area{1, 0.05f, 1};
  float rate = 14;       // particles per second at the full effect budget
  float size = 1;        // times the glow's particle size
  float rise = 0.8f;     // m/s upwards

  // A glow over a flat area `size` across (x, z) at the object's floor, in `color`.
  static GlowEmitter* Attach(GameObject* go, glm::vec3 size, glm::vec3 color);

  void LateUpdate() override;
  std::string_view TypeName() const override { return "GlowEmitter"; }

 private:
  float owed_ = 0;  // particles due but not yet emitted
};
