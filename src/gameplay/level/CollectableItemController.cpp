/*
 * Turns the player's car touching a trigger into a collected pickup. The contact ends in the
 * virtual CollectedAction, where a subclass grants its reward and then calls BaseCollect, the
 * shared final step that runs OnCollected. A subclass that skipped BaseCollect would leave the
 * item visible and its trigger live.
 */
#include "gameplay/level/CollectableItemController.h"

#include <random>

#include "data/UserDataManager.h"
#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/CarController.h"
#include "presentation/SoundManager.h"

void CollectableItemController::Awake() {
  if (!collider) collider = GetComponent<Collider>();
}

void CollectableItemController::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  CollectedAction();
}

void CollectableItemController::CollectedAction() { BaseCollect(); }

void CollectableItemController::BaseCollect() {
  if (item) item->SetActive(false);
  if (collider) collider->SetEnabled(false);
  if (particle) particle->SetActive(true);
  OnCollected.Invoke();
}

void PickupFlash::OnEnable() {
  // Starting over here lets the same object flash again after Update has switched it off.
  age_ = 0;
  transform().SetLocalScale(glm::vec3(startScale));
}

void PickupFlash::Update() {
  age_ += Time::deltaTime();
  if (age_ >= kSeconds) {
    gameObject()->SetActive(false);
    return;
  }
  // Linear growth: with the default scales, 0.15 s in gives 0.4 + 0.8 * 0.15 / 0.3 = 0.8.
  transform().SetLocalScale(glm::vec3(startScale + (endScale - startScale) * age_ / kSeconds));
}

void ItemCollectableCoinController::CollectedAction() {
  if (auto* progress = UserDataManager::Instance()) progress->UpdateUserCoin(kCoins);
  Log::Info("[Collectable] coin pickup credited: " + std::to_string(kCoins));
  SoundManager::Play(kSound);
  BaseCollect();
}

void ItemCollectableNitroController::CollectedAction() {
  // With no active car the nitro is lost, but the pickup is still collected.
  if (CarController* car = LevelContact::ActivePlayerCar()) car->AddNitro(kNitro);
  BaseCollect();
}

void AdsItemCollectableCoinController::CollectedAction() {
  // BaseCollect may wait for the popup, so the trigger goes off now; otherwise another contact
  // could open a second offer.
  if (collider) collider->SetEnabled(false);
  bool triple = false;
  if (pickTriple) {
    triple = pickTriple();
  } else {
    static std::mt19937 rng(std::random_device{}());
    triple = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
  }
  // The callback can run long after this call, so it tests a Ref before use instead of relying on
  // a bare `this`.
  Ref<AdsItemCollectableCoinController> self(this);
  auto collect = [self] {
    if (self) self->BaseCollect();
  };
  if (openCoinsPopup)
    openCoinsPopup(triple, collect);
  else
    collect();
}
