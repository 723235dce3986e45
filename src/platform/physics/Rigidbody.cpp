/*
 * Drives one Bullet body from the settings kept in this component. The Bullet body is reachable
 * only while `slot_` is set, so the getters for velocity, centre of mass and inertia read the live
 * body then and fall back to the stored fields otherwise. Setters store the value first and then
 * tell PhysicsWorld, which gets just the `this` pointer and, as a friend, can read the fields.
 * Forces go straight to the Bullet body and are dropped when there is none or when it is
 * kinematic.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"

// Constructor and destructor are defined here because the header only forward-declares BodySlot,
// and the `unique_ptr` needs the full type to delete it.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // A body destroyed while still in the world has to leave it first, or the world would keep a
  // pointer to a dead component.
  if (slot_) PhysicsWorld::Get().RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }

btRigidBody* Rigidbody::btBody() const { return slot_ ? slot_->rb.get() : nullptr; }

// --- mass properties ---------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
  // The floor keeps the mass above zero: Bullet takes a mass of 0 to mean a static body.
  mass_ = std::max(mass, 1e-7f);
  PhysicsWorld::Get().BodyPropsChanged(this);
}

glm::vec3 Rigidbody::centerOfMass() const { return slot_ ? slot_->com : centerOfMass_; }

void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  // The flag and the stored vector are written first, so the choice also holds for a body that is
  // not in the world yet.
  if (slot_) PhysicsWorld::Get().ShiftCenterOfMass(this, local);
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  if (slot_) PhysicsWorld::Get().BodyChanged(this);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  // Bullet places a body's origin at its centre of mass, so this is the body's own position.
  // Without a body it is rebuilt from the transform; the local offset is rotated but not scaled.
  if (slot_) return ToGlm(slot_->rb->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

glm::vec3 Rigidbody::inertiaTensor() const {
  if (slot_) {
    // Bullet stores the inverse of each moment, so an inverse of 0.5 comes back as 2. An inverse
    // of 0 means the axis cannot be turned, and is reported as 0 instead of dividing by zero.
    btVector3 inv = slot_->rb->getInvInertiaDiagLocal();
    auto invert = [](float x) { return x > 0 ? 1.0f / x : 0.0f; };
    return {invert(inv.x()), invert(inv.y()), invert(inv.z())};
  }
  return inertia_;
}

void Rigidbody::SetInertiaTensor(const glm::vec3& inertia) {
  customInertia_ = true;
  inertia_ = inertia;
  PhysicsWorld::Get().BodyPropsChanged(this);
}

// --- motion ------------------------------------------------------------------------------------

glm::vec3 Rigidbody::velocity() const { return slot_ ? ToGlm(slot_->rb->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(const glm::vec3& v) {
  // Kept even when there is a live body or the body is kinematic; in those last two cases of the
  // test below, nothing else happens.
  pendingVelocity_ = v;
  if (!slot_ || isKinematic_) return;
  slot_->rb->setLinearVelocity(ToBt(v));
  // Bullet does not move a sleeping body, so a non-zero velocity must wake it. Setting zero leaves
  // a sleeping body asleep.
  if (glm::dot(v, v) > 0) slot_->rb->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  return slot_ ? ToGlm(slot_->rb->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  pendingAngular_ = w;
  if (!slot_ || isKinematic_) return;
  slot_->rb->setAngularVelocity(ToBt(w));
  if (glm::dot(w, w) > 0) slot_->rb->activate(true);
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  if (!slot_) return pendingVelocity_;
  btRigidBody* rb = slot_->rb.get();
  // Bullet wants the point as an offset from the centre of mass, in world axes, and returns linear
  // velocity plus angular velocity crossed with that offset.
  return ToGlm(rb->getVelocityInLocalPoint(ToBt(worldPoint) - rb->getCenterOfMassPosition()));
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  PhysicsWorld::Get().BodyPropsChanged(this);
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  PhysicsWorld::Get().BodyPropsChanged(this);
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  PhysicsWorld::Get().BodyPropsChanged(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Leaving early on an unchanged value spares the world a BodyChanged call.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (slot_) {
    // A target left over from MovePosition or MoveRotation means nothing to a dynamic body and
    // must not come back if it turns kinematic again.
    if (!kinematic) slot_->hasKinematicTarget = false;
    PhysicsWorld::Get().BodyChanged(this);
    if (kinematic) {
      // Done after BodyChanged, with `slot_->rb` read afresh, so the zeros land on the body that
      // is in use after the change.
      slot_->rb->setLinearVelocity(btVector3(0, 0, 0));
      slot_->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
}

void Rigidbody::SetDetectCollisions(bool detect) {
  if (detectCollisions_ == detect) return;
  detectCollisions_ = detect;
  PhysicsWorld::Get().BodyChanged(this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  PhysicsWorld::Get().BodyPropsChanged(this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  ccd_ = mode;
  PhysicsWorld::Get().BodyPropsChanged(this);
}

// --- forces ------------------------------------------------------------------------------------

namespace {

// Takes the slot and the flag instead of the Rigidbody because both are private there and this is
// a free function.
bool Movable(const BodySlot* slot, bool kinematic) { return slot && !kinematic; }

// Turns an angular acceleration into the torque that causes it, by inverting Bullet's world-space
// inverse inertia. If that matrix has no inverse, as when an axis has infinite inertia, the result
// is no torque at all.
btVector3 WorldInertiaTimes(btRigidBody* rb, const btVector3& v) {
  btMatrix3x3 inv = rb->getInvInertiaTensorWorld();
  return inv.determinant() != 0 ? inv.inverse() * v : btVector3(0, 0, 0);
}

}  // namespace

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!Movable(slot_.get(), isKinematic_)) return;
  btRigidBody* rb = slot_->rb.get();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    // Bullet divides by mass when it integrates, so multiplying here cancels it: an acceleration
    // of 3 on a mass of 2 becomes a force of 6 and yields 3 again. VelocityChange does the same
    // with an impulse.
    case ForceMode::Acceleration: rb->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb->applyCentralImpulse(f * mass_); break;
  }
  // Without this, a sleeping body would not respond to the push.
  rb->activate(true);
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  AddForce(transform().rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (!Movable(slot_.get(), isKinematic_)) return;
  btRigidBody* rb = slot_->rb.get();
  // The arm from the centre of mass, in world axes. Bullet adds the torque arm × force: an arm of
  // (0, 1, 0) and a force of (0, 0, 10) give (10, 0, 0).
  btVector3 rel = ToBt(worldPoint) - rb->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb->applyForce(f, rel); break;
    case ForceMode::Acceleration: rb->applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: rb->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: rb->applyImpulse(f * mass_, rel); break;
  }
  rb->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!Movable(slot_.get(), isKinematic_)) return;
  btRigidBody* rb = slot_->rb.get();
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(t); break;
    // The torque counterpart of scaling by mass: inertia differs by axis and turns with the body,
    // so a matrix in world space is needed rather than one number.
    case ForceMode::Acceleration: rb->applyTorque(WorldInertiaTimes(rb, t)); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb->applyTorqueImpulse(WorldInertiaTimes(rb, t)); break;
  }
  rb->activate(true);
}

void Rigidbody::AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode) {
  AddTorque(transform().rotation() * localTorque, mode);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!Movable(slot_.get(), isKinematic_)) return;
  glm::vec3 com = worldCenterOfMass();
  // Lowering the origin tilts the push upwards. This affects the direction only; distance and
  // falloff use the real position.
  glm::vec3 from = position - glm::vec3(0, upwardsModifier, 0);
  glm::vec3 d = com - from;
  float dist = glm::length(com - position);
  if (radius > 0 && dist > radius) return;
  // With force 100, radius 10 and a distance of 4, the falloff is 0.6 and the push is 60. A radius
  // of 0 or less means no limit and full force.
  float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  // A body sitting on the origin has no direction to normalise, so it is pushed straight up.
  glm::vec3 dir = glm::length(d) > 1e-5f ? glm::normalize(d) : glm::vec3(0, 1, 0);
  // Applied at the centre of mass, so the arm is zero and the explosion adds no spin.
  AddForceAtPosition(dir * force * falloff, com, mode);
}

// --- pose --------------------------------------------------------------------------------------

glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::SetPosition(const glm::vec3& p) {
  // The transform goes first, since TeleportBody is given no pose of its own.
  transform().SetPosition(p);
  if (slot_) PhysicsWorld::Get().TeleportBody(this);
}

void Rigidbody::SetRotation(const glm::quat& r) {
  transform().SetRotation(r);
  if (slot_) PhysicsWorld::Get().TeleportBody(this);
}

void Rigidbody::MovePosition(const glm::vec3& p) {
  if (!slot_ || !isKinematic_) {
    SetPosition(p);
    return;
  }
  // A target is a whole pose. The first call fills in the current rotation; if MoveRotation has
  // already set a target, its rotation is kept, so the two calls work in either order.
  if (!slot_->hasKinematicTarget) slot_->targetRotation = transform().rotation();
  slot_->hasKinematicTarget = true;
  slot_->targetPosition = p;
}

void Rigidbody::MoveRotation(const glm::quat& r) {
  if (!slot_ || !isKinematic_) {
    SetRotation(r);
    return;
  }
  if (!slot_->hasKinematicTarget) slot_->targetPosition = transform().position();
  slot_->hasKinematicTarget = true;
  slot_->targetRotation = glm::normalize(r);
}

// --- sleeping ----------------------------------------------------------------------------------

bool Rigidbody::IsSleeping() const { return slot_ && !slot_->rb->isActive(); }

void Rigidbody::Sleep() {
  if (!slot_ || isKinematic_) return;
  // The velocities are cleared so the body does not carry on with its old motion when it is next
  // woken.
  slot_->rb->setLinearVelocity(btVector3(0, 0, 0));
  slot_->rb->setAngularVelocity(btVector3(0, 0, 0));
  slot_->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (slot_) slot_->rb->activate(true);
}
