/*
 * Turns the motion of one car into particles. Start subscribes to impacts and game states, which
 * raise sparks and confetti, while LateUpdate polls the car for exhaust, tyre and landing effects.
 * The polled effects carry state between frames: fractions of particles still owed, the last skid
 * point of each wheel and the landing watch. Burst sizes, exhaust rates and the chance of smoke
 * scale with the particle budget; skid marks do not, as they follow distance.
 */
#include "gameplay/effects/CarEffects.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "Base/GameStateManager.h"
#include "gameplay/effects/EffectKinds.h"
#include "gameplay/vehicles/CameraControllers.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

using PS = ParticleSystem;

// Behind the rear axle, low: where the exhausts are on every body the builder makes.
glm::vec3 ExhaustPoint(const CarController& car, float side) {
  // These defaults serve a car without wheels: its exhaust sits 0.35 up and 0.95 behind the
  // origin.
  float rearZ = 0, y = 0.3f;
  bool any = false;
  for (WheelCollider* w : car.wheels()) {
    glm::vec3 local = car.transform().InverseTransformPoint(w->transform().position());
    // The first wheel is taken whatever its z, so the starting 0 never competes with real wheels.
    // Wheels at z 1.3 and -1.4 give -1.4, which puts the exhaust at -2.35.
    if (!any || local.z < rearZ) rearZ = local.z, y = local.y;
    any = true;
  }
  return car.transform().TransformPoint({side * 0.35f, y + 0.05f, rearZ - 0.95f});
}

glm::vec3 Velocity(const CarController& car) {
  Rigidbody* rb = car.rigidbody();
  return rb ? rb->velocity() : glm::vec3(0);
}

}  // namespace

CarEffects* CarEffects::Attach(GameObject* car) {
  auto* effects = car->AddComponent<CarEffects>();
  car->AddComponent<CarCameraFeel>();
  return effects;
}

void CarEffects::Start() {
  car_ = GetComponent<CarController>();
  // The tokens are kept because both callbacks capture this and have to be removed in OnDestroy.
  if (CarController* c = car_.get()) impactToken_ = c->onImpact.Add([this](float speed) {
    // With the default threshold a hit at 6 m/s gives strength 0.3; from 30 m/s on it stays at
    // 1.5.
    if (speed >= hardImpact) Sparks(std::min(speed / 20.0f, 1.5f));
  });
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState now, GameState, const std::any&) {
    // The state broadcast reaches the effects of every car, so only one with a chase camera
    // celebrates.
    if (now == GameState::WaitComplete && CarCameraFeel::ChaseCameraOf(car_.get())) Confetti();
  });
}

void CarEffects::OnDestroy() {
  // The car may be gone before its effects, and a token of 0 means nothing was subscribed.
  if (CarController* c = car_.get(); c && impactToken_) c->onImpact.Remove(impactToken_);
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  impactToken_ = stateToken_ = 0;
}

void CarEffects::LateUpdate() {
  CarController* car = car_.get();
  if (!car || !PS::active()) return;
  float dt = Time::deltaTime();
  // A frame without time leaves the owed particles, skid points and landing watch untouched.
  if (dt <= 0) return;
  Exhaust(dt);
  Tyres();
  Landing();
}

void CarEffects::Exhaust(float dt) {
  const CarController& car = *car_;
  const EffectKinds& k = EffectKinds::Get();
  glm::vec3 back = -car.transform().forward();
  glm::vec3 carVelocity = Velocity(car);
  float budget = PS::budget();
  if (car.engineRunning()) {
    // Fractions carry over, so the rate does not depend on the frame rate. Full throttle at budget
    // 1 owes 36 puffs a second, or 0.6 a frame at 60 fps: none in the first frame, one in the
    // second with 0.2 left.
    exhaustOwed_ += (6 + 30 * std::abs(car.throttleInput())) * budget * dt;
    for (; exhaustOwed_ >= 1; exhaustOwed_ -= 1) {
      PS::Spawn s;
      s.position = ExhaustPoint(car, PS::Random01() < 0.5f ? -1.0f : 1.0f);
      // Puffs keep only part of the car's speed, so they trail behind a moving car.
      s.velocity = carVelocity * 0.6f + back * PS::Random(0.8f, 2.0f) + PS::RandomInSphere(0.4f);
      s.size = PS::Random(0.7f, 1.3f);
      PS::Emit(k.exhaust, s);
    }
  }
  if (car.isBoosting()) {
    flameOwed_ += 160 * budget * dt;
    for (; flameOwed_ >= 1; flameOwed_ -= 1) {
      PS::Spawn s;
      s.position = ExhaustPoint(car, PS::Random01() < 0.5f ? -1.0f : 1.0f);
      // Fast out of the pipes, carried along with the car so the flame stays attached.
      s.velocity = carVelocity + back * PS::Random(6, 10) + PS::RandomInSphere(0.8f);
      s.size = PS::Random(0.8f, 1.4f);
      PS::Emit(k.nitroFlame, s);
    }
  } else {
    // The next boost starts from zero instead of with a leftover fraction.
    flameOwed_ = 0;
  }
}

void CarEffects::Tyres() {
  const CarController& car = *car_;
  const EffectKinds& k = EffectKinds::Get();
  bool sliding = car.isDrifting() || (car.handbrakeInput() > 0.5f && car.speed() > 20);
  const auto& wheels = car.wheels();
  glm::vec3 heading = car.transform().forward();
  // Skid state exists for four wheels; further ones leave no marks or smoke.
  for (std::size_t i = 0; i < wheels.size() && i < lastSkid_.size(); ++i) {
    WheelCollider* w = wheels[i];
    WheelHit hit;
    // The hit is read below only when GetGroundHit has reported success.
    bool marking = sliding && w->isGrounded() && w->GetGroundHit(hit);
    if (!marking) {
      skidding_[i] = false;
      continue;
    }
    // Lifted 2 cm off the surface so the mark does not flicker against the ground.
    glm::vec3 at = hit.point + hit.normal * 0.02f;
    // A new slide starts at its own contact point; otherwise a stripe would run from where the
    // last one ended.
    if (!skidding_[i]) lastSkid_[i] = at;
    skidding_[i] = true;
    // Pieces laid every `skidSpacing` metres make a continuous mark at any speed.
    glm::vec3 step = at - lastSkid_[i];
    float length = glm::length(step);
    // lastSkid_ stays put here, so short steps add up over frames until a piece fits. This also
    // keeps a zero length out of the division below.
    if (length < skidSpacing) continue;
    glm::vec3 along = step / length;
    // A step of 1 m at 0.3 spacing lays 3 pieces, at 0.3, 0.6 and 0.9 m; one wheel lays at most 8
    // a frame.
    int pieces = std::min(static_cast<int>(length / skidSpacing), 8);
    for (int p = 1; p <= pieces; ++p) {
      PS::Spawn s;
      s.position = lastSkid_[i] + along * (skidSpacing * static_cast<float>(p));
      // Yaw about the vertical axis: 0 along +z, a quarter turn along +x.
      s.angle = std::atan2(along.x, along.z);
      PS::Emit(k.skidMark, s);
    }
    lastSkid_[i] = at;
    if (w->steer) continue;  // smoke from the rear, where the tyres spin
    // Reached only in frames that laid a mark, so a car creeping along smokes less often.
    if (PS::Random01() < 0.9f * PS::budget()) {
      PS::Spawn s;
      s.position = at + glm::vec3(0, 0.25f, 0);
      s.velocity = -heading * PS::Random(0.5f, 2.0f) + glm::vec3(0, PS::Random(0.3f, 1.0f), 0) + PS::RandomInSphere(0.6f);
      s.size = PS::Random(0.8f, 1.3f);
      PS::Emit(k.tyreSmoke, s);
    }
  }
}

void CarEffects::Landing() {
  const CarController& car = *car_;
  float fall = landing_.Step(car.isGrounded(), Velocity(car).y);
  // A fall of 12 m/s gives strength 1, and 18 or more gives the cap of 1.5.
  if (fall >= hardLanding) Dust(std::min(fall / 12.0f, 1.5f));
}

void CarEffects::Dust(float strength) {
  // Checked again because the bursts are public and can be called outside LateUpdate.
  if (!car_ || !PS::active()) return;
  const EffectKinds& k = EffectKinds::Get();
  // Count for each wheel: strength 1 at full budget gives 10, so 40 on four wheels. Rounding up
  // keeps at least one while the product is above zero.
  int per = static_cast<int>(std::ceil(10 * strength * PS::budget()));
  for (WheelCollider* w : car_->wheels()) {
    glm::vec3 at = w->transform().position() - glm::vec3(0, w->radius * 0.8f, 0);
    for (int i = 0; i < per; ++i) {
      PS::Spawn s;
      s.position = at + PS::RandomInSphere(0.3f);
      glm::vec3 out = PS::RandomInSphere(1);
      // The absolute value turns downward directions up, so no dust is thrown into the ground.
      s.velocity = glm::vec3(out.x * 5, std::abs(out.y) * 2.5f + 0.5f, out.z * 5) * strength;
      s.size = PS::Random(0.7f, 1.4f) * (0.6f + 0.4f * strength);
      PS::Emit(k.dust, s);
    }
  }
}

void CarEffects::Sparks(float strength) {
  if (!car_ || !PS::active()) return;
  const EffectKinds& k = EffectKinds::Get();
  glm::vec3 at = car_->transform().position() + glm::vec3(0, 0.3f, 0);
  glm::vec3 carVelocity = Velocity(*car_) * 0.3f;
  // A 10 m/s hit arrives as strength 0.5 and throws 20 sparks at full budget.
  int count = static_cast<int>(std::ceil(40 * strength * PS::budget()));
  for (int i = 0; i < count; ++i) {
    PS::Spawn s;
    s.position = at + PS::RandomInSphere(0.8f);
    glm::vec3 out = PS::RandomInSphere(1);
    s.velocity = carVelocity + glm::vec3(out.x * 9, std::abs(out.y) * 7 + 1, out.z * 9);
    s.life = PS::Random(0.5f, 1.2f);
    PS::Emit(k.spark, s);
  }
}

void CarEffects::Confetti() {
  if (!car_ || !PS::active()) return;
  const EffectKinds& k = EffectKinds::Get();
  static constexpr glm::vec3 kColours[] = {{1, 0.25f, 0.3f}, {1, 0.85f, 0.2f}, {0.25f, 0.8f, 1},
                                           {0.4f, 1, 0.45f}, {0.9f, 0.45f, 1}, {1, 1, 1}};
  glm::vec3 at = car_->transform().position() + glm::vec3(0, 2.5f, 0);
  int count = static_cast<int>(std::ceil(300 * PS::budget()));
  for (int i = 0; i < count; ++i) {
    PS::Spawn s;
    s.position = at + PS::RandomInSphere(1.5f);
    glm::vec3 out = PS::RandomInSphere(1);
    s.velocity = glm::vec3(out.x * 7, 6 + std::abs(out.y) * 6, out.z * 7);
    // The factor stays just under 6 so that even a random value of 1 picks index 5, the last
    // colour, and not one past the end.
    s.tint = glm::vec4(kColours[static_cast<int>(PS::Random01() * 5.999f)], 1);
    s.size = PS::Random(0.7f, 1.3f);
    s.life = PS::Random(0.7f, 1.1f);
    PS::Emit(k.confetti, s);
  }
}
