#pragma once
// The car-jump mode's gates and landing grounds.
//
// Gates react to a trigger contact with any collider: the start gate starts the countdown, the
// end gate becomes the level's end gate and starts the flight measuring.
//
// Landing grounds act once per level (the jump manager's `isTriggered`), only in Play, on a
// trigger or collision contact with the player's car:
//   TerrainGroundController  after take-off: WaitComplete and the finish camera at the contact
//                            point; before it: WaitGameOver. The car explodes either way.
//   CityGroundController     only after take-off and with the car beyond the end gate (ahead
//                            of its forward): WaitComplete and the explosion.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class TriggerStartController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};

class TriggerEndController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};

class TerrainGroundController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  // The landing of the car whose collider is `carCollider` (may be null: the car's position).
  void Landed(const Collider* carCollider, const glm::vec3& carPosition);
};

class CityGroundController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  void Landed(const glm::vec3& carPosition);
};
