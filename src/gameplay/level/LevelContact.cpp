/*
 * Decides whether a contact belongs to the player's car and finds the car that is being driven.
 * Both IsPlayer checks on colliders rest on PlayerObject, so they agree on what counts.
 */
#include "gameplay/level/LevelContact.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"

GameObject* LevelContact::PlayerObject(const Collider& other) {
  GameObject* own = other.gameObject();
  if (own && own->CompareTag(PLAYER_TAG)) return own;
  // A child collider is untagged itself, so the object of the body it is attached to is tried
  // next.
  if (Rigidbody* body = other.attachedRigidbody(); body && body->gameObject()->CompareTag(PLAYER_TAG))
    return body->gameObject();
  return nullptr;
}

bool LevelContact::IsPlayer(const Collider& other) { return PlayerObject(other) != nullptr; }

bool LevelContact::IsPlayer(const Collision& collision) {
  // When a collider is present it alone decides; the collision's object is only a fallback.
  if (collision.collider) return IsPlayer(*collision.collider);
  return collision.gameObject && collision.gameObject->CompareTag(PLAYER_TAG);
}

CarController* LevelContact::ActivePlayerCar() {
  for (GameObject* go : GameObject::FindGameObjectsWithTag(PLAYER_TAG))
    if (auto* car = go->GetComponent<CarController>(); car && car->isActiveAndEnabled()) return car;
  return nullptr;
}
