#pragma once
// The ramp mode's pause panel: the common buttons, and the level's missions with their stars.
// The read-out is filled when the panel opens (not in the menu): the main mission's lines, as
// the level detail popup words them, with the stars the run has earned lit; each sub-mission's
// line with its star lit once the run's progress meets it. Closing empties it.
//
// Restart reloads "RampGamePlay" and the running level's scene behind the loading screen.
#include <string>
#include <vector>

#include "data/Tallowin/MainMissionGameData.h"
#include "data/Tallowin/SubMissionGameData.h"
#include "menus/UIPauseBase.h"

class Image;
class Text;

class UIPauseRampController : public UIPauseBase {
 public:
  std::vector<Ref<Text>> mainMissionTxt;   // one per main-mission value
  std::vector<Ref<Text>> subMissionTxt;    // one per sub-mission
  std::vector<Ref<Image>> mainMissionStars;
  std::vector<Ref<Image>> subMissionStars;

  void FetchData();
  void GetMainMissionStar();
  void SubMissionStar();
  void Clear();

  // The level detail popup's wording of a main mission (one line per value) and a sub-mission.
  static std::vector<std::string> MainMissionLabels(const Base::Tallowin::MainMissionGameData& mission);
  static std::string SubMissionLabel(const Base::Tallowin::SubMissionGameData& mission);

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIPauseRampController"; }

 protected:
  void RestartLevel() override;
};
