#pragma once
// The car-jump level list (the mode button opens it in the debug mode; otherwise the button
// starts the player's highest jump level at once): one button per catalogue jump level, made
// one after the other (0.1 s apart) once the list has slid in and destroyed when it is hidden.
// An unlocked level starts at once; a locked one shakes. The highest level takes the focus.
#include <vector>

#include "menus/RampLevelList.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class Text;
class UIAnim;

// Starts jump level `levelID` from the menus: the menu panels hide, the optional "StartLevel"
// interstitial, then the level loads (JumpScenes.h). With `setCurrentNow` the current jump
// level is set before the load, otherwise once the level scene has loaded.
void StartJumpLevel(int levelID, bool setCurrentNow);

class LevelJumpBtnController : public LevelBtnController {
 public:
  static LevelJumpBtnController* Build(UiParent parent, int levelID);
  void Init(int levelID);
  // Starts the level.
  void Play() override;

  std::string_view TypeName() const override { return "LevelJumpBtnController"; }

 private:
  bool IsHighest() const override;
};

class UIModeJumpController : public Component {
 public:
  static constexpr float kButtonInterval = 0.1f;

  UIAnim* anim = nullptr;
  Button* btnBack = nullptr;
  RectTransform* levelsBtnContainer = nullptr;
  std::vector<LevelJumpBtnController*> levelBtns;

  static UIModeJumpController* Build(UiParent parent);
  void Show();
  void Hide();
  Routine CreateLevelButtons();
  void DeleteLevelButtons();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIModeJumpController"; }

 private:
  int token_ = 0;
  RoutineHandle creating_;
};
