#pragma once
// A level's main mission: one bound per star, the 3-star bound first. A result P earns
// 3 - i stars at the first bound i with P <= bound, for time and points alike.
#include <cstdint>
#include <vector>

#include "data/Tallowin/EnumValues.h"

namespace Base::Tallowin {

struct MainMissionGameData {
  enum class EMainMissionType : std::int32_t { None = 0, Time = 1, Point = 2 };

  EMainMissionType missionType = EMainMissionType::None;
  std::vector<float> missionValue;  // seconds (Time) or points (Point)
};

inline const char* ToString(MainMissionGameData::EMainMissionType type) {
  switch (type) {
    case MainMissionGameData::EMainMissionType::None: return "None";
    case MainMissionGameData::EMainMissionType::Time: return "Time";
    case MainMissionGameData::EMainMissionType::Point: return "Point";
  }
  return "Unknown";
}

template <>
struct EnumValues<MainMissionGameData::EMainMissionType> {
  static constexpr std::array all = {MainMissionGameData::EMainMissionType::None,
                                     MainMissionGameData::EMainMissionType::Time,
                                     MainMissionGameData::EMainMissionType::Point};
};

}  // namespace Base::Tallowin
