/*
 * Runs a jump from the countdown to the verdict. Gates and landing grounds set the flags or change
 * the game state from outside; Update advances whichever phase those flags allow, and
 * OnGameStateChanged reacts to the result by taking control away, setting the rating and starting
 * the end sequence. A good landing passes through CheckLanding, which waits for the car to stop
 * before IEComplete runs, while a bad one goes straight to IEGameOver. The distance and flight
 * time hold their last values once isJumping is off, and the rating is read from them.
 */
#include "gameplay/jump/JumpGameManager.h"

#include <cmath>

#include "data/Constant.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/jump/JumpReward.h"
#include "gameplay/level/JumpModeLink.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

JumpGameManager* JumpGameManager::Instance() { return dynamic_cast<JumpGameManager*>(GameManager::Instance()); }

// Without user data the level is 0, so LevelText still yields a usable text for the analytics
// events.
int JumpGameManager::CurrentJumpLevel() {
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  return progress ? progress->GetCurrenJumpModeLevel() : 0;
}

std::string JumpGameManager::LevelText() { return Constant::JUMP_MODE_PREFIX + "_" + std::to_string(CurrentJumpLevel()); }

void JumpGameManager::Awake() {
  GameManager::Awake();
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_START_ALL_EVENT, {{FirebaseEvent::LEVEL_PARAM, LevelText()}});
}

void JumpGameManager::Start() { currentMode = ModeType::CarJump; }

void JumpGameManager::Update() {
  float dt = Time::deltaTime();
  CountDown(dt);
  CheckLanding();
  MeasureFlight(dt);
}

void JumpGameManager::CountDown(float dt) {
  // A spent timer returns here too, so the time-out fires once and cannot fire again until
  // counterTime is set above 0.
  if (!isStart || counterTime <= 0 || GameStateManager::CurrentState() != GameState::Play) return;
  counterTime -= dt;
  GameplayHud* hud = GameplayHud::Instance();
  // The last step may overshoot: 0.01 s left minus a 0.016 s frame gives -0.006, which the HUD
  // shows as 0.
  if (hud) hud->UpdateCounterTimer(std::max(counterTime, 0.0f));
  if (counterTime > 0) return;
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_JUMP_TIMEOUT, {{FirebaseEvent::LEVEL_PARAM, LevelText()}});
  GameStateManager::Revice(false);
}

void JumpGameManager::CheckLanding() {
  if (GameStateManager::CurrentState() != GameState::WaitComplete || isFinish) return;
  CarController* car = ActivePlayerCar();
  // The cast drops the fraction, so a car creeping at 0.9 already counts as standing and cannot
  // hold up the end.
  if (!car || static_cast<int>(car->speed()) > 0) return;
  // Set before the coroutine starts, because the state stays WaitComplete during its delay and the
  // next Update would otherwise start a second one.
  isFinish = true;
  StartCoroutine(IEComplete());
}

void JumpGameManager::MeasureFlight(float dt) {
  if (!isJumping) return;
  currentPlayTime += dt;
  LevelJumpLink* level = LevelJumpLink::Current();
  GameObject* gate = level ? level->TriggerEnd() : nullptr;
  GameObject* player = ActivePlayer();
  // If the gate or the car is gone, the last measured distance stays in place.
  if (gate && player) distance = glm::distance(gate->transform().position(), player->transform().position());
  if (GameplayHud* hud = GameplayHud::Instance()) hud->UpdateReward(distance, currentPlayTime);
  GiveUpWhenStranded(dt);
}

void JumpGameManager::GiveUpWhenStranded(float dt) {
  // A car that comes to rest past the end gate without touching a landing ground (on the ramp's
  // lip, on the valley floor) would wait for ever: no countdown runs any more.
  if (GameStateManager::CurrentState() != GameState::Play) return;
  CarController* car = ActivePlayerCar();
  bool resting = car && static_cast<int>(std::abs(car->speed())) == 0;
  // Only an unbroken rest counts: after 3 s at rest, one frame of movement puts the sum back to 0
  // and the full kStrandedTime is needed again.
  restingTime_ = resting ? restingTime_ + dt : 0;
  if (restingTime_ < kStrandedTime) return;
  restingTime_ = 0;
  Log::Info(std::string(TAG) + "the car stands past the end gate without landing: a bad jump");
  GameStateManager::WaitGameOver();
}

Routine JumpGameManager::IEComplete() {
  // The interstitial comes a second after Complete, over the success screen.
  co_await WaitForSecondsRealtime(kCompleteDelay);
  GameStateManager::Complete();
  co_await WaitForSecondsRealtime(kSuccessInterDelay - kCompleteDelay);
  ShowInterstitial("Success");
}

// The interstitial is requested before GameOver is broadcast, the reverse of the order in
// IEComplete.
Routine JumpGameManager::IEGameOver() {
  co_await WaitForSecondsRealtime(kGameOverDelay);
  ShowInterstitial("Bad");
  GameStateManager::GameOver();
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_FAILED_ALL_EVENT, {{FirebaseEvent::LEVEL_PARAM, LevelText()}});
}

void JumpGameManager::ShowInterstitial(const char* placement) {
  ::GameConfig* config = DataManager::GameConfig();
  // Only a loaded config with the switch off blocks the ad; with no config at all it is still
  // requested.
  if (config && !config->adInterOnComplete()) return;
  if (GameplayServices::showInterstitial)
    GameplayServices::showInterstitial([](AdEvent, AdType) {}, placement, "default", false);
  else
    Log::Warning(std::string(TAG) + "no interstitial front is wired");
}

void JumpGameManager::GrindToHalt() {
  CarController* car = ActivePlayerCar();
  Rigidbody* body = car ? car->rigidbody() : nullptr;
  if (!body) return;
  // The angular drag is raised as well, so that a tumbling car loses its spin along with its
  // speed.
  body->SetDrag(landingDrag);
  body->SetAngularDrag(landingDrag);
}

void JumpGameManager::SetControl(bool on) {
  if (CarController* car = ActivePlayerCar()) car->SetCanControl(on);
}

void JumpGameManager::OnGameStateChanged(GameState current, GameState last, const std::any& data) {
  GameManager::OnGameStateChanged(current, last, data);
  switch (current) {
    case GameState::Play:
      Time::SetTimeScale(1);
      break;
    case GameState::Pause:
      // This stops scaled time altogether, so anything that must go on during a pause has to wait
      // in real time.
      Time::SetTimeScale(0);
      break;
    case GameState::ReviceContinue:
      SetControl(false);
      break;
    case GameState::WaitGameOver:
      // WaitGameOver can come from a touch-down or from GiveUpWhenStranded. The flag lets only the
      // first one start the ending, so there is one ad request and one failure event per manager.
      if (gameOverStarted_) break;
      gameOverStarted_ = true;
      SetControl(false);
      SetOverType(::FinishType::Fail);
      StartCoroutine(IEGameOver());
      break;
    case GameState::WaitComplete:
      // Ending the flight first stops MeasureFlight, so the distance rated on the next line is
      // also the one later readers get while the car slides on.
      isJumping = false;
      SetOverTypeByDistance();
      SetControl(false);
      GrindToHalt();
      FirebaseManager::LogEvent(FirebaseEvent::LEVEL_WIN_ALL_EVENT, {{FirebaseEvent::LEVEL_PARAM, LevelText()}});
      break;
    default:
      break;
  }
}

void JumpGameManager::SetOverType(::FinishType type) {
  _finishType = type;
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ShowCompleteImg(type);
}

void JumpGameManager::SetOverTypeByDistance() { SetOverType(JumpReward::RatingForDistance(distance)); }

// Keeps one finish camera at most by destroying the former one. With the default offset, a landing
// at (0, 0, 100) puts the camera at (18, 9, 134).
void JumpGameManager::SpawnCamera(const glm::vec3& position) {
  if (cameraFinish) GameObject::Destroy(cameraFinish->gameObject());
  GameObject* go = GameObject::Create("CameraFinish");
  go->transform().SetPosition(position + cameraFinishOffset);
  auto* camera = go->AddComponent<VirtualCamera>();
  if (_virtualCameraController) camera->SetFieldOfView(_virtualCameraController->fieldOfView());
  if (GameObject* player = ActivePlayer()) camera->SetLookAt(&player->transform());
  camera->SetPriority(60);
  camera->Snap();
  cameraFinish = camera;
}

void JumpGameManager::PlayExplosion(bool isPlay) {
  if (CarController* car = ActivePlayerCar()) car->PlayExplosion(isPlay);
}
