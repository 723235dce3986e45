#pragma once
// A plain heads-up read-out for a gameplay scene until the designed HUD screens exist: speed
// and nitro, the game state, the main-mission bar (time or points), the level's sub-missions
// with their progress, respawns left, coins, the stunt banners, the checkpoint flash, the
// wrong-way alert and the repair state. Everything is text on one canvas.
//
// `Create()` builds the canvas with the main-mission bars (`MissionTimeProgressController`,
// `MissionPointProgressController`, both hidden until the level's one is shown on Play) and
// the run's `SubMissionsProgressController`, so a ramp scene needs nothing else to be judged.
//
// Banners follow the HUD rules in a simple form: one line per stunt type, a report adds to it,
// at most 3 at a time (a fourth retires the oldest), a line retires 3 s after its last report
// and then tells the mode manager (`HideEvent`) its total.
#include <string>
#include <vector>

#include "gameplay/GameplayHud.h"
#include "platform/core/Object.h"

class Canvas;
class Text;
class MissionProgressController;
class SubMissionsProgressController;

class GameplayReadout : public GameplayHud {
 public:
  static constexpr float kBannerLife = 3;       // seconds without a report
  static constexpr int kMaxBanners = 3;
  static constexpr float kCheckPointShown = 0.9f;  // the banner's slide in, hold and out

  // The read-out on its own canvas object `name`, with the bars and the accumulator unless the
  // scene makes its own (`withMissionControllers` false; the mission line then shows the
  // registered bar's progress).
  static GameplayReadout* Create(const std::string& name = "GameplayReadout", int sortingOrder = 5,
                                 bool withMissionControllers = true);

  // ---- widgets (made by Create) ---------------------------------------------------------
  Ref<Canvas> canvas;
  Ref<Text> speedTxt, nitroTxt, stateTxt, missionTxt, subMissionsTxt, respawnTxt, coinTxt, eventsTxt,
      checkPointTxt, wrongWayTxt, repairTxt, controlTxt;
  Ref<MissionProgressController> timeMissionProgress;
  Ref<MissionProgressController> pointMissionProgress;
  Ref<SubMissionsProgressController> subMissions;

  RepairState currentRepairState = RepairState::None;
  bool isCharacterControl = true;

  struct Banner {
    ESubMissionType missionType;
    float currentValue = 0;
    float timeDeactive = 0;
  };
  const std::vector<Banner>& Banners() const { return banners_; }
  // The text a banner of that type shows for a total ("x3", "1.20s", "12.50m").
  static std::string BannerText(ESubMissionType type, float total);

  // ---- GameplayHud ---------------------------------------------------------------------
  void ActivePlayer(GameObject* player) override;
  void SwitchControl(bool isCharacter) override;
  void SetRepairStatus(RepairState state) override;
  void ShowEvent(ESubMissionType missionType, float value) override;
  void ShowMainMissionProgress(EMainMissionType missionType) override;
  void ShowCheckPointVfx() override;
  void ShowWrongWayAlertVfx() override;
  void HideWrongWayAlertVfx() override;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  std::string_view TypeName() const override { return "GameplayReadout"; }

 private:
  bool leaving_ = false;  // the way back to the menu has been asked for
  void Retire(std::size_t index);
  void Refresh();

  std::vector<Banner> banners_;
  float checkPointLeft_ = 0;
  int stateToken_ = 0;
};
