/*
 * Drives a city run from its clock and the game state. Update drains counterTime in Play, EndRun
 * picks the closing state, and OnGameStateChanged answers the states by setting the time scale and
 * giving or taking the car. A run ticks only when state, clock and countdown flag agree, so
 * StartNextRun and the restart routine set all three. Drift and air time come in through
 * UpdateEvent and turn into coins in HideEvent.
 */
#include "gameplay/city/SPCityGameManager.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "data/Constant.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "gameplay/vehicles/CarsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarController.h"
#include "services/FirebaseManager.h"

using ESub = Base::Tallowin::SubMissionGameData::ESubMissionType;

std::function<bool()> SPCityGameManager::isTimeToShowAds = [] { return AdsManager::IsTimeToShowAds(); };

SPCityGameManager* SPCityGameManager::Instance() { return dynamic_cast<SPCityGameManager*>(GameManager::Instance()); }

// The fraction is cut, not rounded: at 5 coins a metre, 12.7 m gives 63.5 and pays 63.
int SPCityGameManager::EventReward(ESubMissionType type, float value) {
  switch (type) {
    case ESub::Drift: return static_cast<int>(std::trunc(static_cast<float>(Constant::SPCITY_DRIFT_REWARD) * value));
    case ESub::AirTime: return static_cast<int>(std::trunc(static_cast<float>(Constant::SPCITY_ON_AIR_REWARD) * value));
    default: return 0;
  }
}

void SPCityGameManager::Awake() {
  GameManager::Awake();
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_START_ALL_EVENT, {{FirebaseEvent::LEVEL_PARAM, std::string(kLevelName)}});
}

void SPCityGameManager::Start() {
  ResetTime();
  currentMode = ModeType::SpecialCity;
}

void SPCityGameManager::Update() {
  // A clock at zero stops here, so EndRun is not called again until a new run refills it.
  if (!(counterTime > 0) || !isCountDown || GameStateManager::CurrentState() != GameState::Play) return;
  counterTime -= Time::deltaTime();
  if (counterTime <= 0) EndRun();
}

void SPCityGameManager::EndRun() {
  // Drops the overshoot of the last frame: 0.010 s left minus a 0.016 s frame would leave -0.006.
  counterTime = 0;
  if (isTimeToShowAds && isTimeToShowAds()) {
    // The wait screen counts down, shows the interstitial and completes the run.
    GameStateManager::WaitComplete();
    // Falling through would count the run a second time and jump over the wait screen.
    return;
  }
  CountComplete();
  GameStateManager::Complete();
}

void SPCityGameManager::ResetTime() { counterTime = Constant::SPCITY_PLAY_SESSION_TIME; }

// Leaves the ending to Update, so the ad check in EndRun still applies; the second passes only in
// Play with the countdown on.
void SPCityGameManager::End() { counterTime = 1; }

// The end states zeroed the clock, so without the refill Update would return at once and the new
// run would never end.
void SPCityGameManager::StartNextRun() {
  GameStateManager::Play();
  isCountDown = true;
  ResetTime();
}

void SPCityGameManager::ActiveCar(bool isActive) {
  CarController* car = ActivePlayerCar();
  if (!car) return;
  car->SetEngineRunning(isActive);
  car->SetCanControl(isActive);
}

void SPCityGameManager::OnGameStateChanged(GameState current, GameState last, const std::any& data) {
  GameManager::OnGameStateChanged(current, last, data);
  switch (current) {
    case GameState::Play:
      Time::SetTimeScale(1);
      ActiveCar(true);
      break;
    case GameState::Pause:
      Time::SetTimeScale(0);
      break;
    case GameState::WaitComplete:
    case GameState::Complete:
      // Also covers an end state that was not set by EndRun, where time could still be left.
      counterTime = 0;
      // The car waits at the kerb while the end screens are up; Play gives it back.
      ActiveCar(false);
      break;
    case GameState::Restart:
      // The pause panel only asks for the restart; the city starts the run again itself.
      StartCoroutine(DORestartRun());
      break;
    default:
      break;
  }
}

Routine SPCityGameManager::DORestartRun() {
  co_await NextFrame();  // out of the state broadcast that asked for it
  // Another state may have been set during the waited frame; the restart then gives way to it.
  if (GameStateManager::CurrentState() != GameState::Restart) co_return;
  // The state is still Restart here, so RespawnCar moves the car without giving control; the Play
  // below does that.
  RespawnCar();
  isCountDown = true;
  ResetTime();
  GameStateManager::Play();
}

void SPCityGameManager::RespawnCar() {
  CarsSpecialCityManager* lot = CarsSpecialCityManager::instance();
  GameObject* spawn = lot ? lot->carSpawnPosition.get() : nullptr;
  CarController* car = ActivePlayerCar();
  // Without a car or a spawn slot nothing is moved, but the respawn is still closed below.
  if (car && spawn) car->Transport(spawn->transform().position(), spawn->transform().rotation());
  // The fall took control away; the city gives it back with the car on its slot.
  if (car && GameStateManager::CurrentState() == GameState::Play) car->SetCanControl(true);
  isReSpawn = false;
  OnRespawn();
}

void SPCityGameManager::UpdateEvent(ESub type, float value) {
  // Accumulator and HUD are served independently, so either may be absent.
  if (SubMissionsProgressController* events = _eventController.get()) events->UpdateCurrentProgress(type, value);
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ShowEvent(type, value);
}

void SPCityGameManager::SetEventController(SubMissionsProgressController* controller) {
  _eventController = Ref<SubMissionsProgressController>(controller);
}

void SPCityGameManager::HideEvent(ESubMissionType type, float value) {
  int amount = EventReward(type, value);
  if (amount <= 0) return;  // nothing to pay, no coins to fly
  if (GameplayHud* hud = GameplayHud::Instance()) hud->EventMoneyVfx(type);
  if (UserDataManager* progress = UserDataManager::Instance()) progress->UpdateUserCoin(amount);
  Log::Info("[SPCity] event reward credited: " + std::to_string(amount));
}
