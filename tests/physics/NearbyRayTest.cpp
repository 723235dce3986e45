// Rays tested against the objects gathered around them (as a car's wheels are) see exactly what
// the world's ray test sees: the same objects offered in the same order and the same hits, down
// to the last bit, on every shipped level.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gameplay/level/LevelRunSupport.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

// Writes down every object the ray test offers and every hit it reports, and keeps the
// closest hit like the game's own queries.
struct RecordingRay : btCollisionWorld::ClosestRayResultCallback {
  std::vector<const btCollisionObject*> offered;
  struct Hit {
    const btCollisionObject* object;
    int part, triangle;
    btScalar fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;

  RecordingRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const_cast<RecordingRay*>(this)->offered.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -2;
    int triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -2;
    hits.push_back({r.m_collisionObject, part, triangle, r.m_hitFraction, r.m_hitNormalLocal});
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, sizeof(btScalar) * 3) == 0; }

void ExpectSame(const RecordingRay& world, const RecordingRay& near, const std::string& what) {
  ASSERT_EQ(world.offered, near.offered) << what;
  ASSERT_EQ(world.hits.size(), near.hits.size()) << what;
  for (std::size_t i = 0; i < world.hits.size(); ++i) {
    const auto &a = world.hits[i], &b = near.hits[i];
    EXPECT_EQ(a.object, b.object) << what;
    EXPECT_EQ(a.part, b.part) << what;
    EXPECT_EQ(a.triangle, b.triangle) << what;
    EXPECT_EQ(std::memcmp(&a.fraction, &b.fraction, sizeof(btScalar)), 0) << what;
    EXPECT_TRUE(SameBits(a.normal, b.normal)) << what;
  }
  ASSERT_EQ(world.hasHit(), near.hasHit()) << what;
  if (!world.hasHit()) return;
  EXPECT_EQ(world.m_collisionObject, near.m_collisionObject) << what;
  EXPECT_TRUE(SameBits(world.m_hitPointWorld, near.m_hitPointWorld)) << what;
  EXPECT_TRUE(SameBits(world.m_hitNormalWorld, near.m_hitNormalWorld)) << what;
}

class NearbyRayTest : public LevelRunTest {
 protected:
  // Casts the ray both ways: through the whole world, and among what lies in `box` around it.
  static void Compare(const btVector3& from, const btVector3& to, const btVector3& boxMin, const btVector3& boxMax,
                      const std::string& what) {
    PhysicsWorld& physics = PhysicsWorld::Get();
    RecordingRay world(from, to), near(from, to);
    physics.RayTest(from, to, world);
    PhysicsWorld::Nearby nearby;
    physics.GatherNear(boxMin, boxMax, nearby);
    ASSERT_TRUE(physics.RayTestNear(nearby, from, to, near)) << what;
    ExpectSame(world, near, what);
  }
};

TEST_F(NearbyRayTest, EveryShippedLevelAnswersRaysAmongNearbyObjectsAsTheWholeWorldDoes) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> unit(0, 1);
  int levels = 0, hitRays = 0;
  for (int season = 0; season < 2; ++season) {
    for (int level = 0; level < 12; ++level) {
      std::string name = "SS" + std::to_string(season) + "_LV" + std::to_string(level);
      if (!SceneManager::IsInBuildList(name)) continue;
      EnterLevel(season, level);
      StartBot();
      Frames(240);  // the cars settle and the bot drives off: moving and resting bodies alike
      ++levels;
      btCollisionWorld* world = PhysicsWorld::Get().dynamicsWorld();
      const auto& objects = world->getCollisionObjectArray();
      ASSERT_GT(objects.size(), 0) << name;
      for (int i = 0; i < objects.size(); ++i) {
        btVector3 lo, hi;
        objects[i]->getCollisionShape()->getAabb(objects[i]->getWorldTransform(), lo, hi);
        const btVector3 size = hi - lo;
        for (int k = 0; k < 12; ++k) {
          // Starts inside, on the faces and around the object; wheel-like rays straight down
          // (two direction components exactly zero), grazing rays along the top face, and
          // rays in any direction.
          btVector3 from(lo.x() + size.x() * unit(rng), lo.y() + size.y() * (1.5f * unit(rng) - 0.25f),
                         lo.z() + size.z() * unit(rng));
          btVector3 dir;
          switch (k % 4) {
            case 0: dir = btVector3(0, -1, 0); break;
            case 1: from.setY(hi.y()); dir = btVector3(unit(rng) - 0.5f, 0, unit(rng) - 0.5f); break;
            case 2: from.setX(k % 8 < 4 ? lo.x() : hi.x()); dir = btVector3(0, -1, 0); break;
            default: dir = btVector3(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f); break;
          }
          if (dir.length2() < 1e-6f) dir = btVector3(0, -1, 0);
          btVector3 to = from + dir.normalized() * (0.2f + 3.0f * unit(rng));
          btVector3 boxMin = from, boxMax = from;
          boxMin.setMin(to);
          boxMax.setMax(to);
          // A box just around the ray, and a larger one shared with other rays.
          const btVector3 tight(0.01f, 0.01f, 0.01f), wide(2, 2, 2);
          std::string what = name + " object " + std::to_string(i) + " ray " + std::to_string(k);
          Compare(from, to, boxMin - tight, boxMax + tight, what + " (tight box)");
          Compare(from, to, boxMin - wide, boxMax + wide, what + " (wide box)");
          if (HasFatalFailure()) return;
          RecordingRay probe(from, to);
          PhysicsWorld::Get().RayTest(from, to, probe);
          hitRays += probe.hasHit() ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GE(levels, 18);
  EXPECT_GT(hitRays, 1000);  // the rays meet the level, not only empty air
}

TEST_F(NearbyRayTest, ARayLeavingTheGatheredBoxIsRefusedUntested) {
  EnterLevel(0, 0);
  Frames(5);
  PhysicsWorld& physics = PhysicsWorld::Get();
  PhysicsWorld::Nearby nearby;
  physics.GatherNear(btVector3(-1, -1, -1), btVector3(1, 1, 1), nearby);
  RecordingRay ray(btVector3(0, 0, 0), btVector3(0, -5, 0));
  EXPECT_FALSE(physics.RayTestNear(nearby, btVector3(0, 0, 0), btVector3(0, -5, 0), ray));
  EXPECT_TRUE(ray.offered.empty());
  EXPECT_FALSE(ray.hasHit());
}

}  // namespace
