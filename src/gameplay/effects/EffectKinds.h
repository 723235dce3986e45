#pragma once
// The particle kinds of the game's effects, registered with the particle system on first use.
// Pool sizes are for the full effect budget; the quality's budget uses a share of each.
#include "platform/render/ParticleSystem.h"

struct EffectKinds {
  ParticleSystem::KindId nitroFlame, exhaust, tyreSmoke, skidMark, dust, spark, confetti, glow;

  static const EffectKinds& Get();
};
