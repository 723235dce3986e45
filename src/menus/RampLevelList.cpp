/*
 * Builds and drives the level lists: the ramp list with its season tiles, and a plain grid of
 * generic levels. UIModeRampController takes the current season from the player's progress, then
 * fills a row of tiles and a row of level buttons from the catalogue; choosing another tile stores
 * the season and rebuilds both rows. currentSelectedSeason links these steps, so it is set before
 * anything is rebuilt. A ramp level button only opens the level detail screen, while a generic one
 * saves its level and loads the scenes itself. Catalogue and progress may both be absent, and the
 * code then falls back to locked levels or empty lists.
 */
#include "menus/RampLevelList.h"

#include <algorithm>

#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "menus/LevelDetail.h"
#include "menus/MainMenuScreens.h"
#include "menus/MenuWidgets.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;
using LevelUnlockType = Base::Tallowin::LevelUnlockGameData::LevelUnlockType;

namespace {

constexpr glm::vec2 kLevelCell{250, 300};
constexpr int kStarIcons = 3;

// Both helpers give null when the manager does not exist, so callers test the result before use.
UserDataManager* Progress() { return UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr; }
GameDataManager* Catalogue() { return GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr; }

// The player's highest level of a season; 0 without a record (the first level is where one starts).
int HighestLevel(int seasonID) {
  // The season record is looked up first, so a season the player has not touched gives 0 without
  // asking for its highest level.
  UserDataManager* progress = Progress();
  return progress && progress->GetUserRampSeason(seasonID) ? progress->GetHighestRampSeasonLevel(seasonID) : 0;
}

}  // namespace

// ---- LevelRampBtnController --------------------------------------------------------------------

Button* LevelBtnController::MakeLevelButton(UiParent parent, int levelID) {
  return MakeButton(parent, "ButtonLevel" + std::to_string(levelID), "", {UiAnchor::TopLeft, {0, 0}, kLevelCell},
                    ButtonKind::Plain);
}

// The three sprite fields hold theme colours, not pictures: SetAvatar tints the button's image
// with one of them. This must run before ShowLevel, which uses the widgets and colours set here.
void LevelBtnController::DressFace(Button* button) {
  btn = button;
  btnAva = button->GetComponent<Image>();
  btnAva->cornerRadius = UiTheme::kPanelRadius;
  spriteUnlock = UiTheme::kPanelRaised;
  spriteHighest = UiTheme::kAccent;
  spriteLock = UiTheme::kDisabled;
  levelTxt = UiBuilder::LabelOf(button);
  UiBuilder::Place(levelTxt, {UiAnchor::Center, {0, 30}, {220, 150}});
  levelTxt->fontSize = UiTheme::kTitleSize * 1.2f;
  lockGO = UiBuilder::MakeImage(button, "Lock", "ui/lock.png", {UiAnchor::Bottom, {0, 26}, {70, 70}});
}

// Levels count from 0 and are shown from 1, so level 0 reads as number 1. levelID is stored before
// the Set calls because the test for the highest level compares against it.
void LevelBtnController::ShowLevel(int level, LevelState state) {
  levelID = level;
  if (levelTxt) levelTxt->text = Tr("LEVEL_NUMBER", levelID + 1);
  levelState = state;
  SetBehavior(levelState);
  SetAvatar(levelState);
  SetFooter(levelState);
}

void LevelBtnController::SetBehavior(LevelState state) {
  if (!btn) return;
  // The old handler goes first, so showing a level again does not make one press act twice. A
  // locked button keeps a handler too: it shakes instead of playing.
  if (token_) btn->onClick.Remove(token_);
  if (state == LevelState::Unlocked)
    token_ = btn->onClick.Add([this] { Play(); });
  else
    token_ = btn->onClick.Add([this] { ShakeLocked(btn); });
}

void LevelBtnController::SetAvatar(LevelState state) {
  // A locked level never counts as the highest. With a highest level of 3, button 3, if unlocked,
  // takes the accent colour and the focus, an unlocked button 1 the raised colour, and a locked
  // button the disabled one.
  bool highest = state != LevelState::Locked && IsHighest();
  if (btn) btn->isDefault = highest;  // keyboard and pad focus open the list on the level to play next
  if (btnAva) btnAva->color = state == LevelState::Locked ? spriteLock : highest ? spriteHighest : spriteUnlock;
  if (levelTxt) levelTxt->color = highest ? UiTheme::kTextOnAccent : UiTheme::kText;
}

void LevelBtnController::SetFooter(LevelState state) {
  if (lockGO) lockGO->gameObject()->SetActive(state == LevelState::Locked);
}

void LevelBtnController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (btn && token_) btn->onClick.Remove(token_);
  // Zero stands for no handler, so a later SetBehavior does not try to remove this one again.
  token_ = 0;
}

// Init comes last because it sets the button's state at once, which switches the star row on or
// off and lights the icons made just before.
LevelRampBtnController* LevelRampBtnController::Build(UiParent parent, int seasonID, int levelID) {
  Button* button = MakeLevelButton(parent, levelID);
  auto* c = button->gameObject()->AddComponent<LevelRampBtnController>();
  c->DressFace(button);
  c->starsContainer = UiBuilder::MakeRect(button, "Stars", {UiAnchor::Bottom, {0, 30}, {220, 64}});
  c->stars = MakeStars(c->starsContainer, "Row", kStarIcons, UiFill(), 60);
  c->starUnlockConditionTxt = MakeText(button, "Condition", "", {UiAnchor::Top, {0, -8}, {230, 40}}, UiTheme::kSmallSize * 0.8f);
  c->starUnlockConditionTxt->gameObject()->SetActive(false);
  c->Init(seasonID, levelID);
  return c;
}

void LevelRampBtnController::Init(int season, int level) {
  // seasonID has to be set before ShowLevel, since both the highest-level test and the star lookup
  // read it. Without progress data the level shows as locked.
  seasonID = season;
  UserDataManager* progress = Progress();
  ShowLevel(level, progress && progress->IsLevelUnlocked(seasonID, level) ? LevelState::Unlocked : LevelState::Locked);
}

bool LevelRampBtnController::IsHighest() const { return levelID == HighestLevel(seasonID); }

void LevelRampBtnController::SetFooter(LevelState state) {
  LevelBtnController::SetFooter(state);
  // The lock and the star row share the bottom of the button, so only one of them is active at a
  // time. Stars are counted just for open levels.
  bool locked = state == LevelState::Locked;
  if (starsContainer) starsContainer->gameObject()->SetActive(!locked);
  if (!locked) SetStars();
}

void LevelRampBtnController::SetStars() {
  if (starsContainer) starsContainer->gameObject()->SetActive(true);
  // The count adds the main mission's stars to those of every sub mission: 2 from the main one and
  // 1 and 0 from two subs give 3. A level without a record counts 0.
  int count = 0;
  UserDataManager* progress = Progress();
  if (const auto* record = progress ? progress->GetUserRampLevelData(seasonID, levelID) : nullptr) {
    count = record->mainMission.missionStar;
    for (const auto& sub : record->subMissions) count += sub.missionStar;
  }
  LightStars(stars, count);
}

// The meaning of unlockPrice depends on the type: a number of stars for HasStar, but the id of a
// character or a car for HasChar and HasCar. An unknown item leaves the name empty, and any other
// type leaves the label as it was.
void LevelRampBtnController::SetUnlockCondition(LevelUnlockType unlockType, int unlockPrice) {
  if (!starUnlockConditionTxt) return;
  GameDataManager* catalogue = Catalogue();
  std::string line;
  if (unlockType == LevelUnlockType::HasStar) {
    line = Tr("LEVEL_NEED_STARS", unlockPrice);
  } else if (unlockType == LevelUnlockType::HasChar) {
    const auto* item = catalogue ? catalogue->GetItemData(Base::Tallowin::ItemType::Character, unlockPrice) : nullptr;
    line = Tr("LEVEL_NEED_CHAR", item ? item->itemName : std::string());
  } else if (unlockType == LevelUnlockType::HasCar) {
    const auto* item = catalogue ? catalogue->GetItemData(Base::Tallowin::ItemType::Car, unlockPrice) : nullptr;
    line = Tr("LEVEL_NEED_CAR", item ? item->itemName : std::string());
  } else {
    return;
  }
  starUnlockConditionTxt->text = line;
  starUnlockConditionTxt->gameObject()->SetActive(true);
}

void LevelRampBtnController::Play() {
  // Nothing is loaded here: the detail screen receives the season and level, and without that
  // screen the press does nothing.
  if (UIInstance* ui = UIInstance::instance(); ui && ui->UILevelDetail) ui->UILevelDetail->Init(seasonID, levelID);
}

// ---- SeasonBtnController -----------------------------------------------------------------------

SeasonBtnController* SeasonBtnController::Build(UiParent parent, int seasonID, UIModeRampController* list) {
  RectTransform* slot = UiBuilder::MakeRect(parent, "Season" + std::to_string(seasonID), {UiAnchor::TopLeft, {0, 0}, {330, 110}});
  // The border is built before the button so that it lies beneath it, reaching 5 past the slot on
  // each side to show as a rim.
  Image* border = UiBuilder::MakePanel(slot, "Border", UiFill({-5, -5, -5, -5}), UiTheme::kSeasonUnselected, UiTheme::kPanelRadius * 0.7f);
  Button* button = MakeButton(slot, "ButtonSeason" + std::to_string(seasonID), "", {UiAnchor::Stretch, {0, 0}, {0, 0}},
                              ButtonKind::Plain);
  if (Text* empty = UiBuilder::LabelOf(button)) empty->gameObject()->SetActive(false);
  // The component sits on the slot, not on the button, so scaling its transform enlarges border
  // and button together.
  auto* c = slot->gameObject()->AddComponent<SeasonBtnController>();
  c->btn = button;
  c->seasonBorder = border;
  c->seasonAvaImg = UiBuilder::MakeImage(button, "Avatar", "ui/star_filled.png", {UiAnchor::Left, {16, 0}, {70, 70}});
  c->seasonTxt = MakeText(button, "Name", "", {UiAnchor::TopLeft, {100, -10}, {220, 50}}, UiTheme::kBodySize, TextAnchor::MiddleLeft);
  c->seasonTxt->bold = true;
  c->seasonStarTxt = MakeText(button, "Stars", "", {UiAnchor::BottomLeft, {100, 10}, {220, 44}}, UiTheme::kSmallSize,
                              TextAnchor::MiddleLeft, UiTheme::kStar);
  // SelectSeason rebuilds the season row and so destroys the very tile that was pressed. The
  // handler must not touch `c` after that call.
  button->onClick.Add([c] {
    if (c->uiModeRampController) c->uiModeRampController->SelectSeason(c->seasonID);
  });
  c->Init(seasonID, list);
  return c;
}

void SeasonBtnController::Init(int ID, UIModeRampController* uiController) {
  // The id is stored first because ApplyData forms the season's name from it. A missing catalogue
  // or progress shows as 0 stars.
  seasonID = ID;
  uiModeRampController = uiController;
  GameDataManager* catalogue = Catalogue();
  UserDataManager* progress = Progress();
  ApplyData(catalogue ? catalogue->GetRampSeasonTotalStar(ID) : 0, progress ? progress->GetUserRampSeasonTotalStar(ID) : 0,
            catalogue ? catalogue->GetRampSeasonAvatar(ID) : std::string());
}

void SeasonBtnController::ApplyData(int gameTotalStar, int userTotalStar, const std::string& seasonAva) {
  char number[8];
  // Seasons count from 0 and are shown from 1 with at least two digits: season 0 reads 01 and
  // season 11 reads 12.
  std::snprintf(number, sizeof number, "%02d", seasonID + 1);
  if (seasonTxt) seasonTxt->text = Tr("SEASON_NAME", number);
  if (seasonStarTxt) seasonStarTxt->text = Tr("SEASON_STARS", userTotalStar, gameTotalStar);
  // The season pictures are not drawn yet: the star stands in for them.
  (void)seasonAva;
}

void SeasonBtnController::OnRampSeasonButtonSelected() {
  Transform* t = &transform();
  // A tween still running on this tile is stopped first; otherwise two of them would pull the
  // scale toward different sizes.
  Tweens::Kill(t);
  Tweens::To([t] { return t->localScale(); }, [t](const glm::vec3& s) { t->SetLocalScale(s); }, glm::vec3(1.2f), 0.2f)
      .SetUpdate(true).SetTarget(t).SetLink(gameObject());
  if (seasonBorder) seasonBorder->color = UiTheme::kSeasonSelected;
}

void SeasonBtnController::OnRampSeasonButtonUnSelect() {
  Transform* t = &transform();
  Tweens::Kill(t);
  Tweens::To([t] { return t->localScale(); }, [t](const glm::vec3& s) { t->SetLocalScale(s); }, glm::vec3(1.0f), 0.2f)
      .SetUpdate(true).SetTarget(t).SetLink(gameObject());
  if (seasonBorder) seasonBorder->color = UiTheme::kSeasonUnselected;
}

void SeasonBtnController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  // The tween's functions hold a bare pointer to this transform. Killing by the same pointer that
  // SetTarget was given stops them before the tile goes away.
  Tweens::Kill(&transform());
}

// ---- PanelUnlockGuide --------------------------------------------------------------------------

PanelUnlockGuide* PanelUnlockGuide::Build(UiParent parent) {
  Image* card = MakeCard(parent, "PanelUnlockGuide", {UiAnchor::Center, {0, -60}, {1000, 360}}, UiTheme::kPanel);
  auto* c = card->gameObject()->AddComponent<PanelUnlockGuide>();
  c->seasonAva = UiBuilder::MakeImage(card, "Lock", "ui/lock.png", {UiAnchor::Left, {60, 0}, {160, 160}});
  MakeText(card, "Line", Tr("SEASON_UNLOCK_GUIDE"), {UiAnchor::TopRight, {-40, -60}, {700, 110}}, UiTheme::kBodySize,
           TextAnchor::MiddleLeft);
  Text* price = MakeIconValue(card, "Price", "ui/star_filled.png", {UiAnchor::BottomRight, {-420, 60}, {300, 90}},
                              UiTheme::kHeadingSize);
  price->color = UiTheme::kStar;
  c->unlockPriceTxt = price;
  // The guide starts hidden; CreateLevelButtons switches it on for a season that is still closed.
  card->gameObject()->SetActive(false);
  return c;
}

void PanelUnlockGuide::Init(int id, int /*price*/) {
  seasonID = id;
  FetchData();
}

void PanelUnlockGuide::FetchData() {
  GameDataManager* catalogue = Catalogue();
  // The price is looked up by seasonID, so Init sets the id before calling this. A season that is
  // not in the catalogue shows 0.
  const auto* season = catalogue ? catalogue->GetRampSeasonData(seasonID) : nullptr;
  if (unlockPriceTxt) unlockPriceTxt->text = std::to_string(season ? season->unlockPrice : 0);
}

// ---- UIModeRampController ----------------------------------------------------------------------

UIModeRampController* UIModeRampController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIModeRamp");
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<UIModeRampController>();
  c->anim = anim;
  c->title = MakeTitle(anim, "Title", Tr("RAMP_TITLE_SEASON_0"), {UiAnchor::Top, {0, -50}, {1000, 100}});
  c->title->fontSize = UiTheme::kTitleSize;
  c->btnBack = MakeCancelButton(anim, "ButtonBack", Tr("COMMON_BACK"), {UiAnchor::TopLeft, {40, -40}, UiTheme::kSmallButtonSize});
  Image* coins = MakeCard(anim, "CoinPlate", {UiAnchor::TopRight, {-40, -40}, {340, 100}}, UiTheme::kPanel);
  UICoinsController::Build(coins, {UiAnchor::Left, {20, 0}, {300, 70}});

  // Season tiles under the title.
  c->seasonsContainer = UiBuilder::MakeRect(anim, "Seasons", {UiAnchor::Top, {0, -190}, {1600, 130}});
  auto* row = c->seasonsContainer->gameObject()->AddComponent<LayoutGroup>();
  row->kind = LayoutGroup::Kind::Horizontal;
  row->spacing = 60;
  row->childAlignment = TextAnchor::MiddleCenter;

  // The levels in one scrolling row.
  c->scrollRect = UiBuilder::MakeScrollList(anim, "Levels", {UiAnchor::Stretch, {0, -60}, {-80, -520}},
                                            LayoutGroup::Kind::Horizontal, 30);
  // The parent of the level buttons and the rect that ScrollToLevel measures are one object, the
  // content of the scroll list.
  c->contentPanel = c->scrollRect->content.get();
  c->levelsBtnContainer = c->contentPanel;
  // Built after the scroll list, so the guide lies on top of the level buttons.
  c->unlockGuide = PanelUnlockGuide::Build(anim);
  return c;
}

std::string UIModeRampController::SeasonTitle(int seasonID, const std::string& current) {
  // Only seasons 0 and 1 have a title of their own. For any other id the title already on screen
  // is passed back and stays.
  if (seasonID == 1) return Tr("RAMP_TITLE_CITY");
  if (seasonID == 0) return Tr("RAMP_TITLE_SEASON_0");
  return current;
}

void UIModeRampController::OnEnable() {
  GameState state = GameStateManager::CurrentState();
  // The token check keeps Back to a single handler. It is attached before the state test, so Back
  // works even in states where no season is chosen.
  if (btnBack && !backToken_)
    backToken_ = btnBack->onClick.Add([this] {
      Hide();
      if (UIInstance* ui = UIInstance::instance(); ui && ui->UISelectMode) ui->UISelectMode->Show();
    });
  if (state != GameState::Main && state != GameState::Play) return;
  UserDataManager* progress = Progress();
  // Only the season and title are settled here. The tiles and level buttons are made later, by the
  // callback that Show hands to the animation.
  currentSelectedSeason = progress ? progress->GetCurrentRampSeason() : 0;
  Init(currentSelectedSeason);
}

void UIModeRampController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  if (btnBack && backToken_) btnBack->onClick.Remove(backToken_);
  backToken_ = 0;
  // Tiles and buttons are dropped with the screen, so the next showing builds them from the
  // progress as it is then.
  DeleteLevelButtons();
  for (SeasonBtnController* s : seasonBtns) GameObject::Destroy(s->gameObject());
  seasonBtns.clear();
}

void UIModeRampController::Init(int seasonID) {
  GameDataManager* catalogue = Catalogue();
  UserDataManager* progress = Progress();
  // The season must exist before its unlock type is asked for. The stars of all seasons together
  // are compared with this season's price, and an exact match is enough: at a price of 30, a total
  // of 30 passes -30 on to the progress.
  if (catalogue && progress && catalogue->GetRampSeasonData(seasonID) &&
      catalogue->GetRampSeasonUnlockType(seasonID) == Base::Tallowin::RampData::UnlockType::HasStar) {
    int price = catalogue->GetRampSeasonUnlockPrice(seasonID);
    if (progress->GetTotalAllRampSeasonStar() >= price) progress->UpdateUserRampSeasonUnlockAmount(seasonID, -price);
  }
  if (title) title->text = SeasonTitle(seasonID, title->text);
}

void UIModeRampController::Show() {
  if (!anim) return;
  // The callback reads currentSelectedSeason when it runs, not when Show is called, so a season
  // chosen in between is the one listed.
  anim->Show({}, [this] { CreateLevelButtons(currentSelectedSeason); }, [this] { OnHideComplete(); });
}

void UIModeRampController::Hide() {
  if (anim) anim->Hide();
}

// No season has the id -1, so after hiding, the early return in SelectSeason does not hold back a
// real season.
void UIModeRampController::OnHideComplete() { currentSelectedSeason = -1; }

void UIModeRampController::SelectSeason(int seasonID) {
  if (seasonID == currentSelectedSeason) return;
  if (UserDataManager* progress = Progress()) progress->SetCurrentRampSeason(seasonID);
  // The new season is set before the rebuild because CreateSeasonButtons reads it to mark the
  // selected tile. Init also comes first: it may change the unlock amount, and the rebuild then
  // asks whether the season is open.
  currentSelectedSeason = seasonID;
  Init(seasonID);
  CreateLevelButtons(seasonID);
}

void UIModeRampController::CreateSeasonButtons() {
  for (SeasonBtnController* s : seasonBtns) GameObject::Destroy(s->gameObject());
  seasonBtns.clear();
  GameDataManager* catalogue = Catalogue();
  // The old tiles are gone by now, so without a catalogue the row stays empty rather than showing
  // old seasons.
  if (!catalogue || !catalogue->rampDatas || !seasonsContainer) return;
  for (const auto& season : catalogue->rampDatas->rampDatas) {
    SeasonBtnController* tile = SeasonBtnController::Build(seasonsContainer, season.seasonID, this);
    if (season.seasonID == currentSelectedSeason)
      tile->OnRampSeasonButtonSelected();
    else
      tile->OnRampSeasonButtonUnSelect();
    seasonBtns.push_back(tile);
  }
}

void UIModeRampController::CreateLevelButtons(int seasonID) {
  DeleteLevelButtons();
  CreateSeasonButtons();
  GameDataManager* catalogue = Catalogue();
  UserDataManager* progress = Progress();
  // Without progress data the season counts as closed and the guide appears. The level buttons are
  // still built for a closed season, beneath the guide.
  bool seasonOpen = progress && progress->IsRampSeasonUnlocked(seasonID);
  if (unlockGuide) {
    unlockGuide->gameObject()->SetActive(!seasonOpen);
    if (!seasonOpen) unlockGuide->Init(seasonID, catalogue ? catalogue->GetRampSeasonUnlockPrice(seasonID) : 0);
  }
  if (!catalogue || !levelsBtnContainer || !catalogue->GetRampSeasonData(seasonID)) return;
  // The position in this list serves as the level id, and ScrollToLevel relies on that when it
  // uses an id as an index into levelBtns.
  const auto& levels = catalogue->GetRampSeasonLevels(seasonID);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levelBtns.push_back(LevelRampBtnController::Build(levelsBtnContainer, seasonID, static_cast<int>(i)));
  // The layout must be brought up to date now: ScrollToLevel measures the buttons and the content,
  // and new buttons have no proper places before this.
  LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
  ScrollToLevel(HighestLevel(seasonID));
}

void UIModeRampController::ScrollToLevel(int levelID) {
  // An empty list, or a highest level past the last button, leaves the scroll position alone.
  if (!scrollRect || levelID < 0 || levelID >= static_cast<int>(levelBtns.size())) return;
  RectTransform* content = contentPanel;
  RectTransform* button = levelBtns[static_cast<std::size_t>(levelID)]->GetComponent<RectTransform>();
  RectTransform* view = scrollRect->viewRect();
  if (!content || !button || !view) return;
  float hidden = scrollRect->HiddenSize().x;
  // When all the content fits there is nothing to scroll, and returning here also avoids dividing
  // by zero below.
  if (hidden <= 0) {
    scrollRect->SetHorizontalNormalizedPosition(0);
    return;
  }
  // Button and content move together when scrolled, so the distance between their left edges does
  // not depend on the current scroll position.
  UiRect c = content->WorldRect(), b = button->WorldRect(), v = view->WorldRect();
  // Centre the button in the view as far as the content allows.
  float offset = (b.x - c.x) + b.width / 2 - v.width / 2;
  // A button 1120 into the content and 250 wide, in a view 1840 wide, gives 1120 + 125 - 920 =
  // 325; with 650 hidden that is position 0.5. The first button gives a negative offset, which is
  // clamped to 0.
  scrollRect->SetHorizontalNormalizedPosition(std::clamp(offset / hidden, 0.0f, 1.0f));
}

void UIModeRampController::DeleteLevelButtons() {
  for (LevelRampBtnController* b : levelBtns) GameObject::Destroy(b->gameObject());
  levelBtns.clear();
}

// ---- the generic list --------------------------------------------------------------------------

void LevelButtonController::Init(int id) {
  levelID = id;
  if (levelTxt) levelTxt->text = Tr("LEVEL_NUMBER", levelID + 1);
  UserDataManager* progress = Progress();
  // Levels up to and including the highest are open: with a highest of 3, level 3 opens and level
  // 4 is locked. Without progress data only level 0 is open.
  int highest = progress ? progress->GetHighestLevel() : 0;
  SetBehavior(highest < levelID ? LevelState::Locked : LevelState::Unlocked);
}

void LevelButtonController::SetBehavior(LevelState state) {
  levelState = state;
  UserDataManager* progress = Progress();
  bool locked = state == LevelState::Locked;
  if (lockGO) lockGO->gameObject()->SetActive(locked);
  // The previous handler is removed before a new one is added, so refreshing through FetchData
  // does not stack them. Unlike the ramp buttons, a locked button here gets no handler at all.
  if (btn && token_) btn->onClick.Remove(token_);
  token_ = 0;
  if (!locked && btn) token_ = btn->onClick.Add([this] { Play(); });
  if (buttonImg) {
    bool highest = progress && progress->GetHighestLevel() == levelID;
    // Index 0 is the locked colour, 1 the highest level, 2 any other open level. Locked is tested
    // first and wins.
    buttonImg->color = locked ? stateSprites[0] : highest ? stateSprites[1] : stateSprites[2];
  }
}

void LevelButtonController::Play() {
  // The chosen level is saved before any scene is loaded.
  if (UserDataManager* progress = Progress()) {
    progress->_userData.currentLevel = levelID;
    progress->SaveData();
  }
  if (UIInstance* ui = UIInstance::instance(); ui && ui->MainMenuUI) ui->MainMenuUI->Hide();
  UILoading::Show({}, 3, "");
  // Single mode replaces the scenes already loaded, so the level's own scene has to be loaded
  // after this one.
  SceneManager::LoadScene(SceneNames::GamePlay, LoadSceneMode::Single);
  SceneHelper::LoadScene(SceneNames::GenericLevel(levelID), [](bool ok) {
    if (ok) UILoading::Hide();
  });
}

LevelSelectionController* LevelSelectionController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UILevelSelection");
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<LevelSelectionController>();
  c->anim = anim;
  ScrollRect* list = UiBuilder::MakeScrollList(anim, "Levels", UiFill({80, 80, 200, 80}), LayoutGroup::Kind::Grid, 24);
  // The grid's cells match the 200 by 200 buttons that CreateLevelButtons makes.
  if (auto* grid = list->content->GetComponent<LayoutGroup>()) grid->cellSize = {200, 200};
  c->levelsPanel = list->content.get();
  return c;
}

void LevelSelectionController::CreateLevelButtons() {
  // Clearing first makes repeated calls replace the grid instead of adding a second set.
  Clear();
  GameDataManager* catalogue = Catalogue();
  if (!catalogue || !levelsPanel) return;
  for (int i = 0; i < catalogue->GetTotalLevel(); ++i) {
    Button* button = MakeButton(levelsPanel, "ButtonLevel" + std::to_string(i), "", {UiAnchor::TopLeft, {0, 0}, {200, 200}},
                                ButtonKind::Plain);
    auto* c = button->gameObject()->AddComponent<LevelButtonController>();
    c->btn = button;
    c->buttonImg = button->GetComponent<Image>();
    c->levelTxt = UiBuilder::LabelOf(button);
    c->lockGO = UiBuilder::MakeImage(button, "Lock", "ui/lock.png", {UiAnchor::Bottom, {0, 16}, {60, 60}});
    c->stateSprites[0] = UiTheme::kDisabled;
    c->stateSprites[1] = UiTheme::kAccent;
    c->stateSprites[2] = UiTheme::kPanelRaised;
    // Init comes after the widgets and colours are set, because it applies the lock, the handler
    // and the tint straight away.
    c->Init(i);
    levelButtons.push_back(c);
  }
}

void LevelSelectionController::FetchData() {
  // Refreshes the existing buttons from the current progress without rebuilding them; each keeps
  // its level id.
  for (LevelButtonController* b : levelButtons) b->Init(b->levelID);
}

void LevelSelectionController::Clear() {
  for (LevelButtonController* b : levelButtons) GameObject::Destroy(b->gameObject());
  levelButtons.clear();
}

void LevelSelectionController::Show() {
  if (anim) anim->Show();
}

void LevelSelectionController::Hide() {
  if (anim) anim->Hide();
}

void LevelSelectionController::OnEnable() {
  // The grid is filled only in the Main state. OnDisable empties it, so each time the list is
  // enabled there it is built afresh.
  if (GameStateManager::CurrentState() == GameState::Main) CreateLevelButtons();
}

void LevelSelectionController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  Clear();
}
