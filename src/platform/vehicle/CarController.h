#pragma once
// The vehicle-physics component of a car: a Rigidbody chassis on raycast wheels (its
// WheelColliders, found among its children), an engine, brakes, steering, a nitro boost and the
// arcade helpers a stunt car needs: down-force (more grip) with speed, levelling and damping in
// the air, springs that catch a hard landing, and putting itself back on its wheels after
// landing on its roof. The wheels are Bullet's btRaycastVehicle underneath.
//
// Player keys (while `canControl` and not `externalInput`): W/Up throttle, S/Down brake and then
// reverse, A/D or Left/Right steer, Space handbrake (rear wheels: slides and drifts), Shift nitro.
//
// Inputs are set by the player's devices (read every frame while `canControl` and not
// `externalInput`) or by code (AI, scripts, gameplay components), and act at the next physics
// step. Axes: +Z forward, +Y up, +X right; steering + turns right.
//
// Driving it from code (a bot, an autopilot):
//   - set `externalInput = true`, so the devices leave the inputs alone;
//   - every frame: SetThrottleInput(0..1), SetBrakeInput(0..1; at a standstill above 0.2 it
//     reverses; a brake no stronger than the throttle is ignored),
//     SetSteerInput(-1..1), SetHandbrakeInput(0..1), SetBoostInput(0..1, uses nitro);
//   - read speed() (km/h), forwardSpeed() (m/s, negative backwards), transform().forward(),
//     transform().position(), isGrounded(), isDrifting() / driftAngle();
//   - Transport(position, rotation) puts it somewhere at rest (raises onTransported, which
//     cameras and followers use to snap); SetCanControl(false) holds it on its brakes.
// Inputs are held until changed; the car does not clear them.
//
// The centre of mass follows the `COM` marker object (a child of the car) at every physics step
// when one is set, so gameplay components can move it by moving the marker.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Contacts.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/vehicle/WheelCollider.h"

class Rigidbody;
class WheelCollider;
class btRaycastVehicle;
struct CarVehicleParts;

class CarController : public Component {
 public:
  CarController();
  ~CarController() override;

  // --- tuning ---
  float maxSpeed = 170;            // top speed, km/h
  float engineTorque = 3600;       // at the driven wheels together, N m
  float brakeForce = 15000;        // full brakes, N
  float reverseSpeed = 35;         // km/h
  float maxSteerAngle = 34;        // degrees, standing still
  float highSpeedSteerAngle = 8;   // degrees, at top speed
  float steerSpeed = 5;            // how fast key steering swings, input units per second
  float downForce = 1.4f;          // N per (m/s)^2 while on the ground
  float boostAcceleration = 8;     // extra m/s^2 while boosting
  float boostTopSpeed = 35;        // km/h above top speed while boosting
  float nitroConsumption = 12.5f;  // nitro used per second of full boost
  float airStability = 3.5f;       // levelling pull in the air, rad/s^2 at 90 degrees of tilt
  float airAngularDamping = 1.6f;  // share of spin removed per second in the air
  float airSteer = 1.5f;           // yaw control in the air, rad/s^2
  float explosionKick = 4;         // m/s upwards when the explosion plays
  bool autoReset = true;           // upright again after `autoResetDelay` s on its side or roof
  float autoResetDelay = 2.5f;
  float tyreGripScale = 1;         // multiplies every wheel's grip (the fitted wheels' grip)
  bool externalInput = false;      // inputs come from code only (AI, scripts)
  Ref<GameObject> COM;             // centre-of-mass marker (a child); null keeps the body's own

  // --- inputs (throttle, brake, boost, handbrake 0..1; steer -1..1) ---
  float throttleInput() const { return throttle_; }
  void SetThrottleInput(float v);
  float brakeInput() const { return brake_; }
  void SetBrakeInput(float v);  // below 0.2 at a standstill it holds; above, it reverses
  float steerInput() const { return steer_; }
  void SetSteerInput(float v);
  float boostInput() const { return boostInput_; }
  void SetBoostInput(float v);
  float handbrakeInput() const { return handbrake_; }
  void SetHandbrakeInput(float v);

  // --- state ---
  float speed() const;         // km/h, never negative
  float forwardSpeed() const;  // m/s along the car's forward, negative when reversing
  bool isGrounded() const { return groundedWheels_ > 0; }
  bool allWheelsGrounded() const;
  int groundedWheels() const { return groundedWheels_; }
  float airTime() const { return airTime_; }  // seconds since the last wheel left the ground
  // Drifting: sliding sideways on the ground above 20 km/h by more than 0.2 rad.
  bool isDrifting() const { return drifting_; }
  float driftAngle() const { return driftAngle_; }  // radians between heading and travel, + right
  bool isFlipped() const;
  float damage() const { return damage_; }  // 0..100 from hard impacts
  // The wheels driving the car (found among its children when it first drives).
  const std::vector<WheelCollider*>& wheels() const { return wheels_; }
  Rigidbody* rigidbody() const;

  // --- control ---
  bool canControl() const { return canControl_; }
  void SetCanControl(bool can);
  bool engineRunning() const { return engineRunning_; }
  void SetEngineRunning(bool on);
  void StartEngine() { SetEngineRunning(true); }
  void KillEngine() { SetEngineRunning(false); }

  // --- nitro ---
  float nitro() const { return nitro_; }  // 0..100
  void SetNitro(float amount);
  void AddNitro(float amount) { SetNitro(nitro_ + amount); }
  // The boost flag: while set, boost pads hold the boost input and no nitro is used.
  bool boost() const { return boostFlag_; }
  void SetBoost(bool on) { boostFlag_ = on; }
  bool isBoosting() const { return boosting_; }

  // --- actions ---
  // Puts the car at a pose at rest: velocities zeroed, suspension settled.
  void Transport(const glm::vec3& position, const glm::quat& rotation);
  // Stands the car up where it is, facing its heading, a little above the ground.
  void ResetCar();
  // Halts the car at once (velocities zeroed) and holds the brakes until it is driven again.
  void Stop();
  void Repair() { damage_ = 0; }
  // New wheel size for every wheel (visuals scale with it).
  void SetWheelRadius(float radius);
  // Replaces each wheel's visual with a fresh one from `make` and applies the new radius.
  void ChangeWheels(const std::function<GameObject*()>& make, float radius);

  // The explosion effect: a burst of fire and smoke on the car and a kick upwards. Playing it
  // again while it plays starts it anew; stopping removes it.
  void PlayExplosion(bool play);
  bool isExploding() const;

  Event<> onTransported;      // after Transport or ResetCar (cameras snap behind)
  Event<float> onImpact;      // a hard hit, with its speed along the contact normal (m/s)

  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  friend struct CarVehicleParts;
  bool EnsureVehicle();
  void DropVehicle();
  void ApplyWheelTuning();
  void SyncCenterOfMass();
  void ReadDeviceInput(float dt);
  void Drive(float dt);
  void AirControl(float dt);
  void CheckFlip(float dt);
  void AfterStep(float dt);  // inside the physics step, once the wheels have been cast
  void PoseWheels();
  bool WheelsIntact() const;  // every wheel found is still there
  void ForgetWheels();

  float throttle_ = 0, brake_ = 0, steer_ = 0, boostInput_ = 0, handbrake_ = 0;
  bool canControl_ = true;
  bool engineRunning_ = true;
  bool boostFlag_ = false;
  bool boosting_ = false;
  bool padHeld_ = false;  // the boost input is held by the boost flag
  bool stopped_ = false;
  float nitro_ = 100;
  float damage_ = 0;
  int groundedWheels_ = 0;
  float airTime_ = 0;
  bool drifting_ = false;
  float driftAngle_ = 0;
  float flipTimer_ = 0;
  std::vector<WheelCollider*> wheels_;
  std::vector<Ref<WheelCollider>> wheelRefs_;  // the same wheels, for checking they still exist
  std::vector<glm::vec3> wheelRest_;  // wheel centres at rest, in the car's frame
  std::vector<glm::vec3> mounts_;     // suspension mounts, in the car's frame
  std::vector<float> baseRadius_;     // radius each visual was made for
  glm::vec3 com_{0};
  Ref<GameObject> explosion_;
  std::unique_ptr<CarVehicleParts> parts_;
};
