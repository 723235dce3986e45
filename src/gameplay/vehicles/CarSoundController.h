#pragma once
// The sounds of a car (on every car template). While the player drives it, the engine loop
// plays, its pitch rising with the speed and a little with the throttle, its volume with the
// throttle and the speed; it holds while the game is paused and stops when the car is left
// (or loses the tag "Player"). Nitro plays when the car starts to boost, "Landing" when it
// touches down after `kMinAirTime` in the air (louder the longer it flew), "Crash" on a hard
// hit (louder the harder) and when it smashes a prop (`Crash(speed)`).
//
// Everything plays from the car (3D: full within `kNearDistance` of the listener, then
// fading) at the effects volume of the settings (`SoundManager::Volume`), so a volume of 0 is
// silence. Clips come from the sound folder "Sounds": "Engine", "Nitro", "Crash", "Landing".
#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class AudioSource;
class CarController;

class CarSoundController : public Component {
 public:
  static constexpr float kIdlePitch = 0.8f;
  static constexpr float kTopPitch = 2.0f;       // at the car's top speed, full throttle
  static constexpr float kMinAirTime = 0.45f;    // s in the air before a touch-down is heard
  static constexpr float kNearDistance = 12;     // m
  static constexpr float kMinCrashSpeed = 9;     // m/s along the contact, as the car counts a hit

  // The engine loop's pitch and volume (before the effects volume) for a car at `speedRatio`
  // of its top speed (0..1 and a little over with nitro) with `throttle` (0..1).
  static float EnginePitch(float speedRatio, float throttle);
  static float EngineVolume(float speedRatio, float throttle);

  // A crash at `impactSpeed` m/s (a hit's speed along its contact, or the car's speed into a prop).
  void Crash(float impactSpeed);

  AudioSource* engineSource() const { return engine_.get(); }
  AudioSource* effectsSource() const { return effects_.get(); }
  // How often an effect ("Nitro", "Crash", "Landing") has been played by this car.
  int plays(const std::string& effect) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "CarSoundController"; }

 private:
  bool Driven() const;
  void PlayEffect(const std::string& name, float scale);

  Ref<CarController> car_;
  Ref<AudioSource> engine_;
  Ref<AudioSource> effects_;
  std::map<std::string, int> plays_;
  int impactToken_ = 0;
  int transportToken_ = 0;
  bool wasBoosting_ = false;
  float airTime_ = 0;
};
