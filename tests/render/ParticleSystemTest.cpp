// The particle pools: fixed storage, the budget's share, ageing and motion, the seeded spreads,
// and that nothing is kept or simulated while the system is off (headless).
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/ParticleSystem.h"

namespace {

// Drives the particle pools through their static interface with no window. As that state outlives
// a test, SetUp switches the system on with a full budget and a fixed seed, and TearDown switches
// it off again. A test registers a kind, emits into its pool, advances time with Update and reads
// back counts, pool sizes or particles. Kinds are found by name, so each test uses its own.
class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParticleSystem::SetActive(true);
    ParticleSystem::SetBudget(1);
    ParticleSystem::Seed(7);
  }
  void TearDown() override {
    ParticleSystem::SetActive(false);
    ParticleSystem::SetBudget(1);
  }
  static ParticleSystem::KindId Kind(const char* name, int capacity, float lifetime = 1) {
    ParticleKind k;
    k.name = name;
    k.capacity = capacity;
    k.lifetime = lifetime;
    return ParticleSystem::Register(k);
  }
  // The x position carries the emission's number, so a test can tell which particles are still in
  // the pool.
  static void Emit(ParticleSystem::KindId id, int n, glm::vec3 velocity = glm::vec3(0)) {
    for (int i = 0; i < n; ++i) {
      ParticleSystem::Spawn s;
      s.position = glm::vec3(static_cast<float>(i), 0, 0);
      s.velocity = velocity;
      ParticleSystem::Emit(id, s);
    }
  }
};

TEST_F(ParticleSystemTest, APoolNeverGrowsAndAFullPoolTakesOverOldSlots) {
  auto id = Kind("test pool", 16);
  // Asking for 99 under a known name returns the existing kind, and the pool keeps its 16 slots.
  EXPECT_EQ(ParticleSystem::Register([] { ParticleKind k; k.name = "test pool"; k.capacity = 99; return k; }()), id)
      << "the same name is the same kind";
  std::size_t storage = ParticleSystem::poolSize(id);
  EXPECT_EQ(storage, 16u);
  Emit(id, 1000);
  EXPECT_EQ(ParticleSystem::count(id), 16);
  EXPECT_EQ(ParticleSystem::poolSize(id), storage);
  // The newest emissions are among the living: the last one replaced an old slot.
  bool newest = false;
  for (int i = 0; i < 16; ++i) newest |= ParticleSystem::particles(id)[i].position.x == 999.0f;
  EXPECT_TRUE(newest);
  // 200 frames at 1/60 s is about 3.3 s with a lifetime of 1 s, so slots are freed by age as well
  // as overwritten.
  for (int frame = 0; frame < 200; ++frame) {
    Emit(id, 3);
    ParticleSystem::Update(1.0f / 60);
  }
  EXPECT_EQ(ParticleSystem::poolSize(id), storage);
  ParticleSystem::Clear();
}

TEST_F(ParticleSystemTest, TheBudgetUsesAShareOfEachPool) {
  auto id = Kind("test budget", 100);
  // The cap is capacity times budget: 100 x 0.4 = 40, and 0.01 still leaves one particle. Zero
  // closes the pool.
  struct Case { float budget; int cap; } cases[] = {{1, 100}, {0.4f, 40}, {0.01f, 1}, {0, 0}};
  for (const Case& c : cases) {
    ParticleSystem::Clear();
    ParticleSystem::SetBudget(c.budget);
    EXPECT_EQ(ParticleSystem::capacity(id), c.cap) << c.budget;
    Emit(id, 500);
    EXPECT_EQ(ParticleSystem::count(id), c.cap) << c.budget;
  }
  // Lowering the budget drops what no longer fits at once.
  ParticleSystem::SetBudget(1);
  Emit(id, 100);
  // No Update runs in between, so SetBudget itself must cut 100 down to 25.
  ParticleSystem::SetBudget(0.25f);
  EXPECT_EQ(ParticleSystem::count(id), 25);
  ParticleSystem::Clear();
}

TEST_F(ParticleSystemTest, ParticlesMoveFallSlowDownAndDieAtTheEndOfTheirLife) {
  ParticleKind k;
  k.name = "test motion";
  k.capacity = 8;
  k.lifetime = 0.5f;
  k.gravity = {0, -10, 0};
  k.drag = 1;
  auto id = ParticleSystem::Register(k);
  ParticleSystem::Spawn s;
  s.velocity = {4, 0, 0};
  ParticleSystem::Emit(id, s);
  s.life = 2;  // this one lives four times as long
  ParticleSystem::Emit(id, s);
  ParticleSystem::Update(0.1f);
  const Particle& p = ParticleSystem::particles(id)[0];
  // Drag takes 1 x 0.1 of the old speed: 4 becomes 3.6. The fall reaches the full -10 x 0.1 = -1,
  // so drag is applied before gravity adds to the velocity.
  EXPECT_NEAR(p.velocity.x, 4 * 0.9f, 1e-4f);
  EXPECT_NEAR(p.velocity.y, -1.0f, 1e-4f);
  EXPECT_GT(p.position.x, 0.3f);
  EXPECT_LT(p.position.y, 0.0f);
  // Five more steps make 0.6 s, past the 0.5 s lifetime, with a margin for rounding.
  for (int i = 0; i < 5; ++i) ParticleSystem::Update(0.1f);
  EXPECT_EQ(ParticleSystem::count(id), 1) << "the short-lived one is gone at 0.5 s";
  for (int i = 0; i < 5; ++i) ParticleSystem::Update(0.1f);
  // At 1.1 s the second particle is gone too, so its life of 2 scales the kind's lifetime and is
  // not a number of seconds.
  EXPECT_EQ(ParticleSystem::count(id), 0);
  ParticleSystem::Update(0);  // a paused frame changes nothing
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameSpreads) {
  auto run = [] {
    ParticleSystem::Seed(1234);
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(ParticleSystem::Random(-2, 3));
      glm::vec3 v = ParticleSystem::RandomInSphere(2);
      // Packs three coordinates into one number. Each turn therefore adds two values, the plain
      // random one first.
      values.push_back(v.x + v.y * 10 + v.z * 100);
      EXPECT_LE(glm::length(v), 2.0001f);
    }
    return values;
  };
  std::vector<float> a = run(), b = run();
  EXPECT_EQ(a, b);
  ParticleSystem::Seed(99);
  EXPECT_NE(ParticleSystem::Random01(), a[0]);
  // Steps by two to visit just the Random(-2, 3) results. The upper bound is exclusive.
  for (std::size_t i = 0; i < a.size(); i += 2) {
    EXPECT_GE(a[i], -2.0f);
    EXPECT_LT(a[i], 3.0f);
  }
}

TEST_F(ParticleSystemTest, OffItKeepsNothingAndEmitsNothing) {
  // SetUp has switched the system on, so it must go off before Register to show that registering
  // alone reserves nothing.
  ParticleSystem::SetActive(false);
  ParticleKind k;
  k.name = "test headless";
  k.capacity = 5000;
  auto id = ParticleSystem::Register(k);
  EXPECT_EQ(ParticleSystem::poolSize(id), 0u) << "no storage before a window turns effects on";
  Emit(id, 10);
  ParticleSystem::Update(0.1f);
  EXPECT_EQ(ParticleSystem::count(id), 0);
  ParticleSystem::SetActive(true);
  // Switching on gives storage to kinds registered earlier, without registering them again.
  EXPECT_EQ(ParticleSystem::poolSize(id), 5000u);
  Emit(id, 10);
  EXPECT_EQ(ParticleSystem::count(id), 10);
  ParticleSystem::SetActive(false);
  EXPECT_EQ(ParticleSystem::count(id), 0) << "turning off drops the live particles";
}

}  // namespace
