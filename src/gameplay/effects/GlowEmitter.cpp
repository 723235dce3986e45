/*
 * Turns a rate per second into whole particles each frame and scatters them through a box that
 * follows the object's transform.
 */
#include "gameplay/effects/GlowEmitter.h"

#include <algorithm>

#include "gameplay/effects/EffectKinds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

GlowEmitter* GlowEmitter::Attach(GameObject* go, glm::vec3 size, glm::vec3 color) {
  auto* glow = go->AddComponent<GlowEmitter>();
  // `size` is the full extent and `area` the half: 4 by 6 becomes 2 by 3. The height given is
  // ignored.
  glow->area = {size.x * 0.5f, 0.15f, size.z * 0.5f};
  glow->color = color;
  // About one particle a second per square metre, so big and small pads look as dense.
  glow->rate = std::clamp(size.x * size.z, 4.0f, 40.0f);
  return glow;
}

void GlowEmitter::LateUpdate() {
  if (!ParticleSystem::active()) return;
  // The fraction is carried over: 15 a second at full budget over 1/60 s adds 0.25, so one
  // particle leaves every fourth frame.
  owed_ += rate * ParticleSystem::budget() * Time::deltaTime();
  const EffectKinds& kinds = EffectKinds::Get();
  const Transform& t = transform();
  for (; owed_ >= 1; owed_ -= 1) {
    glm::vec3 local(ParticleSystem::Random(-1, 1) * area.x, ParticleSystem::Random(0, 1) * area.y,
                    ParticleSystem::Random(-1, 1) * area.z);
    ParticleSystem::Spawn s;
    s.position = t.TransformPoint(local);
    s.velocity = {0, rise * ParticleSystem::Random(0.6f, 1.2f), 0};
    s.tint = glm::vec4(color, 1);
    s.size = size * ParticleSystem::Random(0.7f, 1.3f);
    ParticleSystem::Emit(kinds.glow, s);
  }
}
