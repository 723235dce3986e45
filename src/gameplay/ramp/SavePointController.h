#pragma once
// A save point of a ramp level: a box trigger the player's car drives through. The level
// manager numbers save points in child order (0 is the start line) and respawns the car at
// the last one passed. Each counts once: its collider goes off when entered.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Collider;
class GameObject;

class SavePointController : public Component {
 public:
  int savePointIndex = 0;
  Ref<Collider> collider;     // the trigger on this object (found at creation)
  Ref<GameObject> cube;       // optional marker, hidden once passed

  void Awake() override;
  // A car tagged "Player": the level manager's SavePointEnter, then the marker goes.
  void OnTriggerEnter(Collider& other) override;
  // The same as a contact, for callers without physics (scripts, tests).
  void Enter();
  std::string_view TypeName() const override { return "SavePointController"; }
};
