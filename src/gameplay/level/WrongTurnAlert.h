#pragma once
// The wrong-way detector on the player's car (ramp mode). The car touching the first waypoint
// of one of the level's paths adopts that path; every waypoint of it touched afterwards moves
// `currentWaypoint` to the one after it. Once a second (from 1 s after the first update) it
// compares the car's heading f with the unit direction d to the current waypoint: d·f below
// -0.7 raises the alert (HUD alert, the sound "Alert" now and every 2 s), above 0.7 clears it;
// in between nothing changes. The check runs only with a controllable car on the ground, the
// main mission running, the state Play and a known path.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class RampWaypointPath;

class WrongTurnAlert : public Component {
 public:
  static constexpr float kWrongDot = -0.7f;
  static constexpr float kRightDot = 0.7f;
  static constexpr float kAlertRepeat = 2;
  static constexpr const char* kAlertSound = "Alert";

  Ref<RampWaypointPath> waypointsContainer;
  int currentWaypoint = 0;
  int nextWaypointPassRadius = 5;
  bool isWrongWay = false;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;

  // One check (the timer calls it once a second).
  void Check();
  // The waypoint contact (for the trigger and for callers without physics).
  void WaypointTouched(const Transform* waypoint);

 private:
  Routine DOCheck();
  Routine DOAlertSound();
  bool started_ = false;
  RoutineHandle checkRoutine_;
  RoutineHandle soundRoutine_;
};
