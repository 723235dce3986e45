#pragma once
// The Doda ramp level list: season tiles along the top, one button per level of the chosen
// season (number, stars, lock), scrolled so that the player's highest level is in view. An
// unlocked level opens the level detail popup; a locked one shakes. A season that opens with
// stars shows how many it takes (PanelUnlockGuide) and unlocks itself once the stars over all
// seasons reach its price.
//
// Buttons are made when the list has slid in and destroyed when it is hidden, so each opening
// shows the current progress. The generic level list (LevelSelectionController) is the same
// idea over the profile's own level counter.
#include <string>
#include <vector>

#include "data/Tallowin/LevelUnlockGameData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
class UIAnim;
class UIModeRampController;

enum class LevelState { None = 0, Unlocked = 1, Locked = 2 };

// What the ramp and the jump level buttons share: the face (number, colour by state, lock), the
// click (Play when unlocked, a shake when locked) and the focus on the level to play next.
class LevelBtnController : public Component {
 public:
  int levelID = 0;
  Text* levelTxt = nullptr;
  Image* btnAva = nullptr;
  glm::vec4 spriteUnlock{0}, spriteHighest{0}, spriteLock{0};  // the button's face per state
  Image* lockGO = nullptr;
  LevelState levelState = LevelState::None;
  Button* btn = nullptr;

  void SetBehavior(LevelState state);
  void SetAvatar(LevelState state);
  // Shows the lock of a locked level.
  virtual void SetFooter(LevelState state);
  virtual void Play() = 0;

  void OnDisable() override;

 protected:
  // A level button under `parent` (laid out by its list), named after `levelID`.
  static Button* MakeLevelButton(UiParent parent, int levelID);
  // Takes `button`'s face: its colours, its number's place and size, and the lock.
  void DressFace(Button* button);
  // Shows level `level`'s number and state.
  void ShowLevel(int level, LevelState state);
  // Whether this is the level the player plays next.
  virtual bool IsHighest() const = 0;

 private:
  int token_ = 0;
};

class LevelRampBtnController : public LevelBtnController {
 public:
  int seasonID = 0;
  RectTransform* starsContainer = nullptr;
  std::vector<Image*> stars;
  Text* starUnlockConditionTxt = nullptr;

  // A level button under `parent` (laid out by its list).
  static LevelRampBtnController* Build(UiParent parent, int seasonID, int levelID);

  void Init(int seasonID, int levelID);
  // The lock of a locked level, the stars of an unlocked one.
  void SetFooter(LevelState state) override;
  void SetStars();
  void SetUnlockCondition(Base::Tallowin::LevelUnlockGameData::LevelUnlockType unlockType, int unlockPrice);
  // Opens the level detail popup.
  void Play() override;

  std::string_view TypeName() const override { return "LevelRampBtnController"; }

 private:
  bool IsHighest() const override;
};

class SeasonBtnController : public Component {
 public:
  int seasonID = 0;
  Button* btn = nullptr;
  Text* seasonTxt = nullptr;
  Text* seasonStarTxt = nullptr;
  Image* seasonAvaImg = nullptr;
  Image* seasonBorder = nullptr;
  UIModeRampController* uiModeRampController = nullptr;

  static SeasonBtnController* Build(UiParent parent, int seasonID, UIModeRampController* list);
  void Init(int ID, UIModeRampController* uiController);
  void ApplyData(int gameTotalStar, int userTotalStar, const std::string& seasonAva);
  void OnRampSeasonButtonSelected();
  void OnRampSeasonButtonUnSelect();
  void BtnAction() {}

  void OnDisable() override;
  std::string_view TypeName() const override { return "SeasonBtnController"; }
};

class PanelUnlockGuide : public Component {
 public:
  Image* seasonAva = nullptr;
  Text* unlockPriceTxt = nullptr;
  int seasonID = 0;

  static PanelUnlockGuide* Build(UiParent parent);
  void Init(int seasonID, int price);
  void FetchData();
  std::string_view TypeName() const override { return "PanelUnlockGuide"; }
};

class UIModeRampController : public Component {
 public:
  UIAnim* anim = nullptr;
  Text* title = nullptr;
  RectTransform* levelsBtnContainer = nullptr;
  std::vector<LevelRampBtnController*> levelBtns;
  int currentSelectedSeason = -1;
  ScrollRect* scrollRect = nullptr;
  RectTransform* contentPanel = nullptr;
  RectTransform* seasonsContainer = nullptr;
  std::vector<SeasonBtnController*> seasonBtns;
  PanelUnlockGuide* unlockGuide = nullptr;
  Button* btnBack = nullptr;

  static UIModeRampController* Build(UiParent parent);

  void Show();
  void Hide();
  void Init(int seasonID);
  void CreateLevelButtons(int seasonID);
  void DeleteLevelButtons();
  void OnHideComplete();
  // Another season's tile was pressed: its list replaces this one.
  void SelectSeason(int seasonID);
  // The title of a season: "City" for 1, "Dava Reri Mode" for 0; others keep the current one.
  static std::string SeasonTitle(int seasonID, const std::string& current);

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIModeRampController"; }

 private:
  void ScrollToLevel(int levelID);
  void CreateSeasonButtons();
  int backToken_ = 0;
};

// The generic list over the profile's level counter ("GamePlay" + "LV_<n>").
class LevelButtonController : public Component {
 public:
  Text* levelTxt = nullptr;
  Image* lockGO = nullptr;
  glm::vec4 stateSprites[3]{};  // locked, highest, other unlocked
  Image* buttonImg = nullptr;
  Button* btn = nullptr;
  LevelState levelState = LevelState::None;
  int levelID = 0;
  void Init(int levelID);
  void SetBehavior(LevelState state);
  void Play();
  std::string_view TypeName() const override { return "LevelButtonController"; }

 private:
  int token_ = 0;
};

class LevelSelectionController : public Component {
 public:
  RectTransform* levelsPanel = nullptr;
  UIAnim* anim = nullptr;
  std::vector<LevelButtonController*> levelButtons;
  static LevelSelectionController* Build(UiParent parent);
  void CreateLevelButtons();
  void FetchData();
  void Clear();
  void Show();
  void Hide();
  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "LevelSelectionController"; }
};
