#include "gameplay/city/CityBot.h"

#include <cmath>

#include "Base/GameStateManager.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/level/LevelWaypoints.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarController.h"

void CityBot::Update() {
  SPCityGameManager* city = SPCityGameManager::Instance();
  if (!city || GameStateManager::CurrentState() != GameState::Play) return;
  CarController* car = city->ActivePlayerCar();
  if (!car) return;
  if (car != car_.get()) {
    car->externalInput = true;
    car_ = car;
    Log::Info("[CityBot] driving " + car->gameObject()->name());
  }
  if (!path_) {
    RampWaypointPath* path = LevelWaypoints::FindPath();
    if (!path) return;
    path_ = path;
    driver_.SetPath(*path);
  }
  float dt = Time::deltaTime();
  driver_.Drive(*car, dt);
  if (driver_.AtEnd()) {
    // Round again: the path is laid as laps of the ring road.
    ++laps_;
    driver_.SetPath(*path_);
  }
  // Into a sharp corner at speed: a pull on the handbrake makes it a drift.
  cooldown_ -= dt;
  if (handbrake_ <= 0 && cooldown_ <= 0 && std::fabs(car->steerInput()) > kDriftSteer && car->speed() > kDriftMinSpeed) {
    handbrake_ = kDriftSeconds;
    cooldown_ = 3;
    ++drifts_;
  }
  if (handbrake_ > 0) {
    // Turned all the way in with the power on: the rear steps out.
    handbrake_ -= dt;
    car->SetHandbrakeInput(1);
    car->SetSteerInput(car->steerInput() > 0 ? 1.0f : -1.0f);
    car->SetThrottleInput(1);
    car->SetBrakeInput(0);
  }
}
