#pragma once
// The shipped level files that are ramp courses (the special city's file is no course: no
// finish, no level to unlock).
#include <string>
#include <vector>

#include "gameplay/level/LevelFile.h"
#include "gameplay/level/LevelScenes.h"

inline std::vector<std::string> ShippedRampCourses() {
  std::vector<std::string> out;
  int season = 0, level = 0;
  for (const std::string& scene : LevelLoader::ShippedLevels())
    if (ParseRampLevelScene(scene, season, level)) out.push_back(scene);
  return out;
}
