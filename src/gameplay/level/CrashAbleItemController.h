#pragma once
// A prop the car smashes through: the first trigger contact with the player's car switches its
// trigger off and runs `CrashAction` (scene data may also bind it). The car sounds a crash as
// hard as `kCrashShare` of its speed into the prop.
#include "Base/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Collider;

class CrashAbleItemController : public Component {
 public:
  static constexpr float kCrashShare = 0.6f;
  Ref<Collider> collider;  // this object's own when unset
  ActionList OnCrash;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void CrashAction();
};
