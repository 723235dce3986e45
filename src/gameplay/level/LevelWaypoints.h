#pragma once
// The level's AI waypoint path as scene objects: a RampWaypointPath (the level manager
// collects it) whose points are its child objects in driving order. Each point carries a small
// trigger sphere, so the car passing it gets a trigger contact (the wrong-way alert listens),
// and a Waypoint with the speed the bot driver aims for on the way to it.
//
// The helpers below read a path through its point objects, so they work on any path built by
// the level builder.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

class RampWaypointPath;
class Transform;
struct LevelWaypoint;

class Waypoint : public Component {
 public:
  float speed = 60;  // km/h
  std::string_view TypeName() const override { return "Waypoint"; }
};

namespace LevelWaypoints {
inline constexpr float kTriggerRadius = 3;
// Creates the path object "Waypoints" under `parent` with one child per point.
RampWaypointPath* Build(Transform* parent, const std::vector<LevelWaypoint>& points);
// The path points of `path` in order.
std::vector<Transform*> Points(const RampWaypointPath& path);
int Count(const RampWaypointPath& path);
// Index of `point` in `path`, or -1.
int IndexOf(const RampWaypointPath& path, const Transform* point);
// The loaded level's path whose first point is `point` (the level manager's paths), or null.
RampWaypointPath* PathStartingAt(const Transform* point);
// The first path of the loaded level (the level manager's, else any in the scene), or null.
RampWaypointPath* FindPath();
float SpeedAt(const Transform& point);
}  // namespace LevelWaypoints
