/*
 * Sizes a sphere from its radius and the object's scale. The Bullet shape and the closest-point
 * query share one helper for the scaled radius, and a new radius is announced through
 * ShapeChanged.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

namespace {
float ScaledRadius(float r, const glm::vec3& scale) { return std::abs(r) * std::max({scale.x, scale.y, scale.z}); }
}  // namespace

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
  // The floor keeps a zero radius or scale from making an empty shape.
  return std::make_unique<btSphereShape>(std::max(ScaledRadius(radius_, scale), 0.001f));
}

glm::vec3 SphereCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const {
  float r = ScaledRadius(radius_, scale);
  float d = glm::length(p);
  // Pulls an outside point onto the surface: with r 1, (0, 3, 4) has length 5 and becomes (0, 0.6,
  // 0.8).
  return d <= r ? p : p * (r / d);
}
