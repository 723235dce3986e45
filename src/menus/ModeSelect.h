#pragma once
// The mode selection: one card per mode that shows whether the mode is open and, pressed, opens
// its level list or starts it. Doda ramp opens the ramp level list of its season; Free City the
// list of the city season once it is unlocked; Car Jump and Special City say they are coming.
// Back returns to the main menu bar (in the menu), or closes the panel during a special-city run.
#include <string>

#include "data/Tallowin/ModeData.h"
#include "platform/core/Component.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class Text;
class UIAnim;
class UIModeRampController;

class ModeButtonController : public Component {
 public:
  using ModeType = Base::Tallowin::ModeData::ModeType;

  Button* btn = nullptr;
  ModeType modeType = ModeType::None;
  Image* imgLockGO = nullptr;
  Text* descriptionUnlockTxt = nullptr;

  virtual bool IsGameModeUnlocked();
  virtual void BtnAction();
  virtual void SetDescriptionUnlock() {}
  void SetAction();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The analytics "screen_mode_click" of every press.
  void LogPress() const;
  int token_ = 0;
};

class RampModeBtnController : public ModeButtonController {
 public:
  UIModeRampController* uiRampMode = nullptr;
  UIAnim* uiSelectMode = nullptr;
  int seasonID = 0;
  void BtnAction() override;
  std::string_view TypeName() const override { return "RampModeBtnController"; }
};

class FreeCityModeBtnController : public ModeButtonController {
 public:
  UIModeRampController* uiRampMode = nullptr;
  UIAnim* uiSelectMode = nullptr;
  int seasonID = 1;
  void BtnAction() override;
  void SetDescriptionUnlock() override;
  std::string_view TypeName() const override { return "FreeCityModeBtnController"; }
};

class CarJumpModeBtnController : public ModeButtonController {
 public:
  UIAnim* uiSelectMode = nullptr;
  bool IsGameModeUnlocked() override { return true; }
  void BtnAction() override;
  std::string_view TypeName() const override { return "CarJumpModeBtnController"; }
};

class SpecialCityModeBtnController : public ModeButtonController {
 public:
  UIAnim* uiSelectMode = nullptr;
  void BtnAction() override;
  void SetDescriptionUnlock() override;
  std::string_view TypeName() const override { return "SpecialCityModeBtnController"; }
};

class UISelectModeController : public Component {
 public:
  UIAnim* anim = nullptr;
  Button* btnBack = nullptr;

  RampModeBtnController* rampButton = nullptr;
  FreeCityModeBtnController* freeCityButton = nullptr;

  static UISelectModeController* Build(UiParent parent);
  // The level list the ramp and free-city cards open (built after, so that it lies on top).
  void SetRampList(UIModeRampController* rampList);
  void BackAction();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UISelectModeController"; }

 private:
  int token_ = 0;
};
