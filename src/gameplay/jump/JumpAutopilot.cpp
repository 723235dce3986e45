/*
 * Plays a jump level without a player. The state listener set up in Awake resets the run on Ready
 * and notes how it ended, while Update does the work in order: log a pending landing, get hold of
 * a car, turn the waypoints into a driver path, then steer. Each step that cannot be done yet
 * returns and is tried again on the next update, so the level, the car and the path may turn up in
 * different frames.
 */
#include "gameplay/jump/JumpAutopilot.h"

#include <cstdio>

#include "Base/GameStateManager.h"
#include "gameplay/jump/JumpGameManager.h"
#include "gameplay/jump/JumpReward.h"
#include "gameplay/jump/LevelJumpManager.h"
#include "gameplay/level/LevelWaypoints.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarController.h"

const char* JumpAutopilot::ToString(Style style) {
  switch (style) {
    case Style::Slow: return "slow";
    case Style::TopSpeed: return "top speed";
    case Style::Boosted: return "boosted";
  }
  return "?";
}

void JumpAutopilot::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    if (current == GameState::Ready) {
      // A new level: take the wheel again.
      car_.reset();
      // With the flag cleared, the next Update that holds a car reads the waypoints again instead
      // of driving the last level's path.
      pathSet_ = false;
      endSeen_ = false;
    }
    if (!LevelJumpManager::Instance()) return;
    // Logged on the next update: the jump manager rates the landing after this broadcast.
    if (current == GameState::WaitComplete) landing_ = Landing::Good;
    if (current == GameState::WaitGameOver) landing_ = Landing::Bad;
    // Only the first end state after a Ready starts the quit timer. A quitAfterEnd of 0 still
    // quits; a negative value does not.
    if ((current == GameState::Complete || current == GameState::GameOver) && !endSeen_) {
      endSeen_ = true;
      if (quitAfterEnd >= 0) StartCoroutine(DOQuitLater(quitAfterEnd));
    }
  });
}

void JumpAutopilot::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(stateToken_); }

bool JumpAutopilot::TakeWheel() {
  GameManager* gm = JumpGameManager::Instance();
  if (!gm || !LevelJumpManager::Instance()) return false;
  GameState state = GameStateManager::CurrentState();
  CarController* car = nullptr;
  if (state == GameState::Ready)
    car = Autopilot::chooseDriverAndGetIn ? Autopilot::chooseDriverAndGetIn() : ChooseFirstDriverAndGetIn();
  // Once play has begun the choice of driver is over, so the car already active is taken as it is.
  if (!car && state == GameState::Play) car = gm->ActivePlayerCar();
  if (!car) return false;
  car->externalInput = true;
  car_ = car;
  Log::Info(std::string(TAG) + "driving " + car->gameObject()->name() + ", " + ToString(style));
  return true;
}

void JumpAutopilot::Update() {
  // This stands before the car check, so a landing is logged even when no car is held any more.
  if (landing_ != Landing::None) {
    LogLanding(landing_ == Landing::Good);
    landing_ = Landing::None;
  }
  if (!car_ && !TakeWheel()) return;
  if (!pathSet_) {
    RampWaypointPath* path = LevelWaypoints::FindPath();
    // pathSet_ stays false here, so the search is repeated until the waypoints are there.
    if (!path) return;
    std::vector<AutopilotDriver::Point> points;
    for (Transform* t : LevelWaypoints::Points(*path)) {
      AutopilotDriver::Point p{t->position(), LevelWaypoints::SpeedAt(*t)};
      // This caps the speed and never raises it: with slowSpeed 50, a point marked 90 becomes 50
      // and one marked 30 stays 30.
      if (style == Style::Slow) p.speed = std::min(p.speed, slowSpeed);
      // The first point stays on the start pad; the lane runs beside the pads from there on.
      if (style == Style::TopSpeed && !points.empty()) p.position.x += laneOffset;
      points.push_back(p);
    }
    driver_.SetPath(std::move(points));
    pathSet_ = true;
  }
  JumpGameManager* jump = JumpGameManager::Instance();
  CarController& car = *car_;
  if (GameStateManager::CurrentState() != GameState::Play || !jump) return;
  if (jump->IsJumping()) {
    // In the air: hands off, nitro as the style says.
    car.SetThrottleInput(0);
    car.SetBrakeInput(0);
    car.SetSteerInput(0);
    car.SetBoostInput(style == Style::Boosted ? 1.0f : 0.0f);
    return;
  }
  driver_.Drive(car, Time::deltaTime());
  // On the ground the nitro waits for isStart, so none is spent on the way to the start gate.
  car.SetBoostInput(style == Style::Boosted && jump->IsStart() ? 1.0f : 0.0f);
}

void JumpAutopilot::LogLanding(bool good) const {
  JumpGameManager* jump = JumpGameManager::Instance();
  if (!jump) return;
  char line[200];
  if (good)
    std::snprintf(line, sizeof line, "landed: %s at %.2f m after %.2f s in the air, %d coins", ::ToString(jump->FinishType()),
                  static_cast<double>(jump->Distance()), static_cast<double>(jump->CurrentPlayTime()),
                  JumpReward::Total(jump->FinishType(), jump->Distance(), jump->CurrentPlayTime()));
  else
    std::snprintf(line, sizeof line, "touched down before the end gate: Fail");
  Log::Info(std::string(TAG) + line);
}

// Waits in real time, so a time scale of 0 does not hold up the quit.
Routine JumpAutopilot::DOQuitLater(float seconds) {
  co_await WaitForSecondsRealtime(seconds);
  Log::Info(std::string(TAG) + "jump played to the end");
  Engine::RequestQuit();
}
