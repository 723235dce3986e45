#pragma once
// What the gameplay managers and level objects ask of a scene's heads-up display. The HUD
// decides how things look; callers only say what happened. One HUD per gameplay scene: the
// first one created becomes `Instance()` (it registers itself in its constructor, and the
// reference reads null once that object is gone, so the next scene's HUD takes over).
//
// Callers go through `GameplayHud::Instance()` and do nothing when it is null (a scene without
// a HUD, a headless test). Operations a kind of HUD does not show (the ramp HUD has no jump
// counter) keep their do-nothing defaults.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "data/Tallowin/MainMissionGameData.h"
#include "data/Tallowin/SubMissionGameData.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"


// Outcome of a car jump, also the rating picture the jump HUD shows.
enum class FinishType { None = 0, Fail = 1, NotBad = 2, Great = 3, Excellent = 4 };

// Look of the HUD's repair button.
enum class RepairState { None = 0, Waring = 1, Alert = 2 };

inline const char* ToString(FinishType type) {
  switch (type) {
    case FinishType::None: return "None";
    case FinishType::Fail: return "Fail";
    case FinishType::NotBad: return "NotBad";
    case FinishType::Great: return "Great";
    case FinishType::Excellent: return "Excellent";
  }
  return "Unknown";
}

inline const char* ToString(RepairState state) {
  switch (state) {
    case RepairState::None: return "None";
    case RepairState::Waring: return "Waring";
    case RepairState::Alert: return "Alert";
  }
  return "Unknown";
}

class GameplayHud : public Component {
 public:
  using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;
  using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;

  GameplayHud() {
    if (!Instance()) instance_ = Ref<GameplayHud>(this);
  }
  ~GameplayHud() override {
    if (instance_.get() == this) instance_.reset();
  }

  // The scene's HUD, or null (also while its object is being destroyed).
  static GameplayHud* Instance() {
    GameplayHud* hud = instance_.get();
    if (!hud || hud->IsDestroyRequested() || !hud->gameObject() || hud->gameObject()->IsDestroyRequested())
      return nullptr;
    return hud;
  }

  // ---- every HUD ---------------------------------------------------------------------
  // The driver has been chosen: turn on its on-foot controls and show them.
  virtual void ActivePlayer(GameObject* player) = 0;
  // On-foot controls and camera when `isCharacter`, car controls and camera otherwise.
  virtual void SwitchControl(bool isCharacter) = 0;
  // Blinks the repair button for the car's damage state; the same state twice changes nothing.
  virtual void SetRepairStatus(RepairState state) = 0;
  // The get-out-of-vehicle, get-in-vehicle and try-car buttons the level managers switch.
  virtual void SetGetOutVehicleActive(bool /*active*/) {}
  virtual void SetGetInVehicleActive(bool /*active*/) {}
  virtual void SetTryCarActive(bool /*active*/) {}
  // The level preview's panels (skip-preview button, character selection).
  virtual void SetSkipPreviewActive(bool /*active*/) {}
  // Shows or hides the mode scene's driver choice; every kind of HUD has the same one
  // (defined beside it, in menus/UISelectCharacterController.cpp).
  virtual void SetSelectCharacterActive(bool active);

  // ---- ramp and special city ---------------------------------------------------------
  // One step of sub-mission progress, for the event banners.
  virtual void ShowEvent(ESubMissionType /*missionType*/, float /*value*/) {}
  // ---- ramp --------------------------------------------------------------------------
  // Shows the progress widget of the level's main mission.
  virtual void ShowMainMissionProgress(EMainMissionType /*missionType*/) {}
  // A save point after the start line was passed.
  virtual void ShowCheckPointVfx() {}
  virtual void ShowWrongWayAlertVfx() {}
  virtual void HideWrongWayAlertVfx() {}

  // ---- car jump ----------------------------------------------------------------------
  virtual void ActiveCounterTimer(bool /*isActive*/) {}
  virtual void ActiveReward(bool /*isActive*/) {}
  virtual void UpdateCounterTimer(float /*seconds*/) {}
  virtual void UpdateReward(float /*distance*/, float /*timeOnAir*/) {}
  virtual void ShowCompleteImg(FinishType /*type*/) {}
  virtual void ShowTextFinish(GameObject* /*target*/) {}

  // ---- special city ------------------------------------------------------------------
  // A retiring banner of that type pays: fly coin icons from it to the money counter.
  virtual void EventMoneyVfx(ESubMissionType /*missionType*/) {}
  virtual void SpawnIconMoney(glm::vec2 /*startPosition*/, int /*amount*/) {}
  // The end of a timed run: one of the double or triple coin offers.
  virtual void ShowRewardPopup() {}
  virtual void ShowCoinRewardPopup(std::function<void()> onHideComplete) {
    if (onHideComplete) onHideComplete();
  }
  virtual void ShowSelectModePopup() {}

 private:
  static inline Ref<GameplayHud> instance_;
};
