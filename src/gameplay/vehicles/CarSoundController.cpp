/*
 * Gives a car its sound through two child audio sources, one looping the engine and one carrying
 * one-shot effects. Awake builds both and hooks the car's impact and transport events. Update then
 * polls the car, starts, holds or stops the loop, and finds the start of a boost and a touch-down
 * by comparing the car with state kept from earlier frames. Effects from Update and Crash alike go
 * through PlayEffect, which applies the volume setting and counts the plays.
 */
#include "gameplay/vehicles/CarSoundController.h"

#include <algorithm>

#include "data/Constant.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarController.h"
#include "presentation/SoundManager.h"

namespace {

constexpr const char* kFolder = "Sounds/";

std::shared_ptr<AudioClip> Clip(const std::string& name) { return AudioClip::Load(kFolder + name); }

AudioSource* Source3D(const char* name, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  auto* source = go->AddComponent<AudioSource>();
  source->spatialBlend = 1;
  source->minDistance = CarSoundController::kNearDistance;
  source->maxDistance = 250;
  return source;
}

}  // namespace

// Speed gives 85% of the rise and throttle 15%. Half speed with no throttle gives 0.8 + 1.2 *
// 0.425 = 1.31. The ratio is capped at 1.2, so with full throttle the pitch ends at about 2.2, a
// little over kTopPitch.
float CarSoundController::EnginePitch(float speedRatio, float throttle) {
  float s = std::clamp(speedRatio, 0.0f, 1.2f);
  return kIdlePitch + (kTopPitch - kIdlePitch) * (0.85f * s + 0.15f * std::clamp(throttle, 0.0f, 1.0f));
}

float CarSoundController::EngineVolume(float speedRatio, float throttle) {
  return std::clamp(0.35f + 0.35f * std::clamp(throttle, 0.0f, 1.0f) + 0.3f * speedRatio, 0.0f, 1.0f);
}

void CarSoundController::Awake() {
  car_ = Ref<CarController>(GetComponent<CarController>());
  engine_ = Ref<AudioSource>(Source3D("EngineSound", &transform()));
  effects_ = Ref<AudioSource>(Source3D("CarEffects", &transform()));
  if (AudioSource* engine = engine_.get()) {
    engine->SetClip(Clip("Engine"));
    engine->SetLoop(true);
  }
  if (CarController* car = car_.get()) {
    // The handlers hold a Ref and test it, so a call does nothing once this component is gone.
    Ref<CarSoundController> self(this);
    impactToken_ = car->onImpact.Add([self](float along) {
      if (self) self->Crash(along);
    });
    // Put somewhere at rest (a respawn): no touch-down to hear.
    transportToken_ = car->onTransported.Add([self] {
      if (self) self->airTime_ = 0;
    });
  }
}

void CarSoundController::OnDestroy() {
  if (CarController* car = car_.get()) {
    car->onImpact.Remove(impactToken_);
    car->onTransported.Remove(transportToken_);
  }
}

bool CarSoundController::Driven() const {
  CarController* car = car_.get();
  return car && car->isActiveAndEnabled() && car->engineRunning() && gameObject()->CompareTag(Constant::PLAYER_TAG);
}

void CarSoundController::Update() {
  CarController* car = car_.get();
  AudioSource* engine = engine_.get();
  if (!car || !engine) return;
  if (AudioSource* effects = effects_.get()) effects->SetVolume(SoundManager::Volume());

  if (!Driven()) {
    if (engine->isPlaying() || engine->isPaused()) engine->Stop();
    // Forget the boost and the flight, so that the next drive does not open with a landing from
    // the last one.
    wasBoosting_ = false;
    airTime_ = 0;
    return;
  }
  // The game stands still while paused; so does the engine.
  if (Time::timeScale() <= 0) {
    // Returning here leaves airTime_ alone, so a jump interrupted by a pause still ends in its
    // landing sound.
    engine->Pause();
    return;
  }
  if (engine->isPaused()) engine->UnPause();
  else if (!engine->isPlaying()) engine->Play();
  float ratio = car->speed() / std::max(car->maxSpeed, 1.0f);
  engine->SetPitch(EnginePitch(ratio, car->throttleInput()));
  engine->SetVolume(EngineVolume(ratio, car->throttleInput()) * SoundManager::Volume());

  if (car->isBoosting() && !wasBoosting_) PlayEffect("Nitro", 1);
  wasBoosting_ = car->isBoosting();

  if (!car->isGrounded()) {
    airTime_ = car->airTime();
  } else {
    // airTime_ still holds the last value read in the air. A 0.9 s flight plays at 0.6, and one of
    // 0.45 s would give 0.3 and is raised to 0.35. Zeroing it afterwards makes the sound play once
    // per touch-down.
    if (airTime_ >= kMinAirTime) PlayEffect("Landing", std::clamp(airTime_ / 1.5f, 0.35f, 1.0f));
    airTime_ = 0;
  }
}

void CarSoundController::Crash(float impactSpeed) {
  // Hits below 4.5 m/s are silent. From there the scale climbs from 0.25: 12 m/s gives 7.5 / 15 +
  // 0.25 = 0.75, and 15.75 m/s or more is full.
  if (impactSpeed < kMinCrashSpeed * 0.5f) return;
  PlayEffect("Crash", std::clamp((impactSpeed - kMinCrashSpeed * 0.5f) / 15.0f + 0.25f, 0.25f, 1.0f));
}

void CarSoundController::PlayEffect(const std::string& name, float scale) {
  AudioSource* effects = effects_.get();
  // A muted effect or a missing clip returns before the count, so plays() tells only what was
  // really started.
  if (!effects || SoundManager::Volume() <= 0) return;
  auto clip = Clip(name);
  if (!clip) return;
  effects->SetVolume(SoundManager::Volume());
  effects->PlayOneShot(clip, scale);
  ++plays_[name];
}

int CarSoundController::plays(const std::string& effect) const {
  auto it = plays_.find(effect);
  return it == plays_.end() ? 0 : it->second;
}
