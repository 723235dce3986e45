#pragma once
// One wheel of a car: a suspension ray, a spring, a damper and tyre grip. It sits on a child
// object of the car; the object's local position is the wheel centre when the car stands loaded
// on flat ground (the spring carries its share of the weight there). The car's CarController
// drives all its wheels as one Bullet raycast vehicle and reads their state back after every
// step. Changing `radius` keeps the spring's mount, so bigger wheels lift the car.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CarController;
class Collider;

struct WheelHit {
  glm::vec3 point{0};
  glm::vec3 normal{0, 1, 0};
  Collider* collider = nullptr;
  float force = 0;         // suspension force, newtons
  float sidewaysSlip = 0;  // lateral speed over total speed at the contact, -1..1
  float forwardSlip = 0;   // 0 rolling freely, 1 locked or spinning
};

class WheelCollider : public Component {
 public:
  float radius = 0.36f;
  float suspensionDistance = 0.3f;     // spring travel, metres
  float suspensionStiffness = 38;      // spring force per metre of compression per kg of car
                                       // (N/m of one wheel divided by the car's mass)
  float dampingCompression = 3.0f;
  float dampingRelaxation = 3.6f;
  float frictionSlip = 2.4f;           // grip: larger holds harder before sliding
  float rollInfluence = 0.06f;         // how much side force rolls the body (0 none)
  bool steer = false;                  // front wheels
  bool motor = true;                   // driven by the engine
  bool handbrake = false;              // locked by the handbrake (rear wheels)
  Ref<GameObject> visual;              // the object that shows the wheel; posed every frame

  // State after the last physics step.
  bool isGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;
  // Centre and rotation of the wheel as drawn (steering and spin included).
  void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
  float rpm() const { return rpm_; }
  float steerAngle() const { return steerAngle_; }  // degrees, + to the right
  float compression() const { return compression_; }  // 0 at rest .. 1 fully compressed
  CarController* car() const { return car_; }

 private:
  friend class CarController;
  CarController* car_ = nullptr;
  int index_ = -1;
  bool grounded_ = false;
  WheelHit hit_;
  glm::vec3 posePosition_{0};
  glm::quat poseRotation_{1, 0, 0, 0};
  float rpm_ = 0;
  float steerAngle_ = 0;
  float compression_ = 0;
};
