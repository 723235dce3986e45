#pragma once
// A box of `size` around the collider's centre, in the object's local axes.
#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
 public:
  glm::vec3 size() const { return size_; }
  void SetSize(const glm::vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const override;

 private:
  glm::vec3 size_{1};
};
