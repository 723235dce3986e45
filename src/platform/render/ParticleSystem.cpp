/*
 * Keeps particles in one array per registered kind, with the live ones packed at the front.
 * Register creates the pools, SetActive gives or takes their storage, Emit fills a slot, and
 * Update ages, moves and removes. Lookups by id go through PoolOf, so an unknown id yields null,
 * zero or a default kind.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

// The pointer goes stale when Register grows pools_.
ParticleSystem::Pool* ParticleSystem::PoolOf(KindId id) {
  return id >= 0 && id < static_cast<int>(pools_.size()) ? &pools_[static_cast<std::size_t>(id)] : nullptr;
}

ParticleSystem::KindId ParticleSystem::Register(const ParticleKind& kind) {
  // The first registration of a name wins; different settings passed later are ignored.
  for (std::size_t i = 0; i < pools_.size(); ++i)
    if (pools_[i].kind.name == kind.name) return static_cast<KindId>(i);
  Pool pool;
  pool.kind = kind;
  pool.kind.capacity = std::max(kind.capacity, 1);
  pool.kind.lifetime = std::max(kind.lifetime, 1e-3f);
  // Headless runs never show particles: their pools get storage when the window turns them on.
  if (active_) pool.items.resize(static_cast<std::size_t>(pool.kind.capacity));
  pools_.push_back(std::move(pool));
  return static_cast<KindId>(pools_.size() - 1);
}

int ParticleSystem::kindCount() { return static_cast<int>(pools_.size()); }

const ParticleKind& ParticleSystem::kind(KindId id) {
  static const ParticleKind none;
  const Pool* p = PoolOf(id);
  return p ? p->kind : none;
}

void ParticleSystem::SetActive(bool on) {
  active_ = on;
  Clear();
  // Storage only while a window shows the particles; it is made once when turned on.
  for (Pool& p : pools_) {
    if (!on)
      std::vector<Particle>().swap(p.items);
    else if (p.items.size() < static_cast<std::size_t>(p.kind.capacity))
      p.items.resize(static_cast<std::size_t>(p.kind.capacity));
  }
}

void ParticleSystem::SetBudget(float share) {
  budget_ = std::clamp(share, 0.0f, 1.0f);
  for (std::size_t i = 0; i < pools_.size(); ++i) {
    Pool& p = pools_[i];
    // With 256 slots and 200 alive, a share of 0.5 leaves 128 and drops the 72 at the end of the
    // array.
    p.count = std::min(p.count, capacity(static_cast<KindId>(i)));
    p.replace = 0;
  }
}

int ParticleSystem::capacity(KindId id) {
  const Pool* p = PoolOf(id);
  if (!p || budget_ <= 0) return 0;
  // Rounds down, but a share above 0 leaves at least one slot.
  return std::max(1, static_cast<int>(static_cast<float>(p->kind.capacity) * budget_));
}

void ParticleSystem::Emit(KindId id, const Spawn& s) {
  Pool* p = PoolOf(id);
  if (!active_ || !p) return;
  int cap = capacity(id);
  if (cap <= 0) return;
  int slot = p->count;
  if (slot >= cap) {
    // In a full pool the slot to overwrite moves round: with a cap of 3 it goes 0, 1, 2, 0.
    slot = p->replace;
    p->replace = (p->replace + 1) % cap;
  } else {
    ++p->count;
  }
  Particle& q = p->items[static_cast<std::size_t>(slot)];
  q.position = s.position;
  q.velocity = s.velocity;
  q.tint = s.tint;
  q.size = s.size;
  q.age = 0;
  q.life = std::max(p->kind.lifetime * s.life, 1e-3f);
  q.angle = s.angle;
}

void ParticleSystem::Update(float dt) {
  if (!active_ || dt <= 0) return;
  for (Pool& p : pools_) {
    // Clamped so that a long step cannot reverse the motion: with dt 0.1, a drag of 2 keeps 0.8 of
    // the velocity and a drag of 20 keeps none.
    float keep = std::max(0.0f, 1.0f - p.kind.drag * dt);
    glm::vec3 gravity = p.kind.gravity * dt;
    for (int i = 0; i < p.count;) {
      Particle& q = p.items[static_cast<std::size_t>(i)];
      q.age += dt;
      if (q.age >= q.life) {
        // The last alive one fills the gap; order does not matter to the look.
        q = p.items[static_cast<std::size_t>(--p.count)];
        // i stays put, because the particle moved into this slot has not been aged in this step.
        continue;
      }
      q.velocity = q.velocity * keep + gravity;
      q.position += q.velocity * dt;
      ++i;
    }
    if (p.replace >= std::max(p.count, 1)) p.replace = 0;
  }
}

void ParticleSystem::Clear() {
  for (Pool& p : pools_) p.count = p.replace = 0;
}

int ParticleSystem::count(KindId id) {
  const Pool* p = PoolOf(id);
  return p ? p->count : 0;
}

const Particle* ParticleSystem::particles(KindId id) {
  const Pool* p = PoolOf(id);
  return p ? p->items.data() : nullptr;
}

std::size_t ParticleSystem::poolSize(KindId id) {
  const Pool* p = PoolOf(id);
  return p ? p->items.capacity() : 0;
}

// Xorshift never leaves a state of 0, so a zero seed is replaced.
void ParticleSystem::Seed(std::uint32_t seed) { random_ = seed ? seed : 0x12345678u; }

float ParticleSystem::Random01() {
  // xorshift32: small, fast and the same everywhere.
  std::uint32_t x = random_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  random_ = x;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

glm::vec3 ParticleSystem::RandomInSphere(float radius) {
  for (int tries = 0; tries < 8; ++tries) {
    glm::vec3 v(Random(-1, 1), Random(-1, 1), Random(-1, 1));
    // About 52% of the cube lies inside the sphere, so all eight tries miss roughly once in 380
    // calls, and the centre is returned.
    if (glm::dot(v, v) <= 1) return v * radius;
  }
  return glm::vec3(0);
}
