#pragma once
// Builds a ready-to-drive stunt car: chassis body and collider, four raycast wheels with their
// visuals, and a CarController tuned for arcade driving. Car templates call it with their own
// numbers and colours.
//
// Layout: the car's origin lies on the ground under the middle of the car when it rests; its
// children are "Body" (the painted part), "Cabin", "Spoiler", "COM" (the centre-of-mass marker
// the controller follows), "WheelFL", "WheelFR", "WheelRL", "WheelRR" (the WheelColliders) and
// "Wheels" (their visuals).
#include <string>

#include <glm/glm.hpp>

class GameObject;

struct CarDesign {
  std::string name = "Car";
  glm::vec4 bodyColor{0.85f, 0.12f, 0.1f, 1};
  glm::vec4 cabinColor{0.15f, 0.17f, 0.2f, 1};
  glm::vec4 wheelColor{0.08f, 0.08f, 0.09f, 1};
  float mass = 1200;              // kg
  float maxSpeed = 170;           // km/h
  float engineTorque = 3600;      // N m at the driven wheels together
  float brakeTorque = 0;          // N m per wheel; 0 keeps the controller's brake force
  float maxSteerAngle = 34;       // degrees
  float tireGrip = 1;             // multiplies the stock tyre grip
  float suspensionTravel = 0.3f;  // m
  float springRate = 0;           // N/m per wheel; 0 keeps the stock spring
  float centerOfMassHeight = 0;   // m, added to the stock centre of mass (negative: lower)
  float wheelRadius = 0.36f;
  float wheelWidth = 0.3f;
  float wheelBase = 2.6f;         // front to rear axle
  float track = 1.62f;            // left to right wheel centres
  glm::vec3 bodySize{1.85f, 0.55f, 4.2f};
  bool allWheelDrive = true;
};

class StuntCarBuilder {
 public:
  static GameObject* Build(const CarDesign& design = {});
  // A wheel visual (a tyre and a rim) for `radius`, axle along x; for CarController::ChangeWheels.
  static GameObject* MakeWheelVisual(float radius, const glm::vec4& color, float width = 0.3f);
};
