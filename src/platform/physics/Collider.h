#pragma once
// The shape of an object for physics. A collider on an object with a Rigidbody (on itself or an
// ancestor) is part of that body; otherwise it is static and follows its transform. A trigger
// collider takes part in no collision response: it reports overlaps through OnTrigger*.
// Shapes take the object's scale at the time they are built; changing a property rebuilds them.
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Contacts.h"

class btCollisionShape;
class Rigidbody;
struct ColliderSlot;

struct Bounds {
  glm::vec3 min{0};
  glm::vec3 max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
  bool Contains(const glm::vec3& p) const {
    return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
  }
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Offset of the shape from the object's origin, in the object's local space.
  glm::vec3 center() const { return center_; }
  void SetCenter(const glm::vec3& c);
  // Surface response, combined by multiplying friction and taking the larger bounciness.
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  // The body this collider belongs to, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space bounds of the shape (empty while the collider is not in the world).
  Bounds bounds() const;
  // The point of the shape nearest to `point`, in world space; `point` itself when inside.
  glm::vec3 ClosestPoint(const glm::vec3& point) const;
  // A ray against this collider alone.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, struct RaycastHit& hit, float maxDistance) const;

  // A stable number for ordering contact reports (creation order).
  unsigned serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The Bullet shape in the collider's frame (centre at the origin) with `scale` applied.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
  // Nearest point of the shape to `p`, both in the collider's scaled local frame (centre at the
  // origin, axes of the object); `p` when inside.
  virtual glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale) const = 0;
  // Shape parameters changed: rebuild the shape at the next chance.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;

  bool isTrigger_ = false;
  glm::vec3 center_{0};
  float friction_ = 0.6f;
  float bounciness_ = 0;
  unsigned serial_;
  std::unique_ptr<ColliderSlot> slot_;  // world-side state while in the world
};
