#pragma once
// A level's sub-mission: one star when the run's progress of that kind reaches the target
// (for RaceTime: stays at or under it). The run's accumulators reuse this record.
#include <cstdint>

#include "data/Tallowin/EnumValues.h"

namespace Base::Tallowin {

struct SubMissionGameData {
  enum class ESubMissionType : std::int32_t {
    None = 0,
    NitroMeter = 1,     // 5 per second of boost
    NitroPickup = 2,    // pickups entered
    AirTime = 3,        // seconds airborne
    RaceTime = 4,       // seconds at the finish
    ObstacleCrash = 5,  // obstacles hit
    PerfectLevel = 6,   // 1 when no respawn was used
    Drift = 7,          // metres drifted
  };

  ESubMissionType missionType = ESubMissionType::None;
  float missionValue = 0;
};

inline const char* ToString(SubMissionGameData::ESubMissionType type) {
  using T = SubMissionGameData::ESubMissionType;
  switch (type) {
    case T::None: return "None";
    case T::NitroMeter: return "NitroMeter";
    case T::NitroPickup: return "NitroPickup";
    case T::AirTime: return "AirTime";
    case T::RaceTime: return "RaceTime";
    case T::ObstacleCrash: return "ObstacleCrash";
    case T::PerfectLevel: return "PerfectLevel";
    case T::Drift: return "Drift";
  }
  return "Unknown";
}

template <>
struct EnumValues<SubMissionGameData::ESubMissionType> {
  using T = SubMissionGameData::ESubMissionType;
  static constexpr std::array all = {T::None,     T::NitroMeter,    T::NitroPickup,  T::AirTime,
                                     T::RaceTime, T::ObstacleCrash, T::PerfectLevel, T::Drift};
};

}  // namespace Base::Tallowin
