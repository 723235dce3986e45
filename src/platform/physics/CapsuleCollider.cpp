/*
 * Builds Bullet capsules from a radius, an end-to-end height and an axis, and finds nearest points
 * on them; both go through Scaled, so the two always agree on size.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction d) {
  direction_ = d;
  ShapeChanged();
}

void CapsuleCollider::Scaled(const glm::vec3& scale, float& radius, float& halfSegment) const {
  int axis = static_cast<int>(direction_);
  float along = scale[axis];
  float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  // The larger cross scale keeps the caps round. Radius 0.5, height 2 along Y and scale (1, 3, 1)
  // give r = 0.5 and half = 3 - 0.5 = 2.5, six units end to end.
  radius = std::max(std::abs(radius_) * across, 0.001f);
  halfSegment = std::max(std::abs(height_) * along * 0.5f - radius, 0.0f);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
  float r, half;
  Scaled(scale, r, half);
  switch (direction_) {
    case Direction::X: return std::make_unique<btCapsuleShapeX>(r, half * 2);
    case Direction::Z: return std::make_unique<btCapsuleShapeZ>(r, half * 2);
    default: return std::make_unique<btCapsuleShape>(r, half * 2);
  }
}

glm::vec3 CapsuleCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const {
  float r, half;
  Scaled(scale, r, half);
  int axis = static_cast<int>(direction_);
  glm::vec3 onAxis(0);
  onAxis[axis] = std::clamp(p[axis], -half, half);
  glm::vec3 d = p - onAxis;
  float len = glm::length(d);
  // r is at least 0.001, so a point on the axis (len 0) returns here and never reaches the
  // division.
  return len <= r ? p : onAxis + d * (r / len);
}
