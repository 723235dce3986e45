#pragma once
// Scene queries and world settings of the physics layer (Bullet underneath).
//
// The world steps once per fixed step (0.02 s of scaled time, so a time scale of 0 freezes it),
// right after the FixedUpdate pass:
//   1. bodies and colliders catch up with their transforms: kinematic bodies move to theirs,
//      dynamic bodies whose transform was set by code are teleported, static colliders follow;
//   2. Bullet integrates one step;
//   3. dynamic bodies write their pose to their transforms;
//   4. trigger and collision enter/stay/exit go to every enabled component of both objects
//      (and of the attached body's object), in a fixed order, with the other side's collider.
// A collider that leaves the world (disabled, deactivated, destroyed) drops its contacts
// without exit events: one-shot triggers switch themselves off that way, and an exit at that
// moment would run their leave logic.
//
// Layers: a game object's layer (0..31) picks its row in the collision matrix and is tested by
// the layer masks of queries.
#include <vector>

#include <glm/glm.hpp>

class Collider;
class Rigidbody;
class Transform;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  glm::vec3 point{0};
  glm::vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
  Transform* transform() const;     // the collider's transform
};

class Physics {
 public:
  static constexpr int kDefaultRaycastLayers = ~0;
  static constexpr int kIgnoreRaycastLayer = 2;  // objects on it are skipped by default masks
  static constexpr int kAllLayers = ~0;

  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
  // Whether queries report trigger colliders when they pass UseGlobal.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // Collision matrix between layers (all pairs collide unless ignored).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // The closest hit along a ray within `maxDistance`; `direction` need not be unit length.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = 1e6f,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = 1e6f, int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = 1e6f, int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere of `radius` swept from `origin` along `direction`.
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance = 1e6f, int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere.
  static std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius,
                                              int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The point on `collider` nearest to `point` (the point itself when inside).
  static glm::vec3 ClosestPoint(const glm::vec3& point, const Collider& collider);

  // Moves every body and collider to its transform now, instead of at the next step.
  static void SyncTransforms();
  // Steps the world by `step` seconds at once (tools; the engine steps it on its own).
  static void Simulate(float step);
};
