#pragma once
// The ramp HUD (Doda ramp and free-city levels): the base HUD plus the main-mission read-out
// (time or crash budget, shown on Play for the level's mission), the checkpoint banner that
// slides across when a save point is passed, the wrong-way alert and the event banners.
//
// Its main-mission bars are the run's (MissionTimeProgressController or
// MissionPointProgressController register with the ramp manager when shown), so a ramp scene
// needs only the manager's sub-mission accumulator besides this HUD.
#include "gameplay/hud/UIGamePlayManager.h"

class EventsShowerController;
class MissionProgressController;

class UIRampGamePlayManager : public UIGamePlayManager {
 public:
  static constexpr float kCheckPointSlide = 0.2f;
  static constexpr float kCheckPointHold = 0.5f;
  static constexpr float kWrongWayFade = 2;

  Ref<RectTransform> checkPointImg;
  Ref<GameObject> wrongWayAlertContainer;
  Ref<Text> wrongWayText;
  Ref<Image> warningIcon;
  Ref<MissionProgressController> timeMissionProgress;
  Ref<MissionProgressController> pointMissionProgress;
  Ref<EventsShowerController> eventsShowerController;

  void ShowMainMissionProgress(EMainMissionType missionType) override;
  void ShowEvent(ESubMissionType missionType, float value) override;
  void ShowCheckPointVfx() override;
  void ShowWrongWayAlertVfx() override;
  void HideWrongWayAlertVfx() override;

  void Start() override;
  std::string_view TypeName() const override { return "UIRampGamePlayManager"; }

 protected:
  void Build() override;
  void OnGameStateChanged(GameState current, GameState last, const std::any& data) override;

 private:
  void BuildMission(RectTransform* area);
  void BuildCheckPoint(RectTransform* area);
  void BuildWrongWay(RectTransform* area);
  void BuildEvents(RectTransform* area);
  void ParkCheckPoint();
  void SlideCheckPoint(float x, float seconds, std::function<void()> then);
  // The width the checkpoint banner crosses: the car-control panel's.
  float CrossingWidth() const;
};
