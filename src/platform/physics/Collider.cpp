/*
 * Keeps a collider's settings in step with its world-side slot and answers questions about its
 * single shape. Enabling registers it with PhysicsWorld, which fills slot_; the setters store
 * their value first and change the world only while that slot exists. A slot with its own Bullet
 * object is updated directly, while a solid collider on a body goes through the body. ClosestPoint
 * and Raycast work without a slot.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
unsigned nextSerial = 1;
}

Collider::Collider() : serial_(nextSerial++) {}

Collider::~Collider() {
  // Covers a collider destroyed while still registered, which would leave the world holding a
  // dangling pointer.
  if (slot_) PhysicsWorld::Get().RemoveCollider(this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  // The flip can move the shape into or out of a body's compound, so the collider is registered
  // anew.
  PhysicsWorld::Get().ColliderChanged(this);
}

void Collider::SetCenter(const glm::vec3& c) {
  center_ = c;
  ShapeChanged();
}

void Collider::SetFriction(float f) {
  friction_ = f;
  if (!slot_) return;
  if (slot_->object) slot_->object->setFriction(f);
  else if (slot_->body) PhysicsWorld::Get().BodyPropsChanged(slot_->body);
}

void Collider::SetBounciness(float b) {
  bounciness_ = b;
  if (!slot_) return;
  if (slot_->object) slot_->object->setRestitution(b);
  else if (slot_->body) PhysicsWorld::Get().BodyPropsChanged(slot_->body);
}

void Collider::ShapeChanged() {
  if (!slot_) return;
  slot_->shapeStale = true;
  if (slot_->object) {
    PhysicsWorld::Get().ColliderChanged(this);
  } else if (slot_->body) {
    // The body's compound holds this shape, so the whole body is rebuilt at once.
    PhysicsWorld::Get().MarkDirty(slot_->body);
    PhysicsWorld::Get().RebuildIfDirty(slot_->body);
  }
}

Rigidbody* Collider::attachedRigidbody() const { return slot_ ? slot_->body : nullptr; }

Bounds Collider::bounds() const {
  if (!slot_) return {};
  glm::vec3 scale = glm::abs(transform().lossyScale());
  std::unique_ptr<btCollisionShape> temp;
  const btCollisionShape* shape = slot_->shape.get();
  // A solid collider just added to a body has no shape until the body is rebuilt, so a temporary
  // one is measured.
  if (!shape) {
    temp = CreateShape(scale);
    shape = temp.get();
  }
  btTransform pose(ToBt(transform().rotation()), ToBt(transform().TransformPoint(center_)));
  btVector3 mn, mx;
  shape->getAabb(pose, mn, mx);
  return {ToGlm(mn), ToGlm(mx)};
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const {
  glm::vec3 centre = transform().TransformPoint(center_);
  glm::quat rot = transform().rotation();
  // Undoes rotation and centre but not scale, so lengths stay in world units.
  glm::vec3 local = glm::inverse(rot) * (point - centre);
  glm::vec3 q = ClosestPointLocal(local, glm::abs(transform().lossyScale()));
  return centre + rot * q;
}

bool Collider::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance) const {
  float len = glm::length(direction);
  if (len <= 0 || maxDistance <= 0) return false;
  glm::vec3 dir = direction / len;
  std::unique_ptr<btCollisionShape> shape = CreateShape(glm::abs(transform().lossyScale()));
  btCollisionObject object;
  object.setCollisionShape(shape.get());
  btTransform pose(ToBt(transform().rotation()), ToBt(transform().TransformPoint(center_)));
  object.setWorldTransform(pose);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                  &object, shape.get(), pose, cb);
  if (!cb.hasHit()) return false;
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  // The ray is maxDistance long: fraction 0.25 of 8 units is 2.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = const_cast<Collider*>(this);
  hit.rigidbody = attachedRigidbody();
  return true;
}
