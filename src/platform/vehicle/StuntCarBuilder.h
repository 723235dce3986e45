#pragma once
// Builds a ready-to-drive stunt car: chassis body and collider, four raycast wheels with their
// visuals, and a CarController tuned for arcade driving. Car templates call it with their own
// numbers and colours.
//
// Layout: the car's origin lies on the ground under the middle of the car when it rests; its
// children are "COM" (the centre-of-mass marker the controller follows), "WheelFL", "WheelFR",
// "WheelRL", "WheelRR" (the WheelColliders) and the look: either the plain stand-in ("Body",
// the painted part, "Cabin", "Spoiler" and "Wheels", the wheel visuals) or a model put on with
// AttachModel.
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
  bool boxVisuals = true;  // false: no look at all (a model goes on afterwards, or none headless)
};

class GltfModel;

class StuntCarBuilder {
 public:
  static GameObject* Build(const CarDesign& design = {});
  // A wheel visual (a tyre and a rim) for `radius`, axle along x; for CarController::ChangeWheels.
  static GameObject* MakeWheelVisual(float radius, const glm::vec4& color, float width = 0.3f);
  // Puts `model` on a car from Build (with boxVisuals off) as its child "Model": the model's
  // nodes named like the wheel colliders ("WheelFL", ...) become their wheel visuals, which the
  // controller turns and steers. Returns the model's object.
  static GameObject* AttachModel(GameObject* car, const GltfModel& model);
  // Height of the chassis' underside above the ground for wheels of `wheelRadius`.
  static constexpr float BodyBottom(float wheelRadius) { return wheelRadius + 0.12f; }
};
