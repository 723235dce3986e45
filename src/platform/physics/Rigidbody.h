#pragma once
// A body moved by the physics world. Its shape is every collider on its object and below it
// (down to objects with their own Rigidbody); trigger colliders ride along but take no part in
// the response. A dynamic body writes its pose to the transform after each step; setting the
// transform from code teleports it (velocities kept). A kinematic body follows its transform
// (or MovePosition/MoveRotation) and pushes dynamic bodies without being pushed.
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

class btRigidBody;
struct BodySlot;

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Mass properties.
  float mass() const { return mass_; }
  void SetMass(float mass);
  // Local position of the centre of mass; by default the centre of the colliders' bounds.
  glm::vec3 centerOfMass() const;
  void SetCenterOfMass(const glm::vec3& local);
  void ResetCenterOfMass();
  glm::vec3 worldCenterOfMass() const;
  // Principal moments about the centre of mass; by default from the colliders' bounds.
  glm::vec3 inertiaTensor() const;
  void SetInertiaTensor(const glm::vec3& inertia);

  // Motion. Velocities are in world space; angular velocity in radians per second.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w) { maxAngularVelocity_ = w; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  // False: the body passes through everything and reports no contacts.
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  // Forces, applied at the next step (a force and an acceleration act over the step, an
  // impulse and a velocity change at once).
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);
  // An outward push from `position`, falling off linearly to `radius` (0 at the edge).
  void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Pose of the body (the object's pose). Setting teleports.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& r);
  // Moves a kinematic body to the pose over the next step (dynamic bodies teleport).
  void MovePosition(const glm::vec3& p);
  void MoveRotation(const glm::quat& r);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // The Bullet body while in the world (vehicles attach to it).
  btRigidBody* btBody() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 50;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  bool customCenterOfMass_ = false;
  bool customInertia_ = false;
  glm::vec3 centerOfMass_{0};
  glm::vec3 inertia_{1};
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
  // Set before the body is in the world; applied when it joins.
  glm::vec3 pendingVelocity_{0};
  glm::vec3 pendingAngular_{0};
  std::unique_ptr<BodySlot> slot_;
};
