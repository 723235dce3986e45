#pragma once
// What every level trigger asks of a contact: is the other side the player's car? The tag
// "Player" sits on the car's root; its colliders may sit on child objects that ride on the
// car's body, so the body's object counts too.
#include "platform/core/Contacts.h"

class CarController;
class Collider;
class GameObject;

namespace LevelContact {
inline constexpr const char* PLAYER_TAG = "Player";

bool IsPlayer(const Collider& other);
bool IsPlayer(const Collision& collision);
// The object tagged "Player" that the contact belongs to, or null.
GameObject* PlayerObject(const Collider& other);
// The active player car: the active object tagged "Player" with a vehicle component, or null.
CarController* ActivePlayerCar();
}  // namespace LevelContact
