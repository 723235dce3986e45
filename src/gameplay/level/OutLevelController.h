#pragma once
// A fall-out zone: the player's car touching it (trigger or collision) during Play, while no
// respawn is pending, has left the level; the mode manager answers with a respawn or the
// revive offer.
#include "platform/core/Component.h"

class OutLevelController : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  // The zone's reaction, for the contact handlers and for callers without physics.
  static void CarOut();
  std::string_view TypeName() const override { return "OutLevelController"; }
};
