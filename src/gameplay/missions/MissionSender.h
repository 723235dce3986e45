#pragma once
// What measures stunts while driving and reports them to the running mode:
//
//   DriftMissionSender       (on the car)        metres driven while drifting, in steps >= 1 m
//   OnAirMissionSender       (on the car)        frame time while airborne above speed 20
//   NitroPickupMissionSender (pickup zone)       +1 NitroPickup per entry
//   ObstacleMissionSender    (obstacle)          ObstacleCrash and Point once, on the first hit
//
// Drift and air time go to the special-city manager while the mode is SpecialCity and to the
// ramp manager while it is DodaRamp; pickups and obstacles go to the ramp manager only.
//
// The car is read through `MissionCar` so that the judging rules can be tested without physics;
// `CarControllerMissionCar` adapts the vehicle-physics component (speed in km/h, drift angle in
// radians, as that component reports them).
#include <memory>

#include <glm/glm.hpp>

#include "data/Tallowin/MainMissionGameData.h"
#include "data/Tallowin/SubMissionGameData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CarController;
class Collider;
struct Collision;

// A contact with the player's car: the other collider, its body or its object carries the tag
// "Player".
bool IsPlayerContact(const Collider& other);
bool IsPlayerContact(const Collision& collision);

// Reports a sub-mission step by the mode rules above (drift, air time).
void SendStuntProgress(Base::Tallowin::SubMissionGameData::ESubMissionType type, float value);

// The car facts the senders read.
class MissionCar {
 public:
  virtual ~MissionCar() = default;
  virtual bool Exists() const = 0;
  virtual glm::vec3 Position() const = 0;
  virtual float Speed() const = 0;
  virtual bool IsDrifting() const = 0;
  virtual float DriftAngle() const = 0;
  // True when at least one wheel is on the ground.
  virtual bool AnyWheelGrounded() const = 0;
};

class CarControllerMissionCar : public MissionCar {
 public:
  explicit CarControllerMissionCar(CarController* car);
  bool Exists() const override;
  glm::vec3 Position() const override;
  float Speed() const override;
  bool IsDrifting() const override;
  float DriftAngle() const override;
  bool AnyWheelGrounded() const override;

 private:
  Ref<CarController> car_;
};

class MissionSender : public Component {
 public:
  virtual void SendMissionAmount() {}
  std::string_view TypeName() const override { return "MissionSender"; }
};

// Every frame: while the car drifts with |drift angle| > 0.15, reports the straight distance
// from `start` once it reaches 1 m and then moves `start` to the car; shorter stretches keep
// adding up. Outside a drift `start` follows the car.
class DriftMissionSender : public MissionSender {
 public:
  static constexpr float kMinDriftAngle = 0.15f;
  static constexpr float kMinDistance = 1.0f;

  // The car on this object unless set.
  std::shared_ptr<MissionCar> car;
  glm::vec3 start{0};

  void Start() override;
  void Update() override;
  std::string_view TypeName() const override { return "DriftMissionSender"; }

 private:
  bool hasStart_ = false;
};

// Every frame in Play: with no wheel on the ground and speed above 20, reports AirTime of the
// frame time.
class OnAirMissionSender : public MissionSender {
 public:
  static constexpr float kMinSpeed = 20;

  std::shared_ptr<MissionCar> car;  // the car on this object unless set

  void Start() override;
  void Update() override;
  std::string_view TypeName() const override { return "OnAirMissionSender"; }
};

// A nitro pickup zone: each entry of the player's car reports NitroPickup 1 to the ramp mode.
class NitroPickupMissionSender : public MissionSender {
 public:
  void OnTriggerEnter(Collider& other) override;
  void SendMissionAmount() override;
  std::string_view TypeName() const override { return "NitroPickupMissionSender"; }
};

// An obstacle: the first contact with the player's car reports ObstacleCrash `obstacleValue`
// and main-mission Point `pointValue` to the ramp mode; later contacts do nothing.
class ObstacleMissionSender : public Component {
 public:
  bool isSended = false;
  int obstacleValue = 1;
  int pointValue = 1;

  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  // The first hit, for callers without physics.
  void Hit();
  std::string_view TypeName() const override { return "ObstacleMissionSender"; }
};
