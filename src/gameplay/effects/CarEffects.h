#pragma once
// The effects a car makes, from its CarController's state each frame: exhaust puffs while the
// engine runs, a flame while it boosts, tyre smoke and skid marks while it drifts or slides on
// the handbrake, dust from the wheels on a hard landing, sparks on a hard hit and confetti when
// the level is won. Only cheap checks run without a window (the particle system is off then).
//
// Attach(car) is the one call a car builder makes: it adds these effects and the camera feel.
#include <array>

#include <glm/glm.hpp>

#include "gameplay/effects/LandingWatch.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CarController;
class GameObject;

class CarEffects : public Component {
 public:
  static CarEffects* Attach(GameObject* car);

  float skidSpacing = 0.3f;     // metres between skid-mark pieces
  float hardLanding = 4;        // m/s downwards at touch-down that raises dust
  float hardImpact = 6;         // m/s into the contact that throws sparks

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "CarEffects"; }

  // Bursts at the car, for the events that raise them (also used by tests and scripts).
  void Dust(float strength);
  void Sparks(float strength);
  void Confetti();

 private:
  void Exhaust(float dt);
  void Tyres();
  void Landing();

  Ref<CarController> car_;
  int impactToken_ = 0, stateToken_ = 0;
  LandingWatch landing_;
  float exhaustOwed_ = 0, flameOwed_ = 0;
  std::array<glm::vec3, 4> lastSkid_{};
  std::array<bool, 4> skidding_{};
};
