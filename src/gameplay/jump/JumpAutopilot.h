#pragma once
// The bot player of a jump level: once the level is Ready it picks the driver and gets into a
// car (as Autopilot does), drives the level's waypoint path to the end gate in one of three
// styles and lets the car fly; it logs the rating and pay-out of the landing.
//   Slow      holds `slowSpeed` km/h and never uses nitro: a short hop (Not bad)
//   TopSpeed  full throttle a lane beside the boost pads, no nitro (Great)
//   Boosted   full throttle over the pads with the nitro held down (Excellent)
// It acts only in a jump level (a LevelJumpManager is loaded).
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "gameplay/level/Autopilot.h"

class CarController;

class JumpAutopilot : public Component {
 public:
  enum class Style { Slow, TopSpeed, Boosted };
  static constexpr const char* TAG = "[JumpAutopilot] ";

  Style style = Style::Boosted;
  float slowSpeed = 50;      // km/h in the Slow style
  float laneOffset = 7;      // m beside the pads in the TopSpeed style
  float quitAfterEnd = -1;   // asks the game to stop this many s after Complete or GameOver (< 0: never)

  CarController* car() const { return car_.get(); }
  static const char* ToString(Style style);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  std::string_view TypeName() const override { return "JumpAutopilot"; }

 private:
  bool TakeWheel();
  void LogLanding(bool good) const;
  Routine DOQuitLater(float seconds);

  AutopilotDriver driver_;
  Ref<CarController> car_;
  bool pathSet_ = false;
  bool endSeen_ = false;
  enum class Landing { None, Good, Bad } landing_ = Landing::None;
  int stateToken_ = 0;
};
