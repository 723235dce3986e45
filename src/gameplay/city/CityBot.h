#pragma once
// The bot driver of a city run: once the run is in Play with the player in the car it laps the
// city's AI path (the ring road with its kickers) again and again, and pulls the handbrake
// into the sharp corners, so a run earns drift and air-time events the way a player's does.
//
// `CityBot` only drives; the end screens are the menu bot's (menus/CityAutopilot.h) or the
// test's to answer.
#include "gameplay/level/Autopilot.h"
#include "gameplay/ramp/LevelRampManager.h"

class CityBot : public Component {
 public:
  static constexpr float kDriftSteer = 0.4f;    // steer beyond which a corner is drifted
  static constexpr float kDriftMinSpeed = 30;    // km/h
  static constexpr float kDriftSeconds = 0.7f;   // handbrake pull per corner

  int laps() const { return laps_; }
  int drifts() const { return drifts_; }
  CarController* car() const { return car_.get(); }

  void Update() override;
  std::string_view TypeName() const override { return "CityBot"; }

 private:
  AutopilotDriver driver_;
  Ref<CarController> car_;
  Ref<RampWaypointPath> path_;
  float handbrake_ = 0;
  float cooldown_ = 0;
  int laps_ = 0;
  int drifts_ = 0;
};
