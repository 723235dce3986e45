/*
 * Answers scene queries by running Bullet tests with callbacks that filter objects and translate
 * hits back to colliders. Each query rejects degenerate input, flushes bodies with changed
 * colliders, scales the direction to the wanted length and runs its test. PassesQuery decides
 * which objects take part, and Resolve maps a Bullet object plus a child index to the collider.
 * The settings functions pass straight through to the PhysicsWorld singleton, so they hold for the
 * whole scene.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <set>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

// Null when nothing was hit, as in a default RaycastHit.
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

namespace {

PhysicsWorld& W() { return PhysicsWorld::Get(); }

// Bodies whose colliders changed this frame answer queries with their new shape.
void Flush() { W().FlushDirty(); }

// A result of -1 names no child; Resolve then uses the object's own collider, or the body's child
// if it has exactly one.
int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
  // Compound children report themselves as part -1 with their index in the triangle slot.
  return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  int mask;
  QueryTriggerInteraction triggers;
  int child = -1;
  ClosestRay(const btVector3& from, const btVector3& to, int m, QueryTriggerInteraction t)
      : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysicsWorld::PassesQuery(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // The base class does not keep the child index. Hits arrive no farther than the closest so
    // far, so the last child stored belongs to the final hit.
    child = ChildIndexOf(r.m_localShapeInfo);
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct AllRays : btCollisionWorld::RayResultCallback {
  btVector3 from, to;
  int mask;
  QueryTriggerInteraction triggers;
  std::vector<RaycastHit> hits;
  float length;
  AllRays(const btVector3& f, const btVector3& t, int m, QueryTriggerInteraction q, float len)
      : from(f), to(t), mask(m), triggers(q), length(len) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysicsWorld::PassesQuery(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = PhysicsWorld::Resolve(r.m_collisionObject, ChildIndexOf(r.m_localShapeInfo));
    // Returning the unchanged fraction, here and below, keeps the ray at full length, so hits
    // behind this one are still reported.
    if (!c) return m_closestHitFraction;
    RaycastHit hit;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.distance = r.m_hitFraction * length;
    // Interpolated along the original ray: from x = 0 to x = 10, fraction 0.3 gives a point at x =
    // 3 and, with length 10, a distance of 3.
    hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit.normal = glm::normalize(ToGlm(n));
    // One hit per collider: keep the nearest.
    for (auto& h : hits)
      if (h.collider == c) {
        // One collider can report several hits, for example a mesh crossed by the ray at several
        // triangles.
        if (hit.distance < h.distance) h = hit;
        return m_closestHitFraction;
      }
    hits.push_back(hit);
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  int mask;
  QueryTriggerInteraction triggers;
  int child = -1;
  ClosestSweep(const btVector3& from, const btVector3& to, int m, QueryTriggerInteraction t)
      : ClosestConvexResultCallback(from, to), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysicsWorld::PassesQuery(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // As in ClosestRay, the child must be noted here because the base class drops it.
    child = ChildIndexOf(r.m_localShapeInfo);
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  int mask;
  QueryTriggerInteraction triggers;
  const btCollisionObject* probe;
  std::vector<Collider*> found;
  Overlaps(int m, QueryTriggerInteraction t, const btCollisionObject* p) : mask(m), triggers(t), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return o != probe && PhysicsWorld::PassesQuery(o, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are near but still apart; a positive distance is such a gap,
    // while 0 counts as touching.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either side of the contact, so the other object and its child index
    // are picked together.
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = PhysicsWorld::Resolve(other, probeFirst ? index1 : index0);
    // Many contact points can belong to one collider, which is listed once.
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

}  // namespace

glm::vec3 Physics::gravity() { return W().gravity(); }
void Physics::SetGravity(const glm::vec3& g) { W().SetGravity(g); }
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { W().queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // Both cells are written because lookups read just one of them, in whichever order the layers
  // come. The mask keeps indices within 0..31, so layer 33 lands on row 1.
  W().ignoreLayers[layer1 & 31][layer2 & 31] = ignore;
  W().ignoreLayers[layer2 & 31][layer1 & 31] = ignore;
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return W().ignoreLayers[layer1 & 31][layer2 & 31]; }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  // A zero direction cannot be normalized, and a ray without length has nothing to hit.
  if (len <= 0 || maxDistance <= 0) return false;
  // Rebuilds dirty bodies but does not look for moved transforms; those are picked up by
  // SyncTransforms or the next step.
  Flush();
  glm::vec3 dir = direction / len;
  // The end point lies maxDistance away whatever the length of direction: (0, 0, 5) with
  // maxDistance 10 ends 10 units along z, and a hit at fraction 0.25 is 2.5 units away.
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ClosestRay cb(from, to, layerMask, triggers);
  W().RayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  Collider* c = PhysicsWorld::Resolve(cb.m_collisionObject, cb.child);
  if (!c) return false;
  hit.collider = c;
  hit.rigidbody = c->attachedRigidbody();
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  if (len <= 0 || maxDistance <= 0) return {};
  Flush();
  glm::vec3 dir = direction / len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  AllRays cb(from, to, layerMask, triggers, maxDistance);
  W().RayTest(from, to, cb);
  // Hits come in broadphase order, so they are sorted; the serial breaks ties to give equal
  // distances a fixed order.
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->serial() < b.collider->serial();
  });
  return cb.hits;
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  float len = glm::length(direction);
  if (len <= 0 || maxDistance <= 0 || radius <= 0) return false;
  Flush();
  glm::vec3 dir = direction / len;
  btSphereShape sphere(radius);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ClosestSweep cb(from, to, layerMask, triggers);
  // The sphere does not rotate on its way, hence the identity rotation at both ends.
  W().dynamicsWorld()->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                       btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.hasHit()) return false;
  Collider* c = PhysicsWorld::Resolve(cb.m_hitCollisionObject, cb.child);
  if (!c) return false;
  hit.collider = c;
  hit.rigidbody = c->attachedRigidbody();
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  // This is how far the sphere's centre travels, not the distance to the contact point: a sphere
  // of radius 1 sent at a wall 5 units away stops after about 4.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  if (radius <= 0) return {};
  Flush();
  btSphereShape sphere(radius);
  // The probe is a local object that is never added to the world, so other queries and the step do
  // not see it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  Overlaps cb(layerMask, triggers, &probe);
  W().dynamicsWorld()->contactTest(&probe, cb);
  // Creation order makes the result independent of how the broadphase happens to be arranged.
  std::sort(cb.found.begin(), cb.found.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
  return cb.found;
}

glm::vec3 Physics::ClosestPoint(const glm::vec3& point, const Collider& collider) { return collider.ClosestPoint(point); }

void Physics::SyncTransforms() { W().SyncTransforms(); }
// Runs the complete step, contact events included; a step of 0 or less does nothing.
void Physics::Simulate(float step) { W().Step(step); }
