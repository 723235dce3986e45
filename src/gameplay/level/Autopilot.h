#pragma once
// The bot player of a ramp level: once the level is Ready it picks the driver (the game's own
// "driver chosen" step, which sets Play), seats it in a car and drives that car along the
// level's AI waypoint path, aiming at the speed each waypoint asks for.
//
// Driving is pure pursuit: the car steers at a point a speed-dependent distance ahead along the
// path, and throttle and brake hold the target speed. After a respawn (the car jumps to a save
// point) it finds its place on the path again; a car stuck against something backs off.
//
// `AutopilotDriver` is the driving part alone (tests and tools drive a bare car with it);
// `Autopilot` is the component that plays the whole level.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CarController;
class RampWaypointPath;

class AutopilotDriver {
 public:
  struct Point {
    glm::vec3 position;
    float speed;  // km/h
  };

  void SetPath(std::vector<Point> points);
  void SetPath(const RampWaypointPath& path);
  bool HasPath() const { return points_.size() >= 2; }
  // Sets the car's inputs for this frame.
  void Drive(CarController& car, float dt);
  // The path segment the car is on (from point i to i + 1).
  int segment() const { return segment_; }
  // Whether the car is past the last point.
  bool AtEnd() const { return segment_ >= static_cast<int>(points_.size()) - 2 && endReached_; }

 private:
  void Locate(const glm::vec3& position, bool anywhere);
  glm::vec3 LookAhead(const glm::vec3& position, float distance) const;
  float TargetSpeed(const glm::vec3& position) const;

  std::vector<Point> points_;
  int segment_ = 0;
  bool endReached_ = false;
  bool located_ = false;
  glm::vec3 lastPosition_{0};
  float stuckTime_ = 0;
  float reverseTime_ = 0;
};

class Autopilot : public Component {
 public:
  // What the bot does to choose a driver and get into a car (it returns the car, or null while
  // that is not possible yet). Unset: the first driver of the scene gets into the first
  // playable car of the lot, as a player choosing would (ChooseFirstDriverAndGetIn).
  static inline std::function<CarController*()> chooseDriverAndGetIn;
  // Asked to stop the game this many seconds after Complete (< 0: never).
  float quitAfterComplete = -1;

  CarController* car() const { return car_.get(); }
  const AutopilotDriver& driver() const { return driver_; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  Routine DOQuitLater(float seconds);

  AutopilotDriver driver_;
  Ref<CarController> car_;
  Ref<RampWaypointPath> path_;
  int stateToken_ = 0;
  bool completeSeen_ = false;
};
