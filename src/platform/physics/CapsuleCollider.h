#pragma once
// A capsule: `height` end to end (caps included) along a local axis, `radius` around it.
#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
 public:
  enum class Direction { X = 0, Y = 1, Z = 2 };

  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const override;

 private:
  // Radius and half the length of the inner segment after scaling.
  void Scaled(const glm::vec3& scale, float& radius, float& halfSegment) const;

  float radius_ = 0.5f;
  float height_ = 2;
  Direction direction_ = Direction::Y;
};
