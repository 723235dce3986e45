/*
 * Builds the waypoint path as a parent object with one child per point, and answers questions
 * about such a path by reading those children back. The order of the children is the driving
 * order, so no separate list has to be kept in step. Finding a path goes through LevelRampManager
 * first and falls back to a scene search.
 */
#include "gameplay/level/LevelWaypoints.h"

#include <string>

#include "gameplay/level/LevelFile.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

RampWaypointPath* LevelWaypoints::Build(Transform* parent, const std::vector<LevelWaypoint>& points) {
  GameObject* pathGo = GameObject::Create("Waypoints", parent);
  auto* path = pathGo->AddComponent<RampWaypointPath>();
  int index = 0;
  for (const LevelWaypoint& w : points) {
    GameObject* go = GameObject::Create("Waypoint " + std::to_string(index++), &pathGo->transform());
    go->transform().SetPosition(w.position);
    go->AddComponent<Waypoint>()->speed = w.speed;
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(kTriggerRadius);
    sphere->SetIsTrigger(true);
    // The layer keeps the trigger spheres out of ray casts that skip it, while they still act as
    // triggers.
    go->SetLayer(Physics::kIgnoreRaycastLayer);
  }
  return path;
}

std::vector<Transform*> LevelWaypoints::Points(const RampWaypointPath& path) {
  std::vector<Transform*> out;
  // Children without a Waypoint are skipped, so Count and IndexOf number real points only, not
  // child positions.
  for (Transform* child : path.transform().children())
    if (child->gameObject()->GetComponent<Waypoint>()) out.push_back(child);
  return out;
}

int LevelWaypoints::Count(const RampWaypointPath& path) { return static_cast<int>(Points(path).size()); }

int LevelWaypoints::IndexOf(const RampWaypointPath& path, const Transform* point) {
  std::vector<Transform*> points = Points(path);
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i] == point) return static_cast<int>(i);
  return -1;
}

RampWaypointPath* LevelWaypoints::PathStartingAt(const Transform* point) {
  LevelRampManager* level = LevelRampManager::Instance();
  return level && point ? level->GetWaypointsContainer(point) : nullptr;
}

// A path needs two points to give a direction, so shorter ones are passed over in both searches.
RampWaypointPath* LevelWaypoints::FindPath() {
  if (LevelRampManager* level = LevelRampManager::Instance())
    for (RampWaypointPath* path : level->waypointContainers)
      if (path && Count(*path) >= 2) return path;
  for (RampWaypointPath* path : GameObject::FindObjectsOfType<RampWaypointPath>())
    if (Count(*path) >= 2) return path;
  return nullptr;
}

float LevelWaypoints::SpeedAt(const Transform& point) {
  auto* w = point.gameObject()->GetComponent<Waypoint>();
  // A point without a Waypoint gets the same 60 km/h that a new Waypoint starts with.
  return w ? w->speed : 60;
}
