#pragma once
// An effect trigger: the player's car entering it shows every object of `vfxs`.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class ParticleTrigger : public Component {
 public:
  std::vector<Ref<GameObject>> vfxs;
  void OnTriggerEnter(Collider& other) override;
};
