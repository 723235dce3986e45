/*
 * Records the poses of a whole hierarchy at Awake, and a countdown in Update puts them back after
 * an activation. Poses and objects are matched by index alone, so Walk must visit the hierarchy in
 * the same order both times.
 */
#include "gameplay/level/RespawnableItemController.h"

#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace {
void Walk(GameObject* go, std::vector<GameObject*>& out) {
  // Parents come before their children. Restore relies on this: moving a parent carries its
  // children along, and their own world poses are set afterwards.
  out.push_back(go);
  for (Transform* child : go->transform().children()) Walk(child->gameObject(), out);
}
}  // namespace

std::vector<GameObject*> RespawnableItemController::Items() const {
  std::vector<GameObject*> out;
  Walk(gameObject(), out);
  return out;
}

void RespawnableItemController::Awake() {
  itemsOriginalPosition.clear();
  itemsOriginalRotation.clear();
  for (GameObject* go : Items()) {
    itemsOriginalPosition.push_back(go->transform().position());
    itemsOriginalRotation.push_back(go->transform().rotation());
  }
}

void RespawnableItemController::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  OnActivatedEvent();
}

void RespawnableItemController::OnActivatedEvent() {
  // Setting the full time again on each contact means the wait counts from the last touch.
  timeRespawn = kRespawnSeconds;
  isActivated = true;
}

void RespawnableItemController::Update() {
  if (!isActivated) return;
  timeRespawn -= Time::deltaTime();
  if (timeRespawn > 0) return;
  isActivated = false;
  Restore();
  timeRespawn = kRespawnSeconds;
  OnRespawn.Invoke();
}

void RespawnableItemController::Restore() {
  std::vector<GameObject*> items = Items();
  // Both bounds are checked because the hierarchy can have grown or shrunk since Awake.
  for (std::size_t i = 0; i < items.size() && i < itemsOriginalPosition.size(); ++i) {
    items[i]->transform().SetPositionAndRotation(itemsOriginalPosition[i], itemsOriginalRotation[i]);
    // A knocked piece would otherwise keep flying from its restored place.
    if (auto* body = items[i]->GetComponent<Rigidbody>(); body && !body->isKinematic()) {
      body->SetVelocity(glm::vec3(0));
      body->SetAngularVelocity(glm::vec3(0));
    }
  }
  for (auto& view : viewObjects)
    if (view) view->SetActive(true);
}
