/*
 * Plays a level by itself: a component waits for the level, obtains a car and a waypoint path, and
 * hands both to a driver that writes the car's inputs each frame during Play. Each driving step
 * first locates the car on the path, then derives steering from a point further along and pedals
 * from a target speed. The segment index found by the first step is shared by the other two, so
 * locating must come first. Speeds are in km/h, distances in metres.
 */
#include "gameplay/level/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Base/GameStateManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/LevelWaypoints.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/vehicle/CarController.h"

namespace {
constexpr float kTeleportDistance = 8;    // m in one frame: the car was put somewhere else
constexpr float kDeceleration = 6;        // m/s^2 the bot plans its braking with
constexpr float kStuckSeconds = 2.5f;
constexpr float kReverseSeconds = 1.5f;

// Nearest point of segment a-b to p, as the fraction along it (unclamped).
float Fraction(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
  glm::vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // A segment of no length counts as already passed, which avoids dividing by zero and lets Locate
  // step over doubled waypoints.
  return len2 < 1e-6f ? 1.0f : glm::dot(p - a, ab) / len2;
}

float DistanceToSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
  float t = std::clamp(Fraction(a, b, p), 0.0f, 1.0f);
  return glm::distance(a + (b - a) * t, p);
}
}  // namespace

// ---- AutopilotDriver ----------------------------------------------------------------------

void AutopilotDriver::SetPath(std::vector<Point> points) {
  points_ = std::move(points);
  segment_ = 0;
  endReached_ = false;
  located_ = false;
}

void AutopilotDriver::SetPath(const RampWaypointPath& path) {
  std::vector<Point> points;
  for (Transform* t : LevelWaypoints::Points(path)) points.push_back({t->position(), LevelWaypoints::SpeedAt(*t)});
  SetPath(std::move(points));
}

// Finds the nearest segment and stores it in `segment_`. Normally only one segment back to three
// ahead are tried, so a path that crosses or runs beside itself cannot pull the car onto a distant
// stretch; `anywhere` searches the whole path. It needs at least two points, which Drive checks.
void AutopilotDriver::Locate(const glm::vec3& position, bool anywhere) {
  int last = static_cast<int>(points_.size()) - 2;
  int from = anywhere ? 0 : std::max(0, segment_ - 1);
  int to = anywhere ? last : std::min(last, segment_ + 3);
  float best = std::numeric_limits<float>::max();
  int bestIndex = segment_;
  for (int i = from; i <= to; ++i) {
    float d = DistanceToSegment(points_[i].position, points_[i + 1].position, position);
    // The 1 cm margin keeps the earlier segment when two are practically equally near, as at their
    // shared corner.
    if (d < best - 0.01f) {
      best = d;
      bestIndex = i;
    }
  }
  segment_ = bestIndex;
  // Distances are measured to clamped segments, so a car just past a corner may still be matched
  // to the segment behind it. Moving on while the fraction is 1 or more corrects that; the last
  // segment is kept and sets `endReached_` instead.
  while (segment_ < last && Fraction(points_[segment_].position, points_[segment_ + 1].position, position) >= 1)
    ++segment_;
  endReached_ = segment_ == last &&
                Fraction(points_[segment_].position, points_[segment_ + 1].position, position) >= 1;
}

// Walks along the path from the car's projection until the distance is used up. With 5 m left on
// this segment, a 12 m request lands 7 m into the next. Past the last point the final direction is
// extended, so there is still a point ahead to steer at.
glm::vec3 AutopilotDriver::LookAhead(const glm::vec3& position, float distance) const {
  const glm::vec3& a0 = points_[segment_].position;
  const glm::vec3& b0 = points_[segment_ + 1].position;
  float t = std::clamp(Fraction(a0, b0, position), 0.0f, 1.0f);
  glm::vec3 from = a0 + (b0 - a0) * t;
  for (std::size_t i = static_cast<std::size_t>(segment_) + 1; i < points_.size(); ++i) {
    glm::vec3 to = points_[i].position;
    float len = glm::distance(from, to);
    if (len >= distance) return from + (to - from) * (distance / std::max(len, 1e-4f));
    distance -= len;
    from = to;
  }
  glm::vec3 dir = points_.back().position - points_[points_.size() - 2].position;
  return points_.back().position + glm::normalize(dir) * distance;
}

// A waypoint's speed holds for the stretch leading up to it, so a later one must be reached by the
// point before it. The limit is the speed from which planned braking gets there, sqrt(v^2 + 2as):
// for 36 km/h in 50 m, sqrt(100 + 600) = 26.5 m/s, about 95 km/h.
float AutopilotDriver::TargetSpeed(const glm::vec3& position) const {
  float target = points_[segment_ + 1].speed;
  // Slow down in time for a slower stretch ahead.
  float along = glm::distance(position, points_[segment_ + 1].position);
  for (std::size_t i = static_cast<std::size_t>(segment_) + 2; i < points_.size(); ++i) {
    float v = points_[i].speed / 3.6f;
    float reach = std::sqrt(v * v + 2 * kDeceleration * along) * 3.6f;
    target = std::min(target, reach);
    along += glm::distance(points_[i - 1].position, points_[i].position);
    // From 150 m even a full stop allows about 153 km/h, so points further on hardly matter.
    if (along > 150) break;
  }
  return target;
}

void AutopilotDriver::Drive(CarController& car, float dt) {
  if (!HasPath()) return;
  glm::vec3 position = car.transform().position();
  // `located_` guards the first frame, when `lastPosition_` holds no real position yet. Both a
  // first frame and a jump call for a search of the whole path.
  bool teleported = located_ && glm::distance(position, lastPosition_) > kTeleportDistance;
  Locate(position, !located_ || teleported);
  located_ = true;
  lastPosition_ = position;
  if (teleported) stuckTime_ = reverseTime_ = 0;

  float speed = car.speed();
  // The aim point moves out with speed: 7 m at rest, about 19.5 m at 100 km/h.
  float lookAhead = 7 + speed / 3.6f * 0.45f;
  glm::vec3 local = car.transform().InverseTransformPoint(LookAhead(position, lookAhead));
  // Flooring z at 0.1 treats a point behind the car as lying to its side, which gives a hard turn.
  // The gain of 2.2 reaches full lock at about 26 degrees.
  float angle = std::atan2(local.x, std::max(local.z, 0.1f));
  float steer = std::clamp(angle * 2.2f, -1.0f, 1.0f);

  float target = endReached_ ? 0 : TargetSpeed(position);
  float error = target - speed;
  // At the target speed a quarter throttle remains; full throttle starts 12.5 km/h below it.
  // Braking waits until the car is more than 6 km/h too fast, so between 3 and 6 over it coasts
  // and the pedals don't alternate.
  float throttle = error > -3 ? std::clamp(0.25f + error * 0.06f, 0.0f, 1.0f) : 0.0f;
  // The brake input also backs the car up, as the reversing branch below uses it, so it is applied
  // only while the car rolls forward.
  float brake = error < -6 && car.forwardSpeed() > 1 ? std::clamp(-error * 0.04f, 0.0f, 1.0f) : 0.0f;
  if (endReached_) {
    throttle = 0;
    brake = car.forwardSpeed() > 0.5f ? 1.0f : 0.0f;
  }

  // Pinned against something: back off for a moment with the wheels turned the other way.
  if (reverseTime_ > 0) {
    reverseTime_ -= dt;
    car.SetThrottleInput(0);
    car.SetBrakeInput(1);
    car.SetSteerInput(-steer);
    return;
  }
  // Only a grounded car that is asked to accelerate and barely moves counts as stuck. One frame
  // that fails the test restarts the count, so a slow start or a jump doesn't trigger reversing.
  if (car.isGrounded() && throttle > 0.5f && speed < 2 && !endReached_)
    stuckTime_ += dt;
  else
    stuckTime_ = 0;
  if (stuckTime_ > kStuckSeconds) {
    stuckTime_ = 0;
    reverseTime_ = kReverseSeconds;
  }

  car.SetThrottleInput(throttle);
  car.SetBrakeInput(brake);
  car.SetSteerInput(steer);
  car.SetHandbrakeInput(0);
}

// ---- Autopilot ------------------------------------------------------------------------------

void Autopilot::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    // Only the first Complete counts, so the delayed quit is started once.
    if (current != GameState::Complete || completeSeen_) return;
    completeSeen_ = true;
    if (quitAfterComplete >= 0) StartCoroutine(DOQuitLater(quitAfterComplete));
  });
}

void Autopilot::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(stateToken_); }

// Works in stages, each retried every frame until it succeeds: get a car, find the path, drive.
// The first two may finish while the run is still Ready, but inputs are written only in Play.
void Autopilot::Update() {
  GameState state = GameStateManager::CurrentState();
  if (!car_) {
    // A level is there to be played once both scenes are up and the run is Ready.
    GameManager* gm = GameManager::Instance();
    if (!gm || !LevelRampManager::Instance()) return;
    CarController* car = nullptr;
    if (state == GameState::Ready) car = chooseDriverAndGetIn ? chooseDriverAndGetIn() : ChooseFirstDriverAndGetIn();
    // The driver may already sit in a car (chosen by hand, or seated late).
    if (!car && state == GameState::Play) car = gm->ActivePlayerCar();
    if (!car) return;
    car->externalInput = true;
    car_ = car;
    // Dropping the path makes the next step look it up again and give the driver a fresh start for
    // this car.
    path_.reset();
    Log::Info("[Autopilot] driving " + car->gameObject()->name());
  }
  if (!path_) {
    RampWaypointPath* path = LevelWaypoints::FindPath();
    if (!path) return;
    path_ = path;
    driver_.SetPath(*path);
  }
  if (state == GameState::Play) driver_.Drive(*car_, Time::deltaTime());
}

Routine Autopilot::DOQuitLater(float seconds) {
  co_await WaitForSecondsRealtime(seconds);
  Log::Info("[Autopilot] level played to the end");
  Engine::RequestQuit();
}
