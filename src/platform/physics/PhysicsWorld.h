#pragma once
// The Bullet world behind Rigidbody, the colliders and Physics. Engine-side: game code uses those.
// Created on first use; it steps from Engine::onFixedStep and forgets everything on Engine::onReset.
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Contacts.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

class Collider;
class Rigidbody;

// What a Bullet object's user pointer leads to.
struct ProxyInfo {
  Collider* collider = nullptr;  // own object of a static collider or trigger
  Rigidbody* body = nullptr;     // the body (own rigid body, or the one a trigger rides on)
};

struct ColliderSlot {
  std::unique_ptr<btCollisionShape> shape;
  glm::vec3 shapeScale{1};
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers; null inside a body
  Rigidbody* body = nullptr;                   // the body this collider belongs to
  int childIndex = -1;                         // place in the body's compound
  bool shapeStale = false;                     // parameters changed since the shape was built
  glm::vec3 placedPosition{0};                 // pose the own object was last put at
  glm::quat placedRotation{1, 0, 0, 0};
  unsigned placedVersion = 0;                  // the transform's worldVersion() when last looked at
  bool placedValid = false;
  ProxyInfo info;
};

struct BodySlot {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btMotionState> motion;      // kinematic bodies read their target from it
  std::vector<Collider*> children;            // compound child index -> collider
  glm::vec3 com{0};                           // centre of mass in the object's axes
  glm::vec3 writtenPosition{0};               // pose last written to the transform
  glm::quat writtenRotation{1, 0, 0, 0};
  bool hasKinematicTarget = false;
  glm::vec3 targetPosition{0};
  glm::quat targetRotation{1, 0, 0, 0};
  glm::vec3 preStepVelocity{0};
  bool dirty = true;                          // compound needs rebuilding
  ProxyInfo info;
};

class PhysicsWorld {
 public:
  static PhysicsWorld& Get();
  btDiscreteDynamicsWorld* dynamicsWorld() { return world_.get(); }

  // Membership, called by the components' lifecycle.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void ColliderChanged(Collider* c);  // shape or trigger flag changed
  void BodyChanged(Rigidbody* b);     // kinematic or collision detection changed: rejoin
  void BodyPropsChanged(Rigidbody* b);  // mass, drag, gravity, constraints: in place
  void ShiftCenterOfMass(Rigidbody* b, const glm::vec3& com);
  void MarkDirty(Rigidbody* b);

  // Bullet actions (vehicles) that drive a body, run at the start of each step, before the
  // integration; they leave the world with the body, and `detached` tells their owner.
  void AddAction(Rigidbody* body, btActionInterface* action, std::function<void()> detached);
  void RemoveAction(btActionInterface* action);

  void Step(float dt);
  void SyncTransforms();

  // Bullet's ray test with exact answers for boxes. Bullet casts rays at convex shapes with an
  // iterative method whose error grows with the shape's size: on a ground box a few hundred
  // metres wide it misses or reports the wrong distance. Boxes, alone or inside a body, are
  // tested analytically here; every other shape goes to Bullet. Every query and the wheel rays
  // use it.
  void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback) const;

  // Rays cast close together within a step (a car's wheels) share one walk of the broadphase:
  // GatherNear collects the objects whose bounds meet a box, and RayTestNear tests a ray that
  // lies inside the box against those only. The callback sees the same objects in the same order
  // as with RayTest, so the answers are the same, as long as nothing has moved or joined the
  // world in between. RayTestNear returns false, having tested nothing, for a ray that leaves
  // the box.
  struct Nearby {
    btVector3 min{0, 0, 0}, max{0, 0, 0};
    std::vector<const btDbvtNode*> leaves;  // in the order a world ray test meets them
  };
  void GatherNear(const btVector3& min, const btVector3& max, Nearby& out);
  bool RayTestNear(const Nearby& nearby, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& callback) const;

  glm::vec3 gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& g);
  bool queriesHitTriggers = true;
  bool ignoreLayers[32][32] = {};
  bool ShouldPair(const ProxyInfo* a, const ProxyInfo* b) const;
  // The collider a Bullet object and a compound child index stand for.
  static Collider* Resolve(const btCollisionObject* object, int childIndex);
  static bool PassesQuery(const btCollisionObject* object, int layerMask, QueryTriggerInteraction triggers);

  // Moves the body (and colliders riding on it) to the transform's pose now.
  void TeleportBody(Rigidbody* b);
  void RebuildIfDirty(Rigidbody* b);
  void FlushDirty();

 private:
  PhysicsWorld();
  void Reset();
  void PlaceOwnObject(Collider* c, bool force);
  // Builds the collider's shape for its current scale; the old one is handed back so that it
  // can outlive Bullet objects still pointing at it.
  std::unique_ptr<btCollisionShape> BuildShape(Collider* c);
  void RebuildBody(Rigidbody* b);
  void ApplyBodyFlags(Rigidbody* b);
  void Reattach(GameObject* root);  // colliders below `root` look for their body again
  void PreStep(float dt);
  void PostStep();
  void DispatchContacts();
  void DropPairsOf(unsigned serial);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::vector<const btDbvtNode*> walk_;  // GatherNear's stack, kept between calls
  std::vector<btActionInterface*> stepActions_;  // the step's copy of the action list
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  glm::vec3 gravity_{0, -9.81f, 0};

  std::vector<Collider*> colliders_;  // in the world, with own objects
  std::vector<Rigidbody*> bodies_;
  struct Action {
    Rigidbody* body;
    btActionInterface* action;
    std::function<void()> detached;
  };
  std::vector<Action> actions_;

  struct Pair {
    Ref<Collider> a, b;  // a has the lower serial
    bool trigger = false;
    glm::vec3 relativeVelocity{0};  // b's velocity minus a's, before the step
    std::vector<ContactPoint> points;  // normals point from b towards a
  };
  std::map<std::pair<unsigned, unsigned>, Pair> pairs_;
};
