#pragma once
// Props that only become physical when the car comes near. The prop (by default the trigger's
// parent) rests as a kinematic body with its collider off; the player's car entering this
// trigger switches the prop's collider on and makes it dynamic, leaving switches it back unless
// the prop has been hit. The first hit reveals `interactiveGameOjects` and, when
// `isImpactedDestroyThis`, removes this trigger so the prop stays physical.
//
// `Author()` applies the authoring rule to a trigger and its prop (level builders call it).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Collider;
class Rigidbody;

class TriggerActiveRigid : public Component {
 public:
  Ref<GameObject> target;               // the prop
  Ref<Rigidbody> body;                  // created on demand
  float mass = 75;
  Ref<Collider> activeCollider;         // this object's trigger
  bool isImpacted = false;
  bool isImpactedDestroyThis = true;
  Ref<Collider> interactiveCollider;    // the prop's own collider
  std::vector<Ref<GameObject>> interactiveGameOjects;

  // Sets up trigger and prop as the level expects them (see the file comment).
  static TriggerActiveRigid* Author(GameObject* trigger, GameObject* prop = nullptr);

  void ActiveRigid(bool active);
  void Reset();
  // A hit on this object, or on the prop (forwarded by its TriggerActiveRigidDeActive).
  void Impacted(const Collision& collision);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
};

// On the prop: forwards the prop's collisions to its controlling trigger.
class TriggerActiveRigidDeActive : public Component {
 public:
  Ref<TriggerActiveRigid> triggerActiveRigid;  // found among the children when unset

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
};

class GroupActiveRigid : public Component {
 public:
  std::vector<Ref<TriggerActiveRigid>> _activeRigiControllers;

  void Awake() override;
  void ActiveRigids();
  void ResetRigids();
};
