#pragma once
// The best result of one ramp level. Mission types are stored by name ("Time", "AirTime").
#include <cstdint>
#include <string>
#include <vector>

namespace Base::Tallowin {

struct UserLevelDataMainMission {
  std::string missionType;
  std::int32_t missionStar = 0;  // 0 to 3
};

struct UserLevelDataSubMission {
  std::string missionType;
  std::int32_t missionStar = 0;  // 0 or 1
};

struct UserLevelData {
  std::int32_t levelID = 0;
  UserLevelDataMainMission mainMission;
  std::vector<UserLevelDataSubMission> subMissions;  // in the level's sub-mission order
};

}  // namespace Base::Tallowin
