#pragma once
// A sphere of `radius` around the collider's centre; the object's largest scale axis scales it.
#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};
