/*
 * Owns the Bullet world and keeps it matched to the engine's bodies and colliders. Solid colliders
 * on a body share its compound, while triggers and static colliders get their own object. The
 * ProxyInfo behind an object's user pointer leads pair rules, queries and contacts back to the
 * engine side. Step sends poses in, runs actions and Bullet, writes poses back and then delivers
 * events, so handlers see finished transforms. A solid collider joining a body marks it dirty, and
 * FlushDirty rebuilds it before a step or query. Contacts become enter, stay or exit by comparison
 * with pairs_.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <LinearMath/btAabbUtil2.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace {

// Pairs are decided by the world's rules (layers, static against static, body flags) instead of
// Bullet's group masks.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* i0 = static_cast<const ProxyInfo*>(o0->getUserPointer());
    auto* i1 = static_cast<const ProxyInfo*>(o1->getUserPointer());
    // An object without info is outside the world's rules and is left to pair freely.
    if (!i0 || !i1) return true;
    return PhysicsWorld::Get().ShouldPair(i0, i1);
  }
};

// A kinematic body's target pose; Bullet derives the body's velocity from its change.
struct KinematicState : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& out) const override { out = pose; }
  // Bullet's write-back is ignored; PostStep is what moves kinematic transforms.
  void setWorldTransform(const btTransform&) override {}
};

bool SamePose(const glm::vec3& p0, const glm::quat& r0, const glm::vec3& p1, const glm::quat& r1) {
  glm::vec3 d = p0 - p1;
  // The limit is on the squared distance, so moves up to 0.0001 units count as no move: 0.0002
  // squares to 4e-8 and differs, 0.00005 squares to 2.5e-9 and does not.
  if (glm::dot(d, d) > 1e-8f) return false;
  // q and -q are the same rotation, hence the absolute value.
  return std::abs(glm::dot(r0, r1)) > 1.0f - 1e-7f;
}

// The body a collider belongs to: the nearest Rigidbody in the world on its object or above.
Rigidbody* FindBody(Collider* c) {
  for (Transform* t = &c->transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
    // A Rigidbody without a Bullet body is passed over, so the collider can fall to one higher up.
    if (rb && rb->btBody()) return rb;
  }
  return nullptr;
}

// Engine callbacks into game code: an exception is logged with its owner and the step goes on.
template <typename F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e, c->DebugName() + "." + what);
  } catch (...) {
    Log::Exception(c->DebugName() + "." + what + ": unknown exception");
  }
}

// Ray against a box centred on the origin of its own frame (slabs). A ray that starts inside
// reports nothing, as Bullet's convex tests do.
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction,
            btVector3& normalWorld) {
  btTransform inv = pose.inverse();
  // Working in the box's frame leaves fractions along the segment unchanged, so the result holds
  // in world space too.
  btVector3 a = inv(from), d = inv(to) - a;
  btScalar enter = -1e30f, exit = 1e30f;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the ray misses if it runs outside them, otherwise the axis
    // sets no limit.
    if (std::abs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    // With half 1, a = -3 and d = 6, t0 is 1/3 and t1 is 2/3: the ray enters through the negative
    // face. From 3 with d = -6 they come out swapped, and the normal turns positive.
    btScalar t0 = (-half[i] - a[i]) / d[i];
    btScalar t1 = (half[i] - a[i]) / d[i];
    btScalar s = -1;  // entering through the face on the negative side
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      sign = s;
    }
    exit = std::min(exit, t1);
  }
  // A negative enter means the start is inside the box or past it; above 1 the box lies beyond the
  // ray's end. axis stays -1 when the segment has no length.
  if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  fraction = enter;
  normalWorld = pose.getBasis() * n;
  return true;
}

// Hands each object's children to the caller's callback as Bullet would, with boxes answered
// exactly and compound children named by their index.
struct ExactRay : btCollisionWorld::RayResultCallback {
  btCollisionWorld::RayResultCallback& inner;
  btVector3 from, to;
  ExactRay(btCollisionWorld::RayResultCallback& cb, const btVector3& f, const btVector3& t) : inner(cb), from(f), to(t) {
    // The walk starts with the caller's own limits, so Bullet prunes as it would for the caller's
    // callback.
    m_collisionFilterGroup = cb.m_collisionFilterGroup;
    m_collisionFilterMask = cb.m_collisionFilterMask;
    m_flags = cb.m_flags;
    m_closestHitFraction = cb.m_closestHitFraction;
  }

  // Forwards a hit on one child of a compound, naming the child.
  struct ChildForward : btCollisionWorld::RayResultCallback {
    ExactRay& owner;
    int child;
    ChildForward(ExactRay& o, int c) : owner(o), child(c) {
      m_flags = o.m_flags;
      m_closestHitFraction = o.m_closestHitFraction;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = -1;
      info.m_triangleIndex = child;
      // The hit is copied with a new shape info, since what Bullet reports for the bare child
      // shape does not say which child it was.
      btCollisionWorld::LocalRayResult forwarded(r.m_collisionObject, &info, r.m_hitNormalLocal, r.m_hitFraction);
      owner.Forward(forwarded, normalInWorld);
      // Takes over the caller's limit, so the rest of this child's test skips what the caller no
      // longer wants.
      m_closestHitFraction = owner.m_closestHitFraction;
      return m_closestHitFraction;
    }
  };

  void Forward(btCollisionWorld::LocalRayResult& r, bool normalInWorld) {
    // Convex and box tests on one object are separate, so a later one may find something farther
    // than the caller's closest; an equal fraction still passes.
    if (r.m_hitFraction > inner.m_closestHitFraction) return;
    inner.addSingleResult(r, normalInWorld);
    // The caller decides whether the ray shrinks: a closest-hit callback lowers the fraction,
    // while one that collects all hits leaves it.
    m_closestHitFraction = inner.m_closestHitFraction;
    m_collisionObject = inner.m_collisionObject;
  }

  void Shape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose, int child) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      auto* box = static_cast<const btBoxShape*>(shape);
      btScalar fraction;
      btVector3 normal;
      if (!RayBox(pose, box->getHalfExtentsWithMargin(), from, to, fraction, normal)) return;
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = -1;
      info.m_triangleIndex = child;
      // A child of -1 means the object is not a compound, so no shape info is passed and Resolve
      // goes by the object itself.
      btCollisionWorld::LocalRayResult r(object, child >= 0 ? &info : nullptr, normal, fraction);
      Forward(r, true);
      return;
    }
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    if (child < 0) {
      btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose, *this);
    } else {
      ChildForward forward(*this, child);
      btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose, forward);
    }
  }

  // Bullet calls this for an object before testing it. The test is done right here and false is
  // returned, so Bullet does not test the object a second time; the const_cast is needed because
  // the hook is const.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!inner.needsCollision(proxy)) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* self = const_cast<ExactRay*>(this);
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        self->Shape(object, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
    } else {
      self->Shape(object, shape, pose, -1);
    }
    return false;  // answered here
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Forward(r, normalInWorld);
    return m_closestHitFraction;
  }
};

}  // namespace

void PhysicsWorld::RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback) const {
  ExactRay exact(callback, from, to);
  // The callback is filled through the wrapper, so the caller reads its results from callback as
  // after a plain Bullet ray test.
  world_->rayTest(from, to, exact);
}

void PhysicsWorld::GatherNear(const btVector3& min, const btVector3& max, Nearby& out) {
  // The leaves point into the broadphase's trees, so a Nearby is good only until objects are
  // added, moved or removed.
  out.min = min;
  out.max = max;
  out.leaves.clear();
  // Both trees of the broadphase, depth first with the second child first, as its ray test
  // walks them: any ray inside the box meets its objects in this order.
  for (const btDbvt& tree : broadphase_->m_sets) {
    if (!tree.m_root) continue;
    // walk_ is a member so that its storage is reused from call to call.
    walk_.clear();
    walk_.push_back(tree.m_root);
    while (!walk_.empty()) {
      const btDbvtNode* node = walk_.back();
      walk_.pop_back();
      const btVector3& lo = node->volume.Mins();
      const btVector3& hi = node->volume.Maxs();
      // Boxes that merely touch the area are kept; a rejected inner node drops its whole subtree.
      if (lo.x() > max.x() || hi.x() < min.x() || lo.y() > max.y() || hi.y() < min.y() || lo.z() > max.z() ||
          hi.z() < min.z())
        continue;
      if (node->isinternal()) {
        // The stack is last in, first out, so the child pushed second is visited first.
        walk_.push_back(node->childs[0]);
        walk_.push_back(node->childs[1]);
      } else {
        out.leaves.push_back(node);
      }
    }
  }
}

bool PhysicsWorld::RayTestNear(const Nearby& nearby, const btVector3& from, const btVector3& to,
                               btCollisionWorld::RayResultCallback& callback) const {
  for (int i = 0; i < 3; ++i) {
    // A false result means the ray leaves the gathered box and nothing was tested, with the
    // callback untouched. True means the ray was answered, not that it hit.
    if (std::min(from[i], to[i]) < nearby.min[i] || std::max(from[i], to[i]) > nearby.max[i]) return false;
  }
  // The world's ray test, step by step: the ray's inverse direction and length as it works them
  // out, its slab test on each object's bounds in the broadphase, and each object handed to the
  // callback until a hit at distance zero ends the search.
  ExactRay exact(callback, from, to);
  // from and to must differ, because their difference is normalized.
  btVector3 dir = to - from;
  dir.normalize();
  btVector3 inverse;
  unsigned signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    signs[i] = inverse[i] < 0;
  }
  // dir has unit length, so the slab test measures along the ray in world units and stops at the
  // segment's length.
  const btScalar length = dir.dot(to - from);
  const btVector3 zero(0, 0, 0);
  for (const btDbvtNode* leaf : nearby.leaves) {
    btVector3 bounds[2] = {leaf->volume.Mins() - zero, leaf->volume.Maxs() - zero};
    btScalar tmin = 1;
    if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, length)) continue;
    if (exact.m_closestHitFraction == btScalar(0)) break;
    auto* object = static_cast<btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
    // Called for its effect: ExactRay tests the object inside this hook, and its false result is
    // of no interest.
    exact.needsCollision(object->getBroadphaseHandle());
  }
  return true;
}

PhysicsWorld& PhysicsWorld::Get() {
  // The instance is never deleted, so colliders destroyed late during shutdown still find it.
  static PhysicsWorld* instance = new PhysicsWorld();
  return *instance;
}

PhysicsWorld::PhysicsWorld() {
  // The filter must exist before Reset, which installs it in the new world; it then outlives each
  // world that Reset builds.
  filter_ = std::make_unique<PairFilter>();
  Reset();
  // Subscribed here and not in Reset, since a second subscription would step the world twice per
  // fixed step.
  Engine::onFixedStep.Add([this](float dt) { Step(dt); });
  Engine::onReset.Add([this] { Reset(); });
}

void PhysicsWorld::Reset() {
  // Anything still registered loses its Bullet side; a fresh world keeps runs deterministic.
  for (Collider* c : colliders_) {
    // world_ is null on the first call, from the constructor. Objects leave the world before their
    // slots free them.
    if (c->slot_ && c->slot_->object && world_) world_->removeCollisionObject(c->slot_->object.get());
    c->slot_.reset();
  }
  for (Rigidbody* b : bodies_) {
    if (b->slot_ && world_) world_->removeRigidBody(b->slot_->rb.get());
    b->slot_.reset();
  }
  // Action owners are told after the slots are emptied and before the old world goes.
  for (auto& a : actions_)
    if (a.detached) a.detached();
  actions_.clear();
  colliders_.clear();
  bodies_.clear();
  pairs_.clear();
  // Reverse order of construction: the world uses the solver, broadphase and dispatcher through
  // plain pointers, also while it is being destroyed.
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();

  // Bullet's default pools hold thousands of contacts and are cleared on every new world; a
  // level needs a few hundred, and the pools grow from the heap if ever short.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static objects are put to sleep and their bounds updated only when they move.
  world_->setForceUpdateAllAabbs(false);
  gravity_ = {0, -9.81f, 0};
  world_->setGravity(ToBt(gravity_));
  // World settings return to their defaults, so gravity, trigger and layer choices have to be made
  // again after a reset.
  queriesHitTriggers = true;
  for (auto& row : ignoreLayers)
    for (bool& cell : row) cell = false;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  // Bullet passes a new gravity on to active bodies only, so it is set on each body here, sleeping
  // ones included.
  for (Rigidbody* b : bodies_) ApplyBodyFlags(b);
}

// ---------------------------------------------------------------------------------------------
// Pair rules

bool PhysicsWorld::ShouldPair(const ProxyInfo* a, const ProxyInfo* b) const {
  Rigidbody* ba = a->body;
  Rigidbody* bb = b->body;
  if (!ba && !bb) return false;  // static against static
  // A trigger riding on a body does not pair with that body's own compound or its other triggers.
  if (ba && ba == bb) return false;
  if ((ba && !ba->detectCollisions()) || (bb && !bb->detectCollisions())) return false;
  // A body's compound has no collider in its info, so the layer of the body's object counts for
  // all its solid colliders. Each side needs a collider or a body.
  GameObject* ga = a->collider ? a->collider->gameObject() : ba->gameObject();
  GameObject* gb = b->collider ? b->collider->gameObject() : bb->gameObject();
  int la = ga->layer() & 31, lb = gb->layer() & 31;
  if (ignoreLayers[la][lb]) return false;
  bool triggerA = a->collider && a->collider->isTrigger();
  bool triggerB = b->collider && b->collider->isTrigger();
  // Triggers pair with whatever got this far, kinematic bodies included, since they only report
  // overlaps.
  if (triggerA || triggerB) return true;
  // Solid contacts need a dynamic body on one side.
  bool dynA = ba && !ba->isKinematic();
  bool dynB = bb && !bb->isKinematic();
  return dynA || dynB;
}

// Triggers and static colliders name themselves in their info. For a compound, childIndex picks
// from children, which RebuildBody fills in the same order as the compound's shapes.
Collider* PhysicsWorld::Resolve(const btCollisionObject* object, int childIndex) {
  auto* info = static_cast<const ProxyInfo*>(object->getUserPointer());
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  if (!info->body || !info->body->slot_) return nullptr;
  const auto& children = info->body->slot_->children;
  if (childIndex >= 0 && childIndex < static_cast<int>(children.size())) return children[childIndex];
  // Without a usable index the collider is clear only if the body has a single one; otherwise the
  // caller gets null and drops the hit.
  return children.size() == 1 ? children[0] : nullptr;
}

bool PhysicsWorld::PassesQuery(const btCollisionObject* object, int layerMask, QueryTriggerInteraction triggers) {
  auto* info = static_cast<const ProxyInfo*>(object->getUserPointer());
  if (!info) return false;  // objects the world does not own (none today)
  // A solid body has no collider in its info and so is never taken for a trigger.
  bool trigger = info->collider && info->collider->isTrigger();
  if (trigger) {
    bool want = triggers == QueryTriggerInteraction::Collide ||
                (triggers == QueryTriggerInteraction::UseGlobal && Get().queriesHitTriggers);
    if (!want) return false;
  }
  if (info->body && !info->body->detectCollisions()) return false;
  GameObject* go = info->collider ? info->collider->gameObject() : info->body->gameObject();
  // The mask has one bit per layer: an object on layer 3 passes when the bit of value 8 is set.
  return (layerMask & (1 << (go->layer() & 31))) != 0;
}

// ---------------------------------------------------------------------------------------------
// Membership

std::unique_ptr<btCollisionShape> PhysicsWorld::BuildShape(Collider* c) {
  // Returns the previous shape instead of freeing it, because a Bullet object or compound may
  // still point at it; the caller holds it until that pointer is replaced.
  glm::vec3 scale = c->transform().lossyScale();
  std::unique_ptr<btCollisionShape> old = std::move(c->slot_->shape);
  c->slot_->shape = c->CreateShape(glm::abs(scale));
  // The signed scale is stored for later comparison, while the shape itself is built from absolute
  // values.
  c->slot_->shapeScale = scale;
  c->slot_->shapeStale = false;
  return old;
}

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->slot_) return;
  c->slot_ = std::make_unique<ColliderSlot>();
  ColliderSlot& s = *c->slot_;
  Rigidbody* body = FindBody(c);
  s.body = body;
  s.info.collider = c;
  s.info.body = body;
  colliders_.push_back(c);
  if (body && !c->isTrigger()) {
    // Clearing the collider makes the info speak for the body. No shape is built yet; the dirty
    // mark lets several colliders added together share one rebuild.
    s.info.collider = nullptr;
    MarkDirty(body);
    return;
  }
  BuildShape(c);
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  int flags = 0;
  if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // A trigger on a body moves with it and so is kinematic; without a body it counts as static.
  flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  s.object->setCollisionFlags(flags);
  s.object->setActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.object->setFriction(c->friction());
  s.object->setRestitution(c->bounciness());
  // The info lives in the heap-allocated slot, so its address holds while the collider is
  // registered. It and the pose must be set before the object is added, as the broadphase uses
  // both at once.
  s.object->setUserPointer(&s.info);
  PlaceOwnObject(c, true);
  world_->addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (!c->slot_) return;
  // With slot_ already empty, RebuildBody passes this collider over, while the local slot keeps
  // the shape alive until the function ends.
  std::unique_ptr<ColliderSlot> slot = std::move(c->slot_);
  std::erase(colliders_, c);
  // Forgetting the pairs is what leaves out the exit events.
  DropPairsOf(c->serial());
  if (slot->object) {
    world_->removeCollisionObject(slot->object.get());
  } else if (slot->body && slot->body->slot_) {
    // The compound still points at this shape: rebuild it before the shape goes.
    RebuildBody(slot->body);
  }
}

void PhysicsWorld::ColliderChanged(Collider* c) {
  if (!c->slot_) return;
  // Removal forgets the collider's pairs, so whatever it still overlaps afterwards is reported as
  // a new enter.
  RemoveCollider(c);
  AddCollider(c);
}

void PhysicsWorld::AddBody(Rigidbody* b) {
  if (b->slot_) return;
  b->slot_ = std::make_unique<BodySlot>();
  BodySlot& s = *b->slot_;
  s.info.body = b;
  s.compound = std::make_unique<btCompoundShape>();
  // The compound is empty for now; RebuildBody fills in the shapes and puts the body into the
  // world.
  btRigidBody::btRigidBodyConstructionInfo ci(b->mass(), nullptr, s.compound.get());
  s.rb = std::make_unique<btRigidBody>(ci);
  s.rb->setUserPointer(&s.info);
  bodies_.push_back(b);
  // slot_ is already set, so FindBody can choose this body: colliders below it that were static or
  // rode on a body higher up move over, and the rebuild after this collects them.
  Reattach(b->gameObject());
  RebuildBody(b);
  // These hold what RemoveBody saved, so a body that leaves the world and returns keeps its
  // motion.
  s.rb->setLinearVelocity(ToBt(b->pendingVelocity_));
  s.rb->setAngularVelocity(ToBt(b->pendingAngular_));
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
  if (!b->slot_) return;
  // Taken while the slot is still in place, for AddBody to hand back.
  b->pendingVelocity_ = b->velocity();
  b->pendingAngular_ = b->angularVelocity();
  // The entries leave actions_ before any callback runs, so a callback that calls RemoveAction
  // does not disturb this loop.
  std::vector<Action> gone;
  for (auto it = actions_.begin(); it != actions_.end();) {
    if (it->body != b) {
      ++it;
      continue;
    }
    gone.push_back(std::move(*it));
    it = actions_.erase(it);
  }
  for (auto& a : gone)
    if (a.detached) a.detached();
  // From here b->slot_ is empty, so RemoveCollider below does not rebuild a body that is on its
  // way out.
  std::unique_ptr<BodySlot> slot = std::move(b->slot_);
  world_->removeRigidBody(slot->rb.get());
  std::erase(bodies_, b);
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    // attachedRigidbody reads the colliders' slots, so this has to come before the loop that takes
    // them away.
    bool mine = (it->second.a && it->second.a->attachedRigidbody() == b) ||
                (it->second.b && it->second.b->attachedRigidbody() == b);
    it = mine ? pairs_.erase(it) : std::next(it);
  }
  // Colliders that rode on it find their next body or turn static.
  for (Collider* c : std::vector<Collider*>(colliders_)) {
    // The loop runs over a copy because RemoveCollider and AddCollider change colliders_.
    if (!c->slot_ || c->slot_->body != b) continue;
    RemoveCollider(c);
    // A collider being destroyed or switched off along with the body is not registered again.
    if (!c->IsDestroyRequested() && !c->gameObject()->IsDestroyRequested() && c->isActiveAndEnabled())
      AddCollider(c);
  }
}

void PhysicsWorld::Reattach(GameObject* root) {
  for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
    if (!c->slot_) continue;
    // Colliders whose body stays the same are left alone and keep their contacts.
    if (FindBody(c) == c->slot_->body) continue;
    RemoveCollider(c);
    AddCollider(c);
  }
}

void PhysicsWorld::MarkDirty(Rigidbody* b) {
  if (b->slot_) b->slot_->dirty = true;
}

void PhysicsWorld::RebuildIfDirty(Rigidbody* b) {
  if (b->slot_ && b->slot_->dirty) RebuildBody(b);
}

void PhysicsWorld::FlushDirty() {
  // Rebuilding may add or remove bodies, so it walks a copy, made only when there is work.
  bool any = false;
  for (Rigidbody* b : bodies_) any = any || (b->slot_ && b->slot_->dirty);
  if (!any) return;
  // Each entry is checked for its dirty flag again, as an earlier rebuild may have cleared it.
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) RebuildIfDirty(b);
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
  // Gathers the body's solid colliders into a new compound centred on the mass, then puts the body
  // back into the world at its transform's pose. The same Bullet body is kept, so its velocities
  // survive. Needs a slot.
  BodySlot& s = *b->slot_;
  s.dirty = false;
  Transform& bt = b->transform();
  glm::vec3 bodyPos = bt.position();
  glm::quat bodyRot = bt.rotation();
  glm::quat invRot = glm::inverse(bodyRot);

  struct Child {
    Collider* c;
    glm::vec3 pos;
    glm::quat rot;
  };
  std::vector<Child> children;
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // the old compound may still use them
  for (Collider* c : b->gameObject()->GetComponentsInChildren<Collider>(true)) {
    // Triggers keep their own objects, and colliders under a nearer body belong to that one.
    if (!c->slot_ || c->slot_->body != b || c->isTrigger()) continue;
    glm::vec3 scale = c->transform().lossyScale();
    // Shapes carry their scale, so a change of scale calls for a new one. The old shape is held
    // until the function ends, after the old compound is gone.
    if (!c->slot_->shape || c->slot_->shapeStale || scale != c->slot_->shapeScale) retired.push_back(BuildShape(c));
    glm::vec3 worldCentre = c->transform().TransformPoint(c->center());
    // Position and rotation relative to the body, unscaled, since the scale is already in the
    // shape.
    children.push_back({c, invRot * (worldCentre - bodyPos), invRot * c->transform().rotation()});
  }

  // Centre of mass: the volume-weighted centre of the children's bounds unless set.
  glm::vec3 com = b->centerOfMass_;
  if (!b->customCenterOfMass_) {
    com = glm::vec3(0);
    float total = 0;
    for (auto& ch : children) {
      btVector3 mn, mx;
      ch.c->slot_->shape->getAabb(btTransform(ToBt(ch.rot), ToBt(ch.pos)), mn, mx);
      glm::vec3 size = ToGlm(mx - mn);
      // The floor gives flat shapes some weight and keeps total above zero. Volume 1 at x = 0 and
      // volume 3 at x = 4 give (0 + 12) / 4 = 3.
      float volume = std::max(size.x * size.y * size.z, 1e-6f);
      com += ToGlm((mn + mx) * 0.5f) * volume;
      total += volume;
    }
    if (total > 0) com /= total;
  }
  s.com = com;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
  s.children.clear();
  for (auto& ch : children) {
    // Bullet puts a body's origin at its centre of mass, so children are placed relative to com.
    compound->addChildShape(btTransform(ToBt(ch.rot), ToBt(ch.pos - com)), ch.c->slot_->shape.get());
    ch.c->slot_->childIndex = static_cast<int>(s.children.size());
    s.children.push_back(ch.c);
  }

  bool inWorld = s.rb->isInWorld();
  // The body is taken out before its shape changes and added back below, so the broadphase starts
  // with new bounds and asks the pair filter again.
  if (inWorld) world_->removeRigidBody(s.rb.get());
  s.rb->setCollisionShape(compound.get());
  // This frees the old compound, which is possible only now that the body points at the new one.
  s.compound = std::move(compound);
  // For a body at (5, 0, 0) without rotation and com (0, 1, 0), Bullet's origin is (5, 1, 0);
  // PostStep subtracts the same offset again.
  btTransform pose(ToBt(bodyRot), ToBt(bodyPos + bodyRot * com));
  s.rb->setWorldTransform(pose);
  s.rb->setInterpolationWorldTransform(pose);
  // Recording the pose keeps the next step from taking it for a teleport.
  s.writtenPosition = bodyPos;
  s.writtenRotation = bodyRot;
  // The flags have to be right before adding, because Bullet reads them to tell static bodies from
  // moving ones.
  ApplyBodyFlags(b);
  world_->addRigidBody(s.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ApplyBodyFlags(b);  // adding resets the gravity of bodies that use the world's
  s.rb->activate(true);
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
  if (!b->slot_) return;
  RebuildBody(b);
  // Pair decisions depend on body flags: let the broadphase decide again.
  btRigidBody* rb = b->slot_->rb.get();
  if (rb->getBroadphaseHandle())
    world_->getPairCache()->cleanProxyFromPairs(rb->getBroadphaseHandle(), dispatcher_.get());
}

void PhysicsWorld::BodyPropsChanged(Rigidbody* b) {
  if (!b->slot_) return;
  // Enough for settings that leave the shapes alone; a sleeping body is woken so that it feels the
  // change.
  ApplyBodyFlags(b);
  b->slot_->rb->activate(true);
}

void PhysicsWorld::ShiftCenterOfMass(Rigidbody* b, const glm::vec3& com) {
  BodySlot& s = *b->slot_;
  // The new centre is in the body's local space, like s.com. Moving it by (0, -0.5, 0) raises the
  // children by 0.5 and lowers the origin by 0.5, so nothing moves in the world.
  glm::vec3 delta = com - s.com;
  if (glm::dot(delta, delta) < 1e-12f) return;
  // Children keep their place on the object; the body's origin moves to the new centre.
  for (int i = 0; i < s.compound->getNumChildShapes(); ++i) {
    btTransform t = s.compound->getChildTransform(i);
    t.setOrigin(t.getOrigin() - ToBt(delta));
    // The false puts off recomputing the bounds, which is done once after the loop.
    s.compound->updateChildTransform(i, t, false);
  }
  s.compound->recalculateLocalAabb();
  btTransform pose = s.rb->getWorldTransform();
  pose.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(delta));
  s.rb->setCenterOfMassTransform(pose);
  s.com = com;
  // Inertia depends on how far the shapes lie from the centre, so it is worked out again.
  ApplyBodyFlags(b);
  if (s.rb->getBroadphaseHandle()) world_->updateSingleAabb(s.rb.get());
}

void PhysicsWorld::ApplyBodyFlags(Rigidbody* b) {
  BodySlot& s = *b->slot_;
  btRigidBody* rb = s.rb.get();
  // Both bits are cleared first, so switching between kinematic and dynamic leaves no trace of the
  // earlier state.
  int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->isKinematic()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!s.motion) s.motion = std::make_unique<KinematicState>();
    // Bullet reads the pose from a motion state as soon as it is attached, so a stale one would
    // move the body.
    static_cast<KinematicState*>(s.motion.get())->pose = rb->getWorldTransform();
    rb->setMotionState(s.motion.get());
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->setActivationState(DISABLE_DEACTIVATION);
  } else {
    rb->setMotionState(nullptr);
    btVector3 inertia(0, 0, 0);
    if (b->customInertia_) {
      inertia = ToBt(b->inertia_);
    } else if (s.compound->getNumChildShapes() > 0) {
      s.compound->calculateLocalInertia(b->mass(), inertia);
    } else {
      // The inertia of a solid unit cube, mass / 6, keeps a body without shapes able to turn: mass
      // 3 gives 0.5 per axis.
      inertia = btVector3(1, 1, 1) * (b->mass() / 6.0f);
    }
    rb->setMassProps(b->mass(), inertia);
    // Bullet's ordinary setter does not leave DISABLE_DEACTIVATION, so a body that was kinematic
    // must be forced back or it would never sleep.
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
  }
  // Set after the mass, because a mass of 0 makes Bullet mark the body static; this restores plain
  // kinematic.
  rb->setCollisionFlags(flags);
  rb->setFlags(b->useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
  // Bullet stores gravity as a force scaled by the mass, so this must follow setMassProps.
  rb->setGravity(b->useGravity() ? ToBt(gravity_) : btVector3(0, 0, 0));
  rb->updateInertiaTensor();

  // Drag: the fraction of velocity kept per second that matches 1 / (1 + drag * step) per step.
  float dt = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 0.02f;
  auto damping = [dt](float drag) {
    // Bullet multiplies velocity by (1 - damping)^dt per step. Drag 1 at dt 0.02 gives keep = 1 /
    // 1.02 = 0.980, which over 50 steps leaves about 0.371, so damping is about 0.629; negative
    // drag counts as 0.
    float keep = 1.0f / (1.0f + std::max(drag, 0.0f) * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
  };
  rb->setDamping(damping(b->drag()), damping(b->angularDrag()));

  RigidbodyConstraints c = b->constraints();
  // A factor of 0 stops forces and impulses from changing the motion on that axis; 1 leaves it
  // free.
  rb->setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  rb->setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                 HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                 HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));

  float friction = 0.6f, bounce = 0;
  if (!s.children.empty()) {
    // Bullet has one friction and one bounciness per body, so the first child's values stand for
    // the whole compound.
    friction = s.children.front()->friction();
    bounce = s.children.front()->bounciness();
  }
  rb->setFriction(friction);
  rb->setRestitution(bounce);
  rb->setSleepingThresholds(0.15f, 0.15f);

  if (b->collisionDetectionMode() == CollisionDetectionMode::Continuous && s.compound->getNumChildShapes() > 0) {
    btVector3 mn, mx;
    s.compound->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 size = mx - mn;
    // The swept test starts once a step moves the body by half its smallest side. A side of 1
    // gives threshold 0.5 and radius 0.4; anything thinner than 0.05 is treated as 0.05.
    float smallest = std::max(0.05f, std::min({size.x(), size.y(), size.z()}));
    rb->setCcdMotionThreshold(smallest * 0.5f);
    rb->setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    // A threshold of 0 turns the swept test off.
    rb->setCcdMotionThreshold(0);
  }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::PlaceOwnObject(Collider* c, bool force) {
  ColliderSlot& s = *c->slot_;
  Transform& t = c->transform();
  // Most colliders never move: an unchanged transform needs no look at all.
  if (!force && s.placedValid && t.worldVersion() == s.placedVersion) return;
  s.placedVersion = t.worldVersion();
  s.placedValid = true;
  // force is for a new object, whose stored pose means nothing yet.
  glm::vec3 pos = t.position();
  glm::quat rot = t.rotation();
  if (!force && SamePose(pos, rot, s.placedPosition, s.placedRotation)) return;
  glm::vec3 scale = t.lossyScale();
  if (scale != s.shapeScale || s.shapeStale) {
    auto old = BuildShape(c);
    // old stays in scope past this line, so the object never points at a freed shape. Cleaning its
    // pairs drops the collision algorithms Bullet chose for the former shape.
    s.object->setCollisionShape(s.shape.get());
    if (s.object->getBroadphaseHandle())
      world_->getPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(), dispatcher_.get());
  }
  s.placedPosition = pos;
  s.placedRotation = rot;
  glm::vec3 centre = t.TransformPoint(c->center());
  btTransform pose(ToBt(rot), ToBt(centre));
  s.object->setWorldTransform(pose);
  s.object->setInterpolationWorldTransform(pose);
  // Bullet refreshes bounds by itself only for active objects; a static one would otherwise be
  // looked for at its old place.
  if (s.object->getBroadphaseHandle()) world_->updateSingleAabb(s.object.get());
}

void PhysicsWorld::TeleportBody(Rigidbody* b) {
  BodySlot& s = *b->slot_;
  Transform& t = b->transform();
  glm::vec3 pos = t.position();
  glm::quat rot = t.rotation();
  // Goes from the transform's origin to the centre of mass, where Bullet keeps the body's origin.
  btTransform pose(ToBt(rot), ToBt(pos + rot * s.com));
  s.rb->setWorldTransform(pose);
  // Bullet takes a kinematic body's velocity from the change since this pose, so it moves along
  // and the jump gives no speed.
  s.rb->setInterpolationWorldTransform(pose);
  if (s.motion) static_cast<KinematicState*>(s.motion.get())->pose = pose;
  s.writtenPosition = pos;
  s.writtenRotation = rot;
  s.rb->activate(true);
  if (s.rb->getBroadphaseHandle()) world_->updateSingleAabb(s.rb.get());
  // The body's triggers are separate objects and have to be brought along.
  for (Collider* c : colliders_)
    if (c->slot_->body == b && c->slot_->object) PlaceOwnObject(c, false);
}

void PhysicsWorld::SyncTransforms() {
  // Rebuilding comes first, since it can change the centre of mass that a teleport uses.
  FlushDirty();
  for (Rigidbody* b : bodies_) {
    BodySlot& s = *b->slot_;
    Transform& t = b->transform();
    // A transform that no longer matches the pose last recorded was moved from outside the step.
    if (!SamePose(t.position(), t.rotation(), s.writtenPosition, s.writtenRotation)) TeleportBody(b);
  }
  for (Collider* c : colliders_)
    if (c->slot_->object) PlaceOwnObject(c, false);
}

void PhysicsWorld::PreStep(float /*dt*/) {
  FlushDirty();
  for (Rigidbody* b : bodies_) {
    BodySlot& s = *b->slot_;
    btRigidBody* rb = s.rb.get();
    Transform& t = b->transform();
    if (b->isKinematic()) {
      // A stored target takes the place of the transform for one step; PostStep writes it to the
      // transform and clears it.
      glm::vec3 pos = s.hasKinematicTarget ? s.targetPosition : t.position();
      glm::quat rot = s.hasKinematicTarget ? s.targetRotation : t.rotation();
      static_cast<KinematicState*>(s.motion.get())->pose = btTransform(ToBt(rot), ToBt(pos + rot * s.com));
      s.preStepVelocity = ToGlm(rb->getLinearVelocity());
      continue;
    }
    if (!SamePose(t.position(), t.rotation(), s.writtenPosition, s.writtenRotation)) TeleportBody(b);
    btVector3 w = rb->getAngularVelocity();
    // Keeps the axis of spin and shortens its speed: with a limit of 7, (0, 14, 0) becomes (0, 7,
    // 0).
    if (w.length() > b->maxAngularVelocity()) rb->setAngularVelocity(w.normalized() * b->maxAngularVelocity());
    // The solver changes velocities on impact, so DispatchContacts takes relativeVelocity from
    // these values.
    s.preStepVelocity = ToGlm(rb->getLinearVelocity());
  }
  // Placed after the bodies, so triggers see any teleport made above.
  for (Collider* c : colliders_)
    if (c->slot_->object) PlaceOwnObject(c, false);
}

void PhysicsWorld::PostStep() {
  for (Rigidbody* b : bodies_) {
    BodySlot& s = *b->slot_;
    Transform& t = b->transform();
    if (b->isKinematic()) {
      if (s.hasKinematicTarget) {
        t.SetPositionAndRotation(s.targetPosition, s.targetRotation);
        s.hasKinematicTarget = false;
      }
      // Recorded without a target as well, so SyncTransforms does not take the body's own movement
      // for a teleport.
      s.writtenPosition = t.position();
      s.writtenRotation = t.rotation();
      continue;
    }
    // A sleeping body has not moved, so its transform and recorded pose stay as they are.
    if (!s.rb->isActive()) continue;
    const btTransform& pose = s.rb->getWorldTransform();
    glm::quat rot = glm::normalize(ToGlm(pose.getRotation()));
    // Steps back from the centre of mass to the object's origin, the reverse of the offset added
    // in RebuildBody.
    glm::vec3 pos = ToGlm(pose.getOrigin()) - rot * s.com;
    t.SetPositionAndRotation(pos, rot);
    // Read back what the transform holds, so parents' rounding does not look like a teleport.
    s.writtenPosition = t.position();
    s.writtenRotation = t.rotation();
  }
  // Triggers riding on bodies follow them now, ready for queries and the next step.
  for (Collider* c : colliders_)
    if (c->slot_->object && c->slot_->body) PlaceOwnObject(c, false);
}

void PhysicsWorld::AddAction(Rigidbody* body, btActionInterface* action, std::function<void()> detached) {
  // An action for a body outside the world is dropped, and its detached callback is not called.
  if (!body || !body->slot_) return;
  actions_.push_back({body, action, std::move(detached)});
}

void PhysicsWorld::RemoveAction(btActionInterface* action) {
  for (auto it = actions_.begin(); it != actions_.end(); ++it) {
    if (it->action != action) continue;
    // Removes one entry without calling detached, which is for actions that lose their body.
    actions_.erase(it);
    return;
  }
}

void PhysicsWorld::Step(float dt) {
  // A time scale of 0 ends here, with no movement and no events.
  if (dt <= 0) return;
  PreStep(dt);
  // Actions run before the integration, so their impulses (a car's springs) and gravity act in
  // the same step: a car at rest reads zero velocity between steps. An action may remove
  // actions, so the step walks a copy of the list (kept between steps).
  stepActions_.clear();
  for (const Action& a : actions_) stepActions_.push_back(a.action);
  for (btActionInterface* action : stepActions_) action->updateAction(world_.get(), dt);
  // With 0 substeps Bullet advances by exactly dt in a single step, instead of saving up time for
  // fixed ones.
  world_->stepSimulation(dt, 0, dt);
  PostStep();
  DispatchContacts();
}

// ---------------------------------------------------------------------------------------------
// Contacts

void PhysicsWorld::DropPairsOf(unsigned serial) {
  // Keys are made of two serials, so the collider is looked for on both sides.
  for (auto it = pairs_.begin(); it != pairs_.end();)
    it = (it->first.first == serial || it->first.second == serial) ? pairs_.erase(it) : std::next(it);
}

namespace {

enum class Phase { Enter, Stay, Exit };

void DeliverSide(Collider* self, Collider* other, bool trigger, Phase phase, const Collision* collision) {
  GameObject* objects[2] = {self->gameObject(), nullptr};
  // The collider's own object hears first, then the body's; when they are the same object it is
  // told once.
  if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != objects[0]) objects[1] = rb->gameObject();
  for (GameObject* go : objects) {
    if (!go) continue;
    std::vector<std::pair<Component*, std::weak_ptr<char>>> targets;
    // A handler may add or destroy components, so the list is copied; components added meanwhile
    // wait for the next event.
    for (auto& c : go->components()) targets.emplace_back(c.get(), c->LifeToken());
    for (auto& [c, life] : targets) {
      // Checked just before each call, because an earlier handler may have destroyed or disabled
      // this one.
      if (life.expired() || !c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
      if (trigger) {
        switch (phase) {
          case Phase::Enter: Guarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); }); break;
          case Phase::Stay: Guarded(c, "OnTriggerStay", [&] { c->OnTriggerStay(*other); }); break;
          case Phase::Exit: Guarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); }); break;
        }
      } else {
        switch (phase) {
          case Phase::Enter: Guarded(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(*collision); }); break;
          case Phase::Stay: Guarded(c, "OnCollisionStay", [&] { c->OnCollisionStay(*collision); }); break;
          case Phase::Exit: Guarded(c, "OnCollisionExit", [&] { c->OnCollisionExit(*collision); }); break;
        }
      }
    }
  }
}

}  // namespace

void PhysicsWorld::DispatchContacts() {
  // Ordered by serial pair, which gives events a fixed order whatever order Bullet lists its
  // manifolds in.
  std::map<std::pair<unsigned, unsigned>, Pair> current;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Triggers are the objects created without contact response, so one such side makes the
    // contact an overlap.
    bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Solid pairs may be up to 0.01 apart and still touch, which stops resting contacts from
      // flickering; a gap of 0.005 counts for them but not for a trigger.
      if (pt.getDistance() > (trigger ? 0.0f : 0.01f)) continue;
      Collider* c0 = Resolve(o0, pt.m_index0);
      Collider* c1 = Resolve(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool zeroIsA = c0->serial() < c1->serial();
      auto key = zeroIsA ? std::make_pair(c0->serial(), c1->serial()) : std::make_pair(c1->serial(), c0->serial());
      // Several points, even from several manifolds, can belong to one pair: the first fills in
      // its fields, the rest add contact points.
      auto [it, fresh] = current.try_emplace(key);
      Pair& p = it->second;
      if (fresh) {
        p.a = zeroIsA ? c0 : c1;
        p.b = zeroIsA ? c1 : c0;
        p.trigger = trigger;
        Rigidbody* ra = p.a->attachedRigidbody();
        Rigidbody* rb = p.b->attachedRigidbody();
        // A collider without a body counts as standing still.
        glm::vec3 va = ra ? ra->slot_->preStepVelocity : glm::vec3(0);
        glm::vec3 vb = rb ? rb->slot_->preStepVelocity : glm::vec3(0);
        // Velocity of b as seen from a; the copy made for b's side below is negated.
        p.relativeVelocity = vb - va;
      }
      // Bullet's normal points from body 1 towards body 0.
      glm::vec3 n = ToGlm(pt.m_normalWorldOnB);
      // Stored so that the normal points towards a: it is turned when body 0 is b.
      p.points.push_back({ToGlm(pt.getPositionWorldOnB()), zeroIsA ? n : -n});
    }
  }

  // A pair whose bodies all sleep has no manifold points but still touches.
  for (auto& [key, p] : pairs_) {
    if (current.count(key) || !p.a || !p.b) continue;
    Rigidbody* ra = p.a->attachedRigidbody();
    Rigidbody* rb = p.b->attachedRigidbody();
    // Static colliders count as asleep. Without the carry-over, a stack coming to rest would
    // report exits, then enters on waking; instead it goes on reporting stay.
    bool asleep = (!ra || !ra->slot_->rb->isActive()) && (!rb || !rb->slot_->rb->isActive());
    if (asleep) current.emplace(key, p);
  }

  struct Pending {
    Pair pair;
    Phase phase;
  };
  std::vector<Pending> events;
  auto prev = pairs_.begin();
  auto cur = current.begin();
  // Both maps are sorted, so one walk side by side sorts out the phases. Old pairs (1,2) and (1,3)
  // against new (1,3) and (2,4) give exit, stay and enter in that order.
  while (prev != pairs_.end() || cur != current.end()) {
    if (cur == current.end() || (prev != pairs_.end() && prev->first < cur->first)) {
      events.push_back({prev->second, Phase::Exit});
      ++prev;
    } else if (prev == pairs_.end() || cur->first < prev->first) {
      events.push_back({cur->second, Phase::Enter});
      ++cur;
    } else {
      // When a pair turns from overlap to solid contact or back, the old kind ends and the new one
      // begins, so enters and exits stay matched.
      if (prev->second.trigger == cur->second.trigger) {
        events.push_back({cur->second, Phase::Stay});
      } else {
        events.push_back({prev->second, Phase::Exit});
        events.push_back({cur->second, Phase::Enter});
      }
      ++prev;
      ++cur;
    }
  }
  // Replaced before any handler runs: a handler that removes a collider drops its pairs from the
  // new set, while events holds its own copies.
  pairs_ = std::move(current);

  for (auto& e : events) {
    Pair& p = e.pair;
    // A collider that has left the world has no slot, so its remaining events are skipped, exits
    // included.
    auto alive = [&p] { return p.a && p.b && p.a->slot_ && p.b->slot_; };
    if (!alive()) continue;
    Collision forA, forB;
    if (!p.trigger) {
      // Each side is told about the other: a's handlers receive b's collider, object and body.
      forA.collider = p.b.get();
      forA.gameObject = p.b->gameObject();
      forA.rigidbody = p.b->attachedRigidbody();
      forA.relativeVelocity = p.relativeVelocity;
      forA.contacts = p.points;
      forB.collider = p.a.get();
      forB.gameObject = p.a->gameObject();
      forB.rigidbody = p.a->attachedRigidbody();
      forB.relativeVelocity = -p.relativeVelocity;
      forB.contacts = p.points;
      // Stored normals point towards a, so b's copy is turned to point towards b.
      for (auto& cp : forB.contacts) cp.normal = -cp.normal;
    }
    DeliverSide(p.a.get(), p.b.get(), p.trigger, e.phase, &forA);
    // Handlers on the first side may have removed either collider.
    if (!alive()) continue;
    DeliverSide(p.b.get(), p.a.get(), p.trigger, e.phase, &forB);
  }
}
