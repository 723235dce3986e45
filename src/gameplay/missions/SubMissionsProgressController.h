#pragma once
// The run's sub-mission accumulators, one per type in order of first report. On its first
// update it registers itself with the running mode: as the ramp manager's
// `subMissionsProgressController`, or as the special city's event controller; any other mode
// gets nothing. Under a ramp manager, reports before save point 0 or after the finish are
// ignored.
#include <vector>

#include "data/Tallowin/SubMissionGameData.h"
#include "platform/core/Component.h"

class SubMissionsProgressController : public Component {
 public:
  using SubMissionGameData = Base::Tallowin::SubMissionGameData;
  using ESubMissionType = SubMissionGameData::ESubMissionType;

  std::vector<SubMissionGameData> missions;

  void Start() override;
  void UpdateCurrentProgress(ESubMissionType missionType, float value);
  float GetCurrentProgress(ESubMissionType missionType) const;
  // A copy, in creation order.
  std::vector<SubMissionGameData> GetMissions() const { return missions; }
  std::string_view TypeName() const override { return "SubMissionsProgressController"; }
};
