#pragma once
// Pickups. A trigger contact with the player's car collects one: the visible item hides, the
// trigger switches off (so it is collected once), the effect shows and `OnCollected` runs.
// Coins add 10 coins first (and the sound "Coin" plays); nitro adds 25 to the active car's nitro; the ad coin opens the
// double- or triple-coins offer and collects when that popup has hidden.
#include <functional>

#include "Base/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Collider;

class CollectableItemController : public Component {
 public:
  Ref<GameObject> item;       // what the player sees
  Ref<GameObject> particle;   // shown when collected
  Ref<Collider> collider;     // the pickup's trigger; this object's own when unset
  ActionList OnCollected;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  virtual void CollectedAction();

 protected:
  void BaseCollect();
};

// The short flash a collected pickup leaves where it was: it grows for a moment and is gone,
// so it never hides the car driving through it.
class PickupFlash : public Component {
 public:
  static constexpr float kSeconds = 0.3f;
  float startScale = 0.4f;
  float endScale = 1.2f;
  void OnEnable() override;
  void Update() override;

 private:
  float age_ = 0;
};

class ItemCollectableCoinController : public CollectableItemController {
 public:
  static constexpr int kCoins = 10;
  static constexpr const char* kSound = "Coin";
  void CollectedAction() override;
};

class ItemCollectableNitroController : public CollectableItemController {
 public:
  static constexpr float kNitro = 25;
  void CollectedAction() override;
};

class AdsItemCollectableCoinController : public CollectableItemController {
 public:
  // Opens the menu shell's double-coins (`triple` false) or triple-coins popup and calls
  // `onHidden` once that popup has hidden. The menu shell sets it; unset, the collect happens
  // at once.
  static inline std::function<void(bool triple, std::function<void()> onHidden)> openCoinsPopup;
  // Picks the popup; equal odds. Tests may replace it.
  static inline std::function<bool()> pickTriple;

  void CollectedAction() override;
};
