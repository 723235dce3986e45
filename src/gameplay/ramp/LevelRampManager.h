#pragma once
// The ramp level scene's manager ("SS<season>_LV<level>"): its save points, the AI waypoint
// paths among its children, and the next-level unlock when the level is completed.
//
// Save point 0 is the start line: passing it starts the main mission and hides the HUD's
// get-out-of-vehicle button. Later save points play the HUD's checkpoint banner and the sound
// "CheckPoint".
#include <vector>

#include "gameplay/GameplayManagerBase.h"


// An AI waypoint path of the level: its child objects are the waypoints, in driving order.
// The wrong-way alert follows the path whose first waypoint the car touched.
class RampWaypointPath : public Component {
 public:
  // The waypoints (child transforms) in order.
  const std::vector<Transform*>& Waypoints() const;
  // Position of `waypoint` in the path, -1 when absent.
  int IndexOf(const Transform* waypoint) const;
  std::string_view TypeName() const override { return "RampWaypointPath"; }
};

class LevelRampManager : public LevelManager {
 public:
  static LevelRampManager* Instance();

  std::vector<RampWaypointPath*> waypointContainers;

  // The first path containing `firstWaypoint`, if that is its first waypoint; else null.
  RampWaypointPath* GetWaypointsContainer(const Transform* firstWaypoint) const;

  // Collects save points and waypoint paths.
  void Start() override;
  void SavePointEnter(SavePointController* savePoint) override;
  // Complete: unlocks the next level of the season (not past the last one).
  void OnGameStateChanged(GameState current, GameState last, const std::any& data) override;
  std::string_view TypeName() const override { return "LevelRampManager"; }

  // The unlock rule on its own: level >= highest and level + 1 < levelCount.
  static bool ShouldUnlockNext(int level, int highestLevel, int levelCount);
};
