#pragma once
// A fall-out zone: the player's car touching it (trigger or collision) during Play, while no
// respawn is pending, has left the level; the mode manager answers with a respawn or the
// revive offer.
//
// A car nobody drives (left by its driver, pushed off) that falls in goes back to where the
// level put it out, at no cost, so the player is never left without a car.
#include "platform/core/Component.h"

class CarController;

class OutLevelController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  // The zone's reaction, for the contact handlers and for callers without physics.
  static void CarOut();
  // Puts an empty car back at its start pose; false when it has none.
  static bool PutBack(CarController* car);
  std::string_view TypeName() const override { return "OutLevelController"; }
};
