/*
 * Builds a Bullet box from the scaled size and finds the point of that box nearest to a given one.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/BulletConvert.h"

void BoxCollider::SetSize(const glm::vec3& size) {
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
  // Taking abs allows a negative scale, and the floor keeps a flat box from having zero thickness.
  glm::vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, glm::vec3(0.005f));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // Thin boxes (road slabs, pads) need a margin smaller than their half thickness.
  shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  return shape;
}

glm::vec3 BoxCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const {
  glm::vec3 half = glm::abs(size_ * scale) * 0.5f;
  return glm::clamp(p, -half, half);
}
