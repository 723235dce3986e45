#pragma once
// The screens that close a ramp level:
//   UILevelCompleteController  stars of the main mission and of each sub-mission, one reward
//                              line per earning (counted up), the total credited at once
//   UIBonusReward              triple the total by a rewarded video, or go on (the miss-out
//                              button appears after 1 s); the jump's offer is the same
//                              BonusOffer with its own multiple and way on
//   UIReviveController         out of respawns: a 5 s count-down to revive by a rewarded video;
//                              at 0 it becomes the game-over screen with Restart and Home
//   UILevelFailController      a plain fail screen with Home and Restart
// The menu shell decides when each opens; these only add up, show and credit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Tallowin/SubMissionGameData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class RectTransform;
class Text;
class TimerController;
class UIAnim;

// What every end screen does with its buttons, pieces, coins and the mode-unlock popup.
namespace EndScreens {
// Adds `action` to the button once (token 0 means not subscribed) / removes it.
void Subscribe(Button* button, int& token, std::function<void()> action);
void Unsubscribe(Button* button, int& token);
void SetShown(Component* c, bool shown);
void SetShown(GameObject* go, bool shown);
// The earn event of the analytics service with where the coins came from.
void LogEarn(long long value, const std::string& position);
// A popup that comes first when the finished-level counter unlocks a mode; then `hideThis`
// and back to the mode selection. False when it does not apply.
bool ModeUnlockFirst(std::function<void()> hideThis);

// The texts and names of the bonus offer's card (the ramp's x3, the jump's x5).
struct BonusTexts {
  const char* titleId;
  const char* multipliedName;  // the card with the multiplied total
  const char* hintId;
  const char* buttonName;
  const char* buttonTextId;
};
}  // namespace EndScreens

class RewardItemController : public Component {
 public:
  Text* title = nullptr;
  Text* reward = nullptr;
  static RewardItemController* Build(UiParent parent);
  // Sets the title and counts the amount from 0 over 2 s.
  void SetReward(const std::string& titleText, int amount);
  std::string_view TypeName() const override { return "RewardItemController"; }
};

// One reward line of the complete screen: its title id ("" for a line with none) and amount.
struct RewardLine {
  std::string titleId;
  int amount = 0;
};

class UILevelCompleteController : public Component {
 public:
  using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;

  Button* btnNext = nullptr;
  Button* btnHome = nullptr;
  Button* btnReplay = nullptr;
  UIAnim* anim = nullptr;
  std::vector<Image*> mainMissionStars;
  std::vector<Image*> subMissionStars;
  std::vector<Text*> submissionTxt;
  RectTransform* rewardItemContainer = nullptr;
  std::vector<RewardItemController*> rewardItems;
  Text* totalText = nullptr;
  int totalReward = 0;

  static UILevelCompleteController* Build(UiParent parent);

  // The lines and total for a level reward and the run's sub-mission records (RaceTime gives
  // no line).
  static std::vector<RewardLine> RewardLines(int levelReward,
                                             const std::vector<Base::Tallowin::SubMissionGameData>& progress);

  void FetchData();
  void GetMainMissionStar();
  void SubMissionStar();
  void GetReward();
  void SetActiveButtons(bool isActive);
  void ListenerNext();
  void ListenerHome();
  void ListenerReplay();
  void Clear();
  void Hide();
  void ReturnToSelectModeScreen();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UILevelCompleteController"; }

 private:
  int nextToken_ = 0, homeToken_ = 0, replayToken_ = 0;
  std::shared_ptr<bool> alive_;
};

// The bonus offer that follows a finished level (the ramp's x3, the jump's x5): the earned total
// beside what a rewarded video makes of it, the miss-out button revealed after 1 s, and Next once
// the video has paid. Each mode says how the player goes on from it.
class BonusOffer : public Component {
 public:
  UIAnim* anim = nullptr;
  Button* btnX3 = nullptr;  // the multiply button
  Button* btnMissout = nullptr;
  Button* btnNext = nullptr;
  GameObject* previousRewardGO = nullptr;
  GameObject* indicator = nullptr;
  GameObject* bottom = nullptr;
  Text* priviousTxt = nullptr;
  int totalReward = 0;
  TweenPtr missoutTween;

  // Shows `total` and its multiple, subscribes the three buttons and reveals miss-out after 1 s.
  void Init(int total);
  void Show();
  // Hides the screen and the rectangle ad beside it.
  void Hide();
  // The rewarded video: once it has played, the rest of the multiple is credited and only Next
  // stays.
  void ListenerX3();
  virtual void ListenerNext() = 0;
  virtual void ListenerMissout() = 0;
  void Clear();
  void ReturnToSelectModeScreen();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // `logTag` starts the log line of the credited bonus.
  BonusOffer(int multiplier, const char* logTag) : multiplier_(multiplier), logTag_(logTag) {}
  // Builds the offer's card on `screen`'s backdrop into these widgets; returns the text of the
  // multiplied total.
  Text* BuildCard(UIAnim* screen, const EndScreens::BonusTexts& texts);
  // The text of the multiplied total, as the mode names it.
  virtual Text* MultipliedTxt() const = 0;

 private:
  int multiplier_;
  const char* logTag_;
  int x3Token_ = 0, missoutToken_ = 0, nextToken_ = 0;
  std::shared_ptr<bool> alive_;
};

class UIBonusReward : public BonusOffer {
 public:
  Text* x3Txt = nullptr;

  UIBonusReward();
  static UIBonusReward* Build(UiParent parent);

  // Next and miss-out go back to the ramp's level list.
  void ListenerNext() override;
  void ListenerMissout() override;
  void ListenerReplay();
  void ListenerHome();

  std::string_view TypeName() const override { return "UIBonusReward"; }

 private:
  Text* MultipliedTxt() const override { return x3Txt; }
};

// The revive offer's count-down, the ramp's and the jump's: the seconds left on `currentTxt`
// from TIME_REVIVE down; a rewarded video watched in time closes the offer and the mode gives
// the run back; at 0, once, the game is over (an interstitial, Revive leaves) and the mode shows
// its way on.
class ReviveOffer : public Component {
 public:
  Button* btnRevive = nullptr;
  TimerController* timer = nullptr;
  Text* currentTxt = nullptr;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  void SetTimeRevive();
  void OnTimerChanged(float value);
  void ListenerRevive();

 protected:
  // The count-down from the full time, with Revive shown and subscribed (on enable) / stopped.
  void StartCountdown();
  void StopCountdown();
  // The run given back once the video has played in time.
  virtual void Revive() = 0;
  // What the mode shows once the count-down has run out.
  virtual void ShowGameOver() = 0;

 private:
  int timerToken_ = 0, reviveToken_ = 0;
  bool gameOver_ = false;
  std::shared_ptr<bool> alive_;
};

class UIReviveController : public ReviveOffer {
 public:
  Button* btnHome = nullptr;
  Button* btnRestart = nullptr;
  Text* titleTxt = nullptr;
  UIAnim* anim = nullptr;

  static UIReviveController* Build(UiParent parent);

  void Show() override;
  void Hide() override;
  void ListenerRestart();
  void ListenerHome();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIReviveController"; }

 private:
  // Respawns the car at its last save point.
  void Revive() override;
  // Restart and Home, the game-over title and the failed level's analytics.
  void ShowGameOver() override;
  int homeToken_ = 0, restartToken_ = 0;
};

class UILevelFailController : public Component {
 public:
  UIAnim* anim = nullptr;
  Button* btnHome = nullptr;
  Button* btnRestart = nullptr;
  static UILevelFailController* Build(UiParent parent);
  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UILevelFailController"; }

 private:
  int homeToken_ = 0, restartToken_ = 0;
};

// Loads the running ramp level again (replay, restart): loading screen, "RampGamePlay", the
// level scene, loading screen hidden on success.
void ReloadCurrentRampLevel();
// Loading screen with value 1, then "MainMenu".
void LoadMainMenu(std::function<void()> afterLoad = {});
