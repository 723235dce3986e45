#pragma once
// The HUD's main-mission bar: accumulates the progress of one main mission type while the
// ramp main mission runs. When enabled under a ramp manager it registers itself as that
// manager's `mainMissionProgressController`.
//
// Variants: `MissionPointProgressController` shows the points as a plain number after each
// update; `MissionTimeProgressController` feeds the time itself every frame (frame time, so
// paused time does not count) and shows it as "mm:ss:fff" (65.25 s reads 01:05:250).
#include <string>

#include "data/Tallowin/MainMissionGameData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Text;

class MissionProgressController : public Component {
 public:
  using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;

  float currentProgress = 0;
  Ref<Text> progressText;
  EMainMissionType missionType = EMainMissionType::None;

  void OnEnable() override;
  // Adds `value` when the ramp main mission runs and `missionType` is this bar's.
  virtual void UpdateCurrentProgress(EMainMissionType type, float value);
  float GetCurrentProgress() const { return currentProgress; }
  void UpdateProgressText(const std::string& text);
  std::string_view TypeName() const override { return "MissionProgressController"; }
};

class MissionPointProgressController : public MissionProgressController {
 public:
  MissionPointProgressController() { missionType = EMainMissionType::Point; }
  void UpdateCurrentProgress(EMainMissionType type, float value) override;
  std::string_view TypeName() const override { return "MissionPointProgressController"; }
};

class MissionTimeProgressController : public MissionProgressController {
 public:
  MissionTimeProgressController() { missionType = EMainMissionType::Time; }
  void Update() override;
  void UpdateCurrentProgress(EMainMissionType type, float value) override;
  std::string_view TypeName() const override { return "MissionTimeProgressController"; }

  // "mm:ss:fff" of a duration in seconds (minutes wrap at 60, as a time-of-day format does).
  static std::string FormatTime(float seconds);
};
