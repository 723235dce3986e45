/*
 * Switches a prop between a resting state and a simulated one. Author wires trigger, prop and
 * forwarder together; from then on ActiveRigid is the single switch, driven by the trigger
 * callbacks, by Reset or by a GroupActiveRigid. Hits on the prop arrive through
 * TriggerActiveRigidDeActive and end in Impacted, whose isImpacted flag also blocks the switch
 * back on exit.
 */
#include "gameplay/level/TriggerActiveRigid.h"

#include <exception>

#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"

TriggerActiveRigid* TriggerActiveRigid::Author(GameObject* trigger, GameObject* prop) {
  auto* controller = trigger->GetOrAddComponent<TriggerActiveRigid>();
  if (!prop && trigger->transform().parent()) prop = trigger->transform().parent()->gameObject();
  if (Collider* own = trigger->GetComponent<Collider>()) {
    own->SetIsTrigger(true);
    own->SetEnabled(true);
    controller->activeCollider = own;
  }
  if (!prop) return controller;
  controller->target = prop;
  prop->GetOrAddComponent<TriggerActiveRigidDeActive>()->triggerActiveRigid = controller;
  // The body's own mass is taken over because ActiveRigid writes `mass` back on every switch;
  // without this the prop would fall to the default 75.
  if (auto* existing = prop->GetComponent<Rigidbody>()) {
    existing->SetIsKinematic(true);
    existing->SetDetectCollisions(false);
    controller->mass = existing->mass();
    controller->body = existing;
    Log::Warning("Please remove Rigidbody in " + prop->name() + " to improve Performance");
  }
  if (Collider* propCollider = prop->GetComponent<Collider>()) {
    propCollider->SetIsTrigger(false);
    if (auto* mesh = dynamic_cast<MeshCollider*>(propCollider)) mesh->SetConvex(true);
    propCollider->SetEnabled(false);
    controller->interactiveCollider = propCollider;
  }
  // Hides just what is in the list at this moment, so fill the list before calling Author; objects
  // added later keep their state.
  for (auto& revealed : controller->interactiveGameOjects)
    if (revealed) revealed->SetActive(false);
  return controller;
}

void TriggerActiveRigid::Awake() {
  if (!activeCollider) activeCollider = GetComponent<Collider>();
}

// The two colliders are kept opposite: with active true the trigger's goes off and the prop's
// comes on. Without a target the call ends there and no body is touched.
void TriggerActiveRigid::ActiveRigid(bool active) {
  if (activeCollider) activeCollider->SetEnabled(!active);
  if (interactiveCollider) interactiveCollider->SetEnabled(active);
  if (!target) return;
  if (!body) {
    body = target->GetComponent<Rigidbody>();
    if (!body) body = target->AddComponent<Rigidbody>();
  }
  body->SetIsKinematic(!active);
  body->SetDetectCollisions(active);
  body->SetMass(mass);
}

void TriggerActiveRigid::Reset() {
  isImpacted = false;
  ActiveRigid(false);
  // With the reference cleared, the next ActiveRigid call fetches or adds a body again and gives
  // it `mass`.
  if (body) GameObject::Destroy(body.get());
  body.reset();
}

void TriggerActiveRigid::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  ActiveRigid(true);
}

void TriggerActiveRigid::OnTriggerExit(Collider& other) {
  if (!LevelContact::IsPlayer(other) || isImpacted) return;
  ActiveRigid(false);
}

void TriggerActiveRigid::OnCollisionEnter(const Collision& collision) { Impacted(collision); }

void TriggerActiveRigid::Impacted(const Collision& /*collision*/) {
  if (isImpacted) return;
  // Set before the reveal, so a second hit, direct or forwarded, returns at once until Reset
  // clears it.
  isImpacted = true;
  for (auto& revealed : interactiveGameOjects) {
    if (!revealed) continue;
    // Caught per object: one that throws is logged and the rest of the list is still revealed.
    try {
      revealed->SetActive(true);
    } catch (const std::exception& e) {
      Log::Error(revealed->name() + " ---- " + e.what());
    }
  }
  if (isImpactedDestroyThis) GameObject::Destroy(gameObject());
}

void TriggerActiveRigidDeActive::Awake() {
  if (!triggerActiveRigid) triggerActiveRigid = GetComponentInChildren<TriggerActiveRigid>(true);
}

void TriggerActiveRigidDeActive::OnCollisionEnter(const Collision& collision) {
  if (triggerActiveRigid) triggerActiveRigid->Impacted(collision);
}

void GroupActiveRigid::Awake() {
  // Cleared first so that a repeated Awake cannot list a trigger twice.
  _activeRigiControllers.clear();
  for (auto* t : GetComponentsInChildren<TriggerActiveRigid>(true)) _activeRigiControllers.emplace_back(t);
}

void GroupActiveRigid::ActiveRigids() {
  for (auto& t : _activeRigiControllers)
    if (t) t->ActiveRigid(true);
}

void GroupActiveRigid::ResetRigids() {
  for (auto& t : _activeRigiControllers)
    if (t) t->Reset();
}
