#pragma once
// The menu bot's part in a special-city run. It sits beside the menu bot (same object) and acts
// only while the city runs: it puts the city bot at the wheel (CityBot: laps with drifts and
// jumps), answers each run's coin offer (the video or the base coins, by a seeded choice) and,
// once `runsPerLeg` runs are over, leaves the city through the HUD's Garage button, which
// brings the main menu back for the menu bot to go on from.
//
// A city leg of the menu bot presses `kModeButton` on the mode selection to start.
#include <random>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CityBot;

class CityAutopilot : public Component {
 public:
  static constexpr const char* TAG = "[CityAutopilot] ";
  static constexpr const char* kModeButton = "ButtonModeSpecialCity";

  int runsPerLeg = 1;
  unsigned seed = 20261225;

  int runsDone() const { return runsDone_; }
  int legsDone() const { return legsDone_; }

  void Start() override;
  void Update() override;
  std::string_view TypeName() const override { return "CityAutopilot"; }

 private:
  // One look at the city's screens; true when something was pressed.
  bool Act();

  std::mt19937 rng_;
  Ref<CityBot> bot_;
  Ref<Component> answered_;  // the offer already answered
  int runsDone_ = 0;
  int legsDone_ = 0;
  bool leaving_ = false;
  float sincePress_ = 0;
};
