/*
 * Gives a player's car a timed boost when it enters the pad and animates the pad's arrows. The pad
 * counts its firings, and the glow polls that count each frame, so the pad needs no link to its
 * glow.
 */
#include "gameplay/level/BoostSpeedController.h"

#include <algorithm>
#include <cmath>

#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/CarController.h"

void BoostSpeedController::OnTriggerEnter(Collider& other) {
  GameObject* player = LevelContact::PlayerObject(other);
  if (!player) return;
  CarController* car = player->GetComponent<CarController>();
  if (!car) return;
  ++timesFired_;
  car->SetBoost(true);
  car->SetBoostInput(1);
  StartCoroutine(DOBoost(car));
}

Routine BoostSpeedController::DOBoost(Ref<CarController> car) {
  co_await WaitForSecondsRealtime(kBoostSeconds);
  // The car may have been destroyed during the wait, so the reference is tested again.
  if (!car) co_return;
  car->SetBoost(false);
  car->SetBoostInput(0);
}

void BoostPadGlow::Update() {
  if (!renderer) return;
  if (pad && pad->timesFired() != seenFired_) {
    seenFired_ = pad->timesFired();
    flare_ = 1;
  }
  // A flare of 1 fades out in two thirds of a second.
  flare_ = std::max(0.0f, flare_ - Time::deltaTime() * 1.5f);
  float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(Time::time() * 5.0));
  float light = 0.8f + 0.2f * pulse + 0.3f * flare_;
  renderer->color = glm::vec4(glm::vec3(light), 1);
  renderer->emissive = glow * (0.35f + 0.35f * pulse + 0.6f * flare_);
}
