#pragma once
// The screens that close a car-jump level (the menu shell opens them by the game state):
//   UIJumpSuccessController      a good landing: the rating, one pay-out line for the distance
//                                and one for the time in the air (JumpReward.h), the total
//                                credited at once; Home, Replay, Next (after 2 s)
//   UIBonusJumpMode              five times the total by a rewarded video, or go on to the
//                                next jump level (the last one wraps to the first)
//   UIReviveJumpModeController   the countdown ran out: 5 s to revive by a rewarded video (30 s
//                                more on the clock); at 0 game over, and Skip replaces Revive
//   UIJumpBadController          game over: 100 coins each time it opens; Home, Replay, Skip
// The next jump level becomes the current one only once its scene has loaded.
#include <memory>
#include <string>
#include <vector>

#include "menus/LevelEndScreens.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiBuilder.h"

class Button;
class RectTransform;
class RewardItemController;
class Text;
class TimerController;
class UIAnim;

// The jump level after the current one, 0 after the last.
int NextJumpLevel();
// Loads the current jump level again.
void ReloadCurrentJumpLevel();

class UIJumpSuccessController : public Component {
 public:
  static constexpr float kButtonsDelay = 2;
  static constexpr float kCountSeconds = 2;

  UIAnim* uiAnim = nullptr;
  Text* ratingTxt = nullptr;
  Text* totalRewardTxt = nullptr;
  Button* btnHome = nullptr;
  Button* btnReplay = nullptr;
  Button* btnNext = nullptr;
  std::vector<RewardItemController*> rewardItems;
  RectTransform* rewardItemContainer = nullptr;
  int totalReward = 0;

  static UIJumpSuccessController* Build(UiParent parent);
  void FetchData();
  void SetActiveButtons(bool isActive);
  void ActionHome();
  void ActionReplay();
  void ActionNext();
  void Clear();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIJumpSuccessController"; }

 private:
  void Hide();
  int homeToken_ = 0, replayToken_ = 0, nextToken_ = 0;
  std::shared_ptr<bool> alive_;
};

class UIBonusJumpMode : public BonusOffer {
 public:
  static constexpr int kMultiplier = 5;

  Text* x5Txt = nullptr;

  UIBonusJumpMode();
  static UIBonusJumpMode* Build(UiParent parent);
  // Next and miss-out go on to the next jump level.
  void ListenerNext() override;
  void ListenerMissout() override;
  void ListenerReplay();

  std::string_view TypeName() const override { return "UIBonusJumpMode"; }

 private:
  Text* MultipliedTxt() const override { return x5Txt; }
  void GoOn();
};

class UIReviveJumpModeController : public ReviveOffer {
 public:
  UIAnim* uiAnim = nullptr;
  Button* btnSkip = nullptr;

  static UIReviveJumpModeController* Build(UiParent parent);
  void Show() override;
  void Hide() override;
  void ListenerSkip();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIReviveJumpModeController"; }

 private:
  // Control back and more time on the clock.
  void Revive() override;
  // Skip in place of Revive.
  void ShowGameOver() override;
  int skipToken_ = 0;
};

class UIJumpBadController : public Component {
 public:
  static constexpr int kConsolation = 100;

  UIAnim* uiAnim = nullptr;
  Text* totalRewardTxt = nullptr;
  Button* btnHome = nullptr;
  Button* btnReplay = nullptr;
  Button* btnSkip = nullptr;

  static UIJumpBadController* Build(UiParent parent);
  void FetchData();
  void ActionHome();
  void ActionReplay();
  void ActionSkip();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIJumpBadController"; }

 private:
  void Hide();
  int homeToken_ = 0, replayToken_ = 0, skipToken_ = 0;
};
