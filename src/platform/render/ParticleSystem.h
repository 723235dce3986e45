#pragma once
// Billboard particles for effects (smoke, flames, sparks, dust, confetti, skid marks), kept in
// fixed pools: one pool per kind, sized when the kind is registered, never grown, so that no
// frame allocates. Each kind is drawn with one call. The pools are plain CPU data; the renderer
// draws them after the blended meshes.
//
// Effects are for the eye only: until the window turns the system on (SetActive), Emit and
// Update do nothing, so a headless run pays for no particles at all. Random spreads come from
// the system's own seeded generator, so a run with the same seed and steps is the same.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct ParticleKind {
  std::string name;
  int capacity = 256;                   // particles alive at once at the full effect budget
  float lifetime = 1;                   // seconds
  glm::vec4 startColor{1};              // straight alpha
  glm::vec4 endColor{1, 1, 1, 0};
  float startSize = 0.3f;               // metres across
  float endSize = 1;
  glm::vec3 gravity{0};                 // m/s^2
  float drag = 0;                       // share of the speed lost per second
  bool additive = false;                // light added to the picture (fire, sparks); else blended over
  bool soft = true;                     // a round soft blob; false: a hard-edged square (confetti)
  bool stretch = false;                 // drawn long along its motion (sparks)
  bool flat = false;                    // lies flat, facing up, turned by its angle (skid marks)
};

struct Particle {
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  glm::vec4 tint{1};  // times the kind's colours
  float age = 0;
  float life = 1;
  float size = 1;     // times the kind's sizes
  float angle = 0;    // radians about the up axis (flat kinds)
};

class ParticleSystem {
 public:
  using KindId = int;

  // The kind with this name (registered once; later calls return the same id).
  static KindId Register(const ParticleKind& kind);
  static int kindCount();
  static const ParticleKind& kind(KindId id);

  // On: every pool gets its storage (once); off: the particles and the storage go.
  static void SetActive(bool on);
  static bool active() { return active_; }
  // The share (0..1) of each pool that may be in use: the quality's effect count.
  static void SetBudget(float share);
  static float budget() { return budget_; }
  static int capacity(KindId id);  // the usable part of the pool under the budget

  struct Spawn {
    glm::vec3 position{0};
    glm::vec3 velocity{0};
    glm::vec4 tint{1};
    float size = 1;
    float life = 1;  // times the kind's lifetime
    float angle = 0;
  };
  // One new particle; when the pool is full it takes the place of an old one.
  static void Emit(KindId id, const Spawn& spawn);
  // Ages and moves every particle by `dt` seconds, dropping the finished ones.
  static void Update(float dt);
  static void Clear();

  static int count(KindId id);
  static const Particle* particles(KindId id);
  // The particles the pool has room for: its capacity while the system is on, else 0.
  static std::size_t poolSize(KindId id);

  // The generator for spreads: seeded, the same sequence for the same seed.
  static void Seed(std::uint32_t seed);
  static float Random01();
  static float Random(float lo, float hi) { return lo + (hi - lo) * Random01(); }
  static glm::vec3 RandomInSphere(float radius);

 private:
  struct Pool {
    ParticleKind kind;
    std::vector<Particle> items;  // reserved to capacity; only [0, count) are alive
    int count = 0;
    int replace = 0;              // next slot taken over when full
  };
  static Pool* PoolOf(KindId id);
  static inline std::vector<Pool> pools_;
  static inline bool active_ = false;
  static inline float budget_ = 1;
  static inline std::uint32_t random_ = 0x12345678u;
};
