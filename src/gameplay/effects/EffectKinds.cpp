/*
 * Describes the look and motion of eight kinds of particle and hands each to the particle system,
 * keeping the ids that come back. Effects reach those ids through Get(), and its first call does
 * the registering. Kind() takes the values that all of them state; gravity, drag and the drawing
 * flags are set afterwards where a kind needs them, before the kind is handed over.
 */
#include "gameplay/effects/EffectKinds.h"

namespace {

ParticleKind Kind(const char* name, int capacity, float lifetime, glm::vec4 from, glm::vec4 to, float startSize,
                  float endSize) {
  ParticleKind k;
  k.name = name;
  k.capacity = capacity;
  k.lifetime = lifetime;
  k.startColor = from;
  k.endColor = to;
  k.startSize = startSize;
  k.endSize = endSize;
  return k;
}

EffectKinds Register() {
  EffectKinds e{};
  ParticleKind flame = Kind("nitro flame", 240, 0.25f, {0.5f, 0.7f, 1.0f, 1}, {1.0f, 0.45f, 0.12f, 0}, 0.7f, 0.3f);
  flame.additive = true;
  e.nitroFlame = ParticleSystem::Register(flame);

  ParticleKind exhaust = Kind("exhaust", 160, 0.9f, {0.45f, 0.45f, 0.48f, 0.35f}, {0.6f, 0.6f, 0.62f, 0}, 0.2f, 0.9f);
  // The pull is upwards here, against the negative y of the sparks, so the gas drifts up while
  // drag slows it.
  exhaust.gravity = {0, 0.6f, 0};
  exhaust.drag = 1.5f;
  e.exhaust = ParticleSystem::Register(exhaust);

  ParticleKind smoke = Kind("tyre smoke", 320, 1.6f, {0.92f, 0.92f, 0.94f, 0.55f}, {0.85f, 0.85f, 0.88f, 0}, 0.5f, 2.6f);
  smoke.gravity = {0, 0.5f, 0};
  smoke.drag = 1.2f;
  e.tyreSmoke = ParticleSystem::Register(smoke);

  // Both sizes are equal and the two colours differ only in alpha, so a mark keeps its width and
  // simply fades.
  ParticleKind skid = Kind("skid mark", 900, 9.0f, {0.06f, 0.06f, 0.06f, 0.7f}, {0.06f, 0.06f, 0.06f, 0}, 0.32f, 0.32f);
  skid.flat = true;
  skid.soft = false;
  e.skidMark = ParticleSystem::Register(skid);

  ParticleKind dust = Kind("dust", 220, 1.4f, {0.7f, 0.62f, 0.5f, 0.8f}, {0.74f, 0.68f, 0.58f, 0}, 1.0f, 3.6f);
  dust.gravity = {0, -1.0f, 0};
  dust.drag = 2.2f;
  e.dust = ParticleSystem::Register(dust);

  ParticleKind spark = Kind("spark", 200, 0.5f, {1.0f, 0.9f, 0.5f, 1}, {1.0f, 0.35f, 0.05f, 0}, 0.12f, 0.06f);
  spark.additive = true;
  spark.stretch = true;
  spark.gravity = {0, -9.8f, 0};
  spark.drag = 0.6f;
  e.spark = ParticleSystem::Register(spark);

  ParticleKind confetti = Kind("confetti", 400, 3.5f, {1, 1, 1, 1}, {1, 1, 1, 0.6f}, 0.16f, 0.16f);
  confetti.soft = false;
  confetti.gravity = {0, -3.0f, 0};
  confetti.drag = 1.4f;
  e.confetti = ParticleSystem::Register(confetti);

  ParticleKind glow = Kind("glow", 240, 1.1f, {1, 1, 1, 0.0f}, {1, 1, 1, 0}, 0.5f, 0.9f);
  glow.additive = true;
  // Replaces the zero start alpha given above, which equals the end alpha and would leave nothing
  // to fade from.
  glow.startColor = {1, 1, 1, 0.7f};
  e.glow = ParticleSystem::Register(glow);
  return e;
}

}  // namespace

const EffectKinds& EffectKinds::Get() {
  // A local static is initialised once, on the first call, so no kind is registered twice.
  static const EffectKinds kinds = Register();
  return kinds;
}
