/*
 * Runs the screens that end a ramp level: level complete, bonus offer, revive with game over, and
 * level fail. After a win, UILevelCompleteController adds up and credits the reward as it is
 * enabled, and its Next button passes the total to UIBonusReward, where a watched video pays the
 * multiplied rest. After a loss, ReviveOffer counts down and ends in either a revive or a game
 * over. The ways out lead to LoadMainMenu or ReloadCurrentRampLevel, on the win side after
 * ModeUnlockFirst had its turn. Screens subscribe their buttons through tokens, and delayed
 * callbacks hold alive_ weakly, so that they do nothing once the screen was disabled.
 */
#include "menus/LevelEndScreens.h"

#include <cmath>

#include "Base/GameStateManager.h"
#include "Base/TextExtension.h"
#include "Base/TimerController.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/LevelScenes.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "menus/LevelDetail.h"
#include "menus/MenuWidgets.h"
#include "menus/RampLevelList.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sim/Analytics.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"
#include "presentation/UiTheme.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

using namespace MenuWidgets;
using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;

namespace {
constexpr const char* TAG = "[LevelEnd] ";
}  // namespace

namespace EndScreens {

// A nonzero token means the button is already bound: the first action stays and the new one is
// dropped. Actions should therefore read the screen's fields at the time of the click and not
// capture values that change between openings.
void Subscribe(Button* button, int& token, std::function<void()> action) {
  if (button && !token) token = button->onClick.Add(std::move(action));
}

// The token is zeroed even when the button is null, so that a later Subscribe is not refused.
void Unsubscribe(Button* button, int& token) {
  if (button && token) button->onClick.Remove(token);
  token = 0;
}

// Null is ignored here and in the overload below, so callers can pass widgets that were not built.
void SetShown(Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

void SetShown(GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

// The earn event of the analytics service with where the coins came from.
void LogEarn(long long value, const std::string& position) {
  FirebaseManager::LogEvent(AnalyticsService::EventEarnVirtualCurrency,
                            {{AnalyticsService::ParameterValue, value},
                             {AnalyticsService::ParameterVirtualCurrencyName, FirebaseEvent::COINS_CURRENCY_VALUE},
                             {FirebaseEvent::CURRENCY_POSITION_PARAM, position}});
}

// A popup that comes first when the finished-level counter unlocks a mode; then back to the
// mode selection. False when it does not apply.
bool ModeUnlockFirst(std::function<void()> hideThis) {
  // A result of true means this function has taken over leaving the screen, so the caller must
  // return at once. Going on would hide the screen and load a scene while the unlock popup is
  // still in use.
  if (!GameManager::IsCanShowUnLockModePopup()) return false;
  AdsManager::HideMrec();
  UIInstance* ui = UIInstance::instance();
  // Holds its own copy of hideThis, because the popup may call it after this function has
  // returned.
  auto back = [hideThis] {
    hideThis();
    if (GameManager* gm = GameManager::Instance()) gm->ReturnToSelectModeScreen();
  };
  // With no UIInstance there is no popup to wait for, so the way back runs directly and the player
  // is not left on this screen.
  if (ui)
    ui->ShowRewardUnlockModePopup(back);
  else
    back();
  return true;
}

}  // namespace EndScreens

using namespace EndScreens;

namespace {

// RaceTime has no title of its own because RewardLines leaves it out. The empty string makes
// GetReward show an amount without a title.
const char* RewardTitleId(ESubMissionType type) {
  switch (type) {
    case ESubMissionType::NitroMeter: return "REWARD_NITRO_METER";
    case ESubMissionType::NitroPickup: return "REWARD_NITRO_PICKUP";
    case ESubMissionType::AirTime: return "REWARD_AIR_TIME";
    case ESubMissionType::ObstacleCrash: return "REWARD_OBSTACLE_CRASH";
    case ESubMissionType::PerfectLevel: return "REWARD_PERFECT_LEVEL";
    case ESubMissionType::Drift: return "REWARD_DRIFT";
    default: return "";
  }
}

// The season comes from the saved progress, the level from the running game if there is one. With
// season 1, level 4 saved and a GameManager at level 5 the result is 1 and 5. The saved level is
// used when no GameManager exists, and what neither source provides stays 0.
void CurrentRampLevel(int& season, int& level) {
  season = 0;
  level = 0;
  if (UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr) {
    season = progress->GetCurrentRampSeason();
    if (progress->GetUserRampSeason(season)) level = progress->GetCurrentRampSeasonLevel(season);
  }
  if (GameManager* gm = GameManager::Instance()) level = gm->currentLevelData.levelID;
}

}  // namespace

void ReloadCurrentRampLevel() {
  // With neither user data nor a GameManager this loads season 0, level 0.
  int season = 0, level = 0;
  CurrentRampLevel(season, level);
  // The level list's own start: loading screen, "RampGamePlay", the level on top.
  PlayRampLevel(SceneNames::RampLevel(season, level));
}

void LoadMainMenu(std::function<void()> afterLoad) {
  // Copies afterLoad, since the loading screen may run this after LoadMainMenu has returned. An
  // empty afterLoad is allowed and skipped.
  auto load = [afterLoad] {
    SceneManager::LoadScene(SceneNames::MainMenu, LoadSceneMode::Single);
    if (afterLoad) afterLoad();
  };
  // Without a loading screen the scene is loaded directly, so the button that led here still
  // works.
  if (UILoading::instance())
    UILoading::Show(load, 1, "");
  else
    load();
}

// ---- RewardItemController ----------------------------------------------------------------------

RewardItemController* RewardItemController::Build(UiParent parent) {
  // The position is left at zero because the LayoutGroup on the rewards container stacks the rows.
  Image* row = MakeCard(parent, "RewardItem", {UiAnchor::TopLeft, {0, 0}, {760, 58}}, UiTheme::kPanelRaised);
  auto* c = row->gameObject()->AddComponent<RewardItemController>();
  c->title = MakeText(row, "Title", "", UiFill({24, 240, 0, 0}), UiTheme::kSmallSize, TextAnchor::MiddleLeft);
  c->reward = MakeIconValue(row, "Reward", "ui/coin.png", {UiAnchor::Right, {-20, 0}, {200, 44}}, UiTheme::kSmallSize);
  c->reward->color = UiTheme::kCoin;
  return c;
}

void RewardItemController::SetReward(const std::string& titleText, int amount) {
  if (title) title->text = titleText;
  // The amount runs up from 0 and passes through float, which holds whole numbers exactly up to
  // 16,777,216.
  if (reward) TextExtension::DONumber(reward, 0, static_cast<float>(amount), 2, "#0");
}

// ---- UILevelCompleteController -----------------------------------------------------------------

UILevelCompleteController* UILevelCompleteController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UILevelCompleteRampMode", MovePosition::TopScreenEdge, MovePosition::BottomScreenEdge);
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<UILevelCompleteController>();
  c->anim = anim;
  // Scaling the card by 0.92 makes it about 1472 by 883 units. Its children shrink with it, so the
  // positions below are still given in the unscaled 1600 by 960.
  Image* card = MakeCard(anim, "Card", {UiAnchor::Center, {0, 0}, {1600, 960}}, UiTheme::kPanel);
  // Drawn a little smaller, so that the whole card fits above the banner on a 16:9 screen.
  card->transform().SetLocalScale({0.92f, 0.92f, 1});
  Text* title = MakeTitle(card, "Title", Tr("COMPLETE_TITLE"), {UiAnchor::Top, {0, -30}, {1200, 100}});
  title->fontSize = UiTheme::kTitleSize;
  title->color = UiTheme::kAccent;
  c->mainMissionStars = MakeStars(card, "MainStars", 3, {UiAnchor::Top, {0, -150}, {500, 130}}, 130);

  // Left: the sub-missions with their stars. Right: the reward lines and the total.
  MakeText(card, "SubHeading", Tr("DETAIL_SUB_MISSIONS"), {UiAnchor::TopLeft, {60, -300}, {640, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleLeft, UiTheme::kAccent);
  // Star i and text i are one row, at y -360, -424, -488 and -552. SubMissionStar walks both
  // vectors with one index, so they must be filled together.
  for (int i = 0; i < 4; ++i) {
    float y = -360.0f - static_cast<float>(i) * 64;
    Image* star = UiBuilder::MakeImage(card, "SubStar" + std::to_string(i), "ui/star_empty.png",
                                       {UiAnchor::TopLeft, {60, y}, {52, 52}});
    c->subMissionStars.push_back(star);
    c->submissionTxt.push_back(MakeText(card, "SubMission" + std::to_string(i), "", {UiAnchor::TopLeft, {130, y}, {580, 52}},
                                        UiTheme::kSmallSize, TextAnchor::MiddleLeft));
  }
  MakeText(card, "RewardHeading", Tr("COMPLETE_REWARDS"), {UiAnchor::TopRight, {-60, -300}, {760, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleLeft, UiTheme::kAccent);
  // Room for five rows, the level reward and four sub-missions: 5 * 58 plus 4 gaps of 8 is 322 of
  // the 330 units. The area ends at -690, just above the total plate at -710. More rows, or taller
  // ones, would run into the plate.
  c->rewardItemContainer = UiBuilder::MakeRect(card, "Rewards", {UiAnchor::TopRight, {-60, -360}, {760, 330}});
  auto* column = c->rewardItemContainer->gameObject()->AddComponent<LayoutGroup>();
  column->kind = LayoutGroup::Kind::Vertical;
  column->spacing = 8;
  Image* totalPlate = MakeCard(card, "TotalPlate", {UiAnchor::TopRight, {-60, -710}, {760, 76}}, UiTheme::kPanelEdge);
  MakeText(totalPlate, "TotalTitle", Tr("COMPLETE_TOTAL"), UiFill({24, 300, 0, 0}), UiTheme::kBodySize, TextAnchor::MiddleLeft);
  c->totalText = MakeIconValue(totalPlate, "Total", "ui/coin.png", {UiAnchor::Right, {-20, 0}, {260, 60}}, UiTheme::kHeadingSize * 0.8f);
  c->totalText->color = UiTheme::kCoin;

  c->btnHome = MakeButton(card, "ButtonHome", Tr("END_HOME"), {UiAnchor::BottomLeft, {60, 40}, UiTheme::kSmallButtonSize},
                          ButtonKind::Plain);
  c->btnReplay = MakeButton(card, "ButtonReplay", Tr("END_REPLAY"), {UiAnchor::Bottom, {-80, 40}, UiTheme::kSmallButtonSize},
                            ButtonKind::Secondary);
  c->btnNext = MakeButton(card, "ButtonNext", Tr("END_NEXT"), {UiAnchor::BottomRight, {-60, 40}, UiTheme::kButtonSize});
  c->btnNext->isDefault = true;
  c->btnHome->isCancel = true;  // Esc or the pad's B on the finished level goes home
  return c;
}

// The records passed in carry the coins earned in missionValue, not the mission's target. The
// level reward is the first line and is there even when no mission paid anything.
std::vector<RewardLine> UILevelCompleteController::RewardLines(
    int levelReward, const std::vector<Base::Tallowin::SubMissionGameData>& progress) {
  std::vector<RewardLine> lines{{"REWARD_LEVEL", levelReward}};
  for (const auto& record : progress) {
    // Race time brings no coins line, so its value must not reach the total.
    if (record.missionType == ESubMissionType::RaceTime) continue;
    // Converting NaN or infinity to int is undefined, so such a value counts as 0. Fractions are
    // cut off: 25.9 pays 25.
    float v = std::isfinite(record.missionValue) ? record.missionValue : 0;
    lines.push_back({RewardTitleId(record.missionType), static_cast<int>(v)});
  }
  return lines;
}

void UILevelCompleteController::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None) return;
  // Must be set before FetchData, because GetMainMissionStar takes a weak copy. With alive_ still
  // empty the delayed calls would find it expired and the main stars would stay dark.
  alive_ = std::make_shared<bool>(true);
  // The buttons stay hidden for two seconds, the same time the totals are given to count up, so
  // the player can't leave before seeing the result.
  SetActiveButtons(false);
  Subscribe(btnNext, nextToken_, [this] { ListenerNext(); });
  Subscribe(btnHome, homeToken_, [this] { ListenerHome(); });
  Subscribe(btnReplay, replayToken_, [this] { ListenerReplay(); });
  FetchData();
  // The weak copy belongs to this opening of the screen. If it is disabled and enabled again
  // within the two seconds, alive_ is a new object and the old call does not bring the buttons out
  // early.
  std::weak_ptr<bool> alive = alive_;
  Tweens::DelayedCall(2, [this, alive] {
    if (alive.lock()) SetActiveButtons(true);
  });
}

void UILevelCompleteController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  // Comes first, so that delayed calls from this opening are already dead when Clear destroys the
  // rows and empties the labels.
  alive_.reset();
  Unsubscribe(btnNext, nextToken_);
  Unsubscribe(btnHome, homeToken_);
  Unsubscribe(btnReplay, replayToken_);
  Clear();
}

void UILevelCompleteController::FetchData() {
  GameState state = GameStateManager::CurrentState();
  // Outside a level there is no result to show, and returning here also keeps GetReward from
  // crediting coins.
  if (state == GameState::Main || state == GameState::None) return;
  GetMainMissionStar();
  SubMissionStar();
  GetReward();
}

void UILevelCompleteController::GetMainMissionStar() {
  RampGameManager* ramp = RampGameManager::Instance();
  int lit = ramp ? ramp->StarMainMission() : 0;
  // The stars start dark and light up at 0.35, 0.65 and 0.95 seconds, before the buttons appear.
  // The loop stops at the number of stars built, even if StarMainMission reports more.
  LightStars(mainMissionStars, 0);
  // One after the other, as the screen settles.
  std::weak_ptr<bool> alive = alive_;
  for (int i = 0; i < lit && i < static_cast<int>(mainMissionStars.size()); ++i) {
    Image* star = mainMissionStars[static_cast<std::size_t>(i)];
    Tweens::DelayedCall(0.35f + 0.3f * static_cast<float>(i), [star, alive] {
      if (alive.lock()) SetStarLit(star, true);
    });
  }
}

void UILevelCompleteController::SubMissionStar() {
  RampGameManager* ramp = RampGameManager::Instance();
  const auto* subs = ramp ? &ramp->currentLevelData.subMission : nullptr;
  for (std::size_t i = 0; i < submissionTxt.size(); ++i) {
    // Shown is true only when subs was taken from a live ramp manager, so the code after the check
    // can use both without testing again.
    bool shown = subs && i < subs->size();
    SetShown(submissionTxt[i], shown);
    SetShown(subMissionStars[i], shown);
    if (!shown) continue;
    const auto& mission = (*subs)[i];
    float p = ramp->SubMissionProgress(mission.missionType);
    // The star compares the progress with the mission's target through the manager's own rule,
    // which takes the mission type into account. A plain comparison here could disagree with it.
    SetStarLit(subMissionStars[i], RampGameManager::IsSubMissionAchieved(mission.missionType, p, mission.missionValue));
    std::string line = MissionTexts::SubMission(mission);
    if (!line.empty()) submissionTxt[i]->text = line;
  }
}

// Adds up the lines and credits them right away, not when Next is pressed, so leaving by Home or
// Replay keeps the coins. A level reward of 100 with missions paying 20 and 30 credits 150. Each
// call credits again, so it must run once per finished level.
void UILevelCompleteController::GetReward() {
  RampGameManager* ramp = RampGameManager::Instance();
  int levelReward = ramp ? ramp->LevelReward() : 0;
  std::vector<Base::Tallowin::SubMissionGameData> progress;
  // Without a controller the list stays empty and the total is the level reward alone.
  if (ramp && ramp->subMissionsProgressController) progress = ramp->subMissionsProgressController->GetMissions();
  totalReward = 0;
  for (const RewardLine& line : RewardLines(levelReward, progress)) {
    // The rows are created anew for each opening and kept in rewardItems, so that Clear can
    // destroy them.
    RewardItemController* item = RewardItemController::Build(rewardItemContainer);
    // An untitled line skips the translation lookup and still shows its amount, so the visible
    // rows add up to the total.
    if (!line.titleId.empty()) item->SetReward(Tr(line.titleId), line.amount);
    else item->SetReward("", line.amount);
    rewardItems.push_back(item);
    totalReward += line.amount;
  }
  if (UserDataManager* user = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr)
    user->UpdateUserCoin(totalReward);
  Log::Info(std::string(TAG) + "level reward credited: " + std::to_string(totalReward));
  if (totalText) TextExtension::DONumber(totalText, 0, static_cast<float>(totalReward), 2, "#0");
  LogEarn(totalReward, FirebaseEvent::CURRENCY_POSITION_INGAME_WIN_VALUE);
}

void UILevelCompleteController::SetActiveButtons(bool isActive) {
  SetShown(btnNext, isActive);
  SetShown(btnHome, isActive);
  SetShown(btnReplay, isActive);
}

void UILevelCompleteController::ListenerNext() {
  UIInstance* ui = UIInstance::instance();
  // Copied before Hide, because disabling the screen runs Clear, which sets totalReward to 0 and
  // would leave the bonus screen with an offer of nothing.
  int total = totalReward;
  Hide();
  if (ui && ui->UIBonusReward) {
    // Init comes before Show so that the amounts and button actions are in place when the screen
    // appears.
    ui->UIBonusReward->Init(total);
    ui->UIBonusReward->Show();
  }
}

void UILevelCompleteController::ListenerHome() {
  // When the unlock popup takes over, it is given this Hide to call later, so nothing else may
  // happen here.
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  LoadMainMenu();
}

void UILevelCompleteController::ListenerReplay() {
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  ReloadCurrentRampLevel();
}

void UILevelCompleteController::Clear() {
  for (RewardItemController* item : rewardItems) GameObject::Destroy(item->gameObject());
  // The pointers are dropped along with the rows; otherwise the next Clear would destroy the same
  // objects again.
  rewardItems.clear();
  // The screen object is reused, so stars, texts and total go back to blank and the next opening
  // does not flash the previous level's result.
  LightStars(mainMissionStars, 0);
  LightStars(subMissionStars, 0);
  for (Text* t : submissionTxt) t->text.clear();
  if (totalText) totalText->text.clear();
  totalReward = 0;
}

void UILevelCompleteController::Hide() {
  AdsManager::HideMrec();
  if (anim) anim->Hide();
}

void UILevelCompleteController::ReturnToSelectModeScreen() {
  if (GameManager* gm = GameManager::Instance()) gm->ReturnToSelectModeScreen();
}

// ---- BonusOffer --------------------------------------------------------------------------------

Text* BonusOffer::BuildCard(UIAnim* screen, const BonusTexts& texts) {
  // Stores the screen and the shared widgets in the base class. The label of the multiplied amount
  // is handed back instead, and the derived screen has to keep it, as UIBonusReward does in x3Txt.
  anim = screen;
  UiBuilder::MakePanel(screen, "Backdrop", UiFill(), UiTheme::kBackdrop);
  Image* card = MakeCard(screen, "Card", {UiAnchor::Center, {160, 0}, {1100, 760}}, UiTheme::kPanel);
  Text* title = MakeTitle(card, "Title", Tr(texts.titleId), {UiAnchor::Top, {0, -40}, {1000, 100}});
  title->fontSize = UiTheme::kTitleSize;
  title->color = UiTheme::kAccent;
  Image* previous = MakeCard(card, "PreviousReward", {UiAnchor::Center, {-260, 90}, {400, 200}}, UiTheme::kPanelRaised);
  previousRewardGO = previous->gameObject();
  MakeText(previous, "Label", Tr("BONUS_EARNED"), {UiAnchor::Top, {0, -20}, {360, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleCenter, UiTheme::kTextDim);
  priviousTxt = MakeIconValue(previous, "Value", "ui/coin.png", {UiAnchor::Bottom, {30, 40}, {300, 80}}, UiTheme::kHeadingSize);
  priviousTxt->color = UiTheme::kCoin;
  indicator = MakeText(card, "Indicator", ">", {UiAnchor::Center, {0, 90}, {100, 100}}, UiTheme::kTitleSize)->gameObject();
  Image* multiplied = MakeCard(card, texts.multipliedName, {UiAnchor::Center, {260, 90}, {400, 200}}, UiTheme::kPanelEdge);
  MakeText(multiplied, "Label", Tr("BONUS_WITH_VIDEO"), {UiAnchor::Top, {0, -20}, {360, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleCenter, UiTheme::kTextDim);
  Text* multipliedTxt =
      MakeIconValue(multiplied, "Value", "ui/coin.png", {UiAnchor::Bottom, {30, 40}, {300, 80}}, UiTheme::kHeadingSize);
  multipliedTxt->color = UiTheme::kCoin;

  RectTransform* hint = UiBuilder::MakeRect(card, "Bottom", {UiAnchor::Bottom, {0, 150}, {1000, 60}});
  bottom = hint->gameObject();
  MakeText(hint, "Hint", Tr(texts.hintId), UiFill(), UiTheme::kSmallSize, TextAnchor::MiddleCenter, UiTheme::kTextDim);
  // Stands in the same place as btnNext below, so the two must not be visible together. OnEnable
  // shows this one, and a watched video swaps them.
  btnX3 = MakeButton(card, texts.buttonName, Tr(texts.buttonTextId), {UiAnchor::Bottom, {0, 40}, {480, 110}},
                     ButtonKind::Positive);
  AddVideoMark(btnX3);
  btnMissout = MakeButton(card, "ButtonMissout", Tr("BONUS_MISSOUT"), {UiAnchor::BottomLeft, {40, 50}, {240, 90}},
                          ButtonKind::Plain);
  btnNext = MakeButton(card, "ButtonNext", Tr("END_NEXT"), {UiAnchor::Bottom, {0, 40}, UiTheme::kButtonSize});
  return multipliedTxt;
}

void BonusOffer::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None) return;
  alive_ = std::make_shared<bool>(true);
  AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
  SetShown(btnX3, true);
  // Kept back at first; the delayed call in Init brings it out.
  SetShown(btnMissout, false);
  SetShown(btnNext, false);
}

void BonusOffer::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  // From here on a video result that arrives late is ignored, so it can't pay coins for an offer
  // that was closed.
  alive_.reset();
  Unsubscribe(btnX3, x3Token_);
  Unsubscribe(btnMissout, missoutToken_);
  Unsubscribe(btnNext, nextToken_);
  Clear();
}

// Fills in the offer and binds the buttons. OnDisable removes the handlers and clears the amounts,
// so each opening needs its own Init. A total of 150 with a multiplier of 3 shows 150 and 450.
void BonusOffer::Init(int total) {
  totalReward = total;
  if (priviousTxt) priviousTxt->text = std::to_string(total);
  if (Text* t = MultipliedTxt()) t->text = std::to_string(total * multiplier_);
  Subscribe(btnX3, x3Token_, [this] { ListenerX3(); });
  Subscribe(btnMissout, missoutToken_, [this] { ListenerMissout(); });
  Subscribe(btnNext, nextToken_, [this] { ListenerNext(); });
  // A call left over from an earlier offer would otherwise show the decline button before this
  // offer's second is up.
  if (missoutTween) missoutTween->Kill();
  // The delayed call holds a Ref instead of the screen, and asks it for the button again when it
  // fires. A button that is gone by then is skipped.
  Ref<Button> missout(btnMissout);
  missoutTween = Tweens::Ptr(Tweens::DelayedCall(1, [missout] {
    if (Button* b = missout.get()) b->gameObject()->SetActive(true);
  }));
}

void BonusOffer::Show() {
  if (anim) anim->Show();
}

void BonusOffer::Hide() {
  AdsManager::HideMrec();
  if (anim) anim->Hide();
}

void BonusOffer::ListenerX3() {
  int stored = totalReward;
  std::weak_ptr<bool> alive = alive_;
  FirebaseManager::LogEvent(FirebaseEvent::SCREEN_BONUS_CLICK_EVENT, {{FirebaseEvent::BUTTON_PARAM, FirebaseEvent::X3_COINS_VALUE}});
  LogEarn(stored, FirebaseEvent::CURRENCY_POSITION_X3_VALUE);
  MenuAds::ShowVideoReward(
      [this, alive](AdEvent event, AdType) {
        // Has to be the first test, because everything below uses the screen through `this`, and
        // the video can end after the screen was closed.
        if (!alive.lock()) return;
        if (missoutTween) missoutTween->Kill();
        // Coins are paid for a successful showing alone; on other events the offer stays open as
        // it was.
        if (event != AdEvent::ShowSuccess) return;
        SetShown(previousRewardGO, false);
        SetShown(indicator, false);
        // The win screen has already credited the plain total, so only the rest is paid: with 150
        // and a multiplier of 3 that is 300, for 450 in all. It must be worked out before
        // totalReward is multiplied below.
        const int extra = (multiplier_ - 1) * totalReward;
        if (UserDataManager* user = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr)
          user->UpdateUserCoin(extra);
        Log::Info(std::string(logTag_) + "bonus credited: " + std::to_string(extra));
        totalReward *= multiplier_;
        // With the offer used up, Next takes the place of the video button, and the hint and the
        // decline button go as well.
        SetShown(btnX3, false);
        SetShown(btnMissout, false);
        SetShown(btnNext, true);
        SetShown(bottom, false);
      },
      "VideoDoubleCoins", "default");
}

// Brings back the parts that a watched video hides, so the next offer starts complete. The buttons
// are not touched here because OnEnable sets them.
void BonusOffer::Clear() {
  totalReward = 0;
  SetShown(previousRewardGO, true);
  SetShown(indicator, true);
  SetShown(bottom, true);
  if (priviousTxt) priviousTxt->text.clear();
  if (Text* t = MultipliedTxt()) t->text.clear();
}

void BonusOffer::ReturnToSelectModeScreen() {
  if (GameManager* gm = GameManager::Instance()) gm->ReturnToSelectModeScreen();
}

// ---- UIBonusReward -----------------------------------------------------------------------------

UIBonusReward::UIBonusReward() : BonusOffer(3, TAG) {}

UIBonusReward* UIBonusReward::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIBonusReward");
  auto* c = anim->gameObject()->AddComponent<UIBonusReward>();
  // BuildCard also sets anim and creates the buttons, so it has to run before btnNext is used
  // below.
  c->x3Txt = c->BuildCard(anim, {"BONUS_TITLE", "X3Reward", "BONUS_HINT", "ButtonX3", "BONUS_X3"});
  c->btnNext->isDefault = true;
  return c;
}

// Goes back to the menu and opens the ramp level list there, where Home stops at the menu itself.
void UIBonusReward::ListenerNext() {
  FirebaseManager::LogEvent(FirebaseEvent::SCREEN_BONUS_CLICK_EVENT, {{FirebaseEvent::BUTTON_PARAM, FirebaseEvent::NEXT_VALUE}});
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  // Captures nothing, so it does not depend on this screen still existing after the menu scene was
  // loaded. UIInstance is looked up at that point for the same reason.
  LoadMainMenu([] {
    GameStateManager::Main(false);
    if (UIInstance* ui = UIInstance::instance(); ui && ui->UIModeRamp) ui->UIModeRamp->Show();
  });
}

// Declining costs nothing, since the plain reward was credited on the win screen. It counts as
// Next in the analytics too.
void UIBonusReward::ListenerMissout() { ListenerNext(); }

void UIBonusReward::ListenerReplay() {
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  ReloadCurrentRampLevel();
}

void UIBonusReward::ListenerHome() {
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  LoadMainMenu();
}

// ---- ReviveOffer -------------------------------------------------------------------------------

void ReviveOffer::SetTimeRevive() {
  if (!timer) return;
  // The maximum is set before the reset, so that the reset works with the revive time.
  timer->SetMaxValue(Constant::TIME_REVIVE);
  timer->ResetValue();
  // Called by hand so that the label shows the full time at once and does not wait for the timer's
  // first change.
  OnTimerChanged(timer->CurrentValue());
}

void ReviveOffer::StartCountdown() {
  alive_ = std::make_shared<bool>(true);
  // Cleared for each new offer; left at true it would keep the countdown from ending in a game
  // over and make ListenerRevive refuse the video.
  gameOver_ = false;
  SetTimeRevive();
  // The handler is added before the timer starts, so no change is missed. The token keeps a
  // repeated start from adding it twice.
  if (timer && !timerToken_) timerToken_ = timer->onChange.Add([this](float v) { OnTimerChanged(v); });
  if (timer) timer->SetIsActive(true);
  SetShown(btnRevive, true);
  Subscribe(btnRevive, reviveToken_, [this] { ListenerRevive(); });
}

void ReviveOffer::StopCountdown() {
  // A revive video still running when the screen closes then has no effect.
  alive_.reset();
  if (timer) {
    timer->SetIsActive(false);
    if (timerToken_) timer->onChange.Remove(timerToken_);
  }
  timerToken_ = 0;
  Unsubscribe(btnRevive, reviveToken_);
}

void ReviveOffer::OnTimerChanged(float value) {
  // Rounds up, so 4.2 shows 5 and the label reaches 0 just when the time is really over. A value
  // below zero is shown as 0.
  if (currentTxt) currentTxt->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, value))));
  if (value > 0 || gameOver_) return;
  // Set before the calls below, so that a further timer change can't end the game a second time or
  // show the interstitial again.
  gameOver_ = true;
  if (timer) timer->SetIsActive(false);
  GameStateManager::GameOver();
  MenuAds::ShowInterstitial("GameOver", "default");
  SetShown(btnRevive, false);
  ShowGameOver();
}

void ReviveOffer::ListenerRevive() {
  std::weak_ptr<bool> alive = alive_;
  MenuAds::ShowVideoReward(
      [this, alive](AdEvent event, AdType) {
        // The flag was false when the button was pressed but may have changed since: once the game
        // over has run, a video result can't bring the player back.
        if (!alive.lock() || event != AdEvent::ShowSuccess || gameOver_) return;
        Hide();
        // Otherwise the countdown could still run out and end the game after the car was put back
        // on the track.
        if (timer) timer->SetIsActive(false);
        Revive();
      },
      "Revive", "default");
}

// ---- UIReviveController ------------------------------------------------------------------------

UIReviveController* UIReviveController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIReviveRamp", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<UIReviveController>();
  c->anim = anim;
  // Sits on the screen's own object; ReviveOffer starts and stops it as the screen is enabled and
  // disabled.
  c->timer = anim->gameObject()->AddComponent<TimerController>();
  Image* card = MakeCard(anim, "Card", {UiAnchor::Center, {0, 0}, {1000, 720}}, UiTheme::kPanel);
  c->titleTxt = MakeTitle(card, "Title", Tr("REVIVE_TITLE"), {UiAnchor::Top, {0, -40}, {900, 100}});
  c->titleTxt->fontSize = UiTheme::kTitleSize;
  MakeText(card, "Line", Tr("REVIVE_TEXT"), {UiAnchor::Top, {0, -150}, {880, 60}}, UiTheme::kBodySize, TextAnchor::MiddleCenter,
           UiTheme::kTextDim);
  Image* ring = UiBuilder::MakePanel(card, "Ring", {UiAnchor::Center, {0, 10}, {220, 220}}, UiTheme::kNegative, 110);
  c->currentTxt = MakeTitle(ring, "Count", "5", UiFill());
  c->currentTxt->fontSize = UiTheme::kTitleSize * 1.6f;
  // Covers the middle of the row where Restart and Home stand, 200 units to either side. Those two
  // are therefore shown only after this one is hidden at game over.
  c->btnRevive = MakeButton(card, "ButtonRevive", Tr("REVIVE_WATCH"), {UiAnchor::Bottom, {0, 50}, {520, 120}},
                            ButtonKind::Positive);
  AddVideoMark(c->btnRevive);
  c->btnRestart = MakeButton(card, "ButtonRestart", Tr("END_RESTART"), {UiAnchor::Bottom, {200, 50}, UiTheme::kButtonSize});
  c->btnHome = MakeButton(card, "ButtonHome", Tr("END_HOME"), {UiAnchor::Bottom, {-200, 50}, UiTheme::kButtonSize},
                          ButtonKind::Plain);
  return c;
}

void UIReviveController::Show() {
  if (anim) anim->Show();
}

void UIReviveController::Hide() {
  if (anim) anim->Hide();
}

void UIReviveController::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None) return;
  // ShowGameOver changes the title, and the screen is reused, so the revive title is set again for
  // each opening.
  if (titleTxt) titleTxt->text = Tr("REVIVE_TITLE");
  StartCountdown();
  SetShown(btnRestart, false);
  SetShown(btnHome, false);
  Subscribe(btnRestart, restartToken_, [this] { ListenerRestart(); });
  Subscribe(btnHome, homeToken_, [this] { ListenerHome(); });
}

void UIReviveController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  StopCountdown();
  Unsubscribe(btnRestart, restartToken_);
  Unsubscribe(btnHome, homeToken_);
}

// Turns the revive screen into the game over screen without opening another one. OnTimerChanged
// calls it when the time is up, after the state change and the interstitial request.
void UIReviveController::ShowGameOver() {
  SetShown(btnRestart, true);
  SetShown(btnHome, true);
  if (titleTxt) titleTxt->text = Tr("GAME_OVER_TITLE");
  GameManager* gm = GameManager::Instance();
  if (CarController* car = gm ? gm->ActivePlayerCar() : nullptr) car->KillEngine();
  int season = 0, level = 0;
  CurrentRampLevel(season, level);
  // For the event the saved level takes priority. The values from CurrentRampLevel, which prefers
  // the running game's level, remain when no user data exists or the season has no record.
  if (UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr) {
    season = progress->GetCurrentRampSeason();
    if (progress->GetUserRampSeason(season)) level = progress->GetCurrentRampSeasonLevel(season);
  }
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_FAILED_ALL_EVENT,
                            {{FirebaseEvent::LEVEL_PARAM, std::to_string(season) + "_" + std::to_string(level)}});
  // The first ten levels of season 0 also get an event of their own, with the level in its name:
  // level 3 ends in "_0_3". Car and character are empty without a GameManager, and the save point
  // is -1 without a LevelManager.
  if (season == 0 && level >= 0 && level <= 9) {
    LevelManager* lm = LevelManager::Instance();
    FirebaseManager::LogEvent(FirebaseEvent::LEVEL_FAILED_EVENT + "_0_" + std::to_string(level),
                              {{FirebaseEvent::USE_CAR_PARAM, gm ? gm->carName : std::string()},
                               {FirebaseEvent::USE_CHAR_PARAM, gm ? gm->charName : std::string()},
                               {FirebaseEvent::POSITION_REVIVE_PARAM, std::to_string(lm ? lm->CurrentSavePointIndex() : -1)}});
  }
}

// Counts the respawn, puts the car back, returns control and then sets the state to Play. Without
// a GameManager nothing is changed, the state included.
void UIReviveController::Revive() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->AddAmountRespawn();
  gm->RespawnCar();
  // The active car is asked for after RespawnCar, so control goes to whichever car is in use after
  // the respawn.
  if (CarController* car = gm->ActivePlayerCar()) car->SetCanControl(true);
  GameStateManager::Play();
}

void UIReviveController::ListenerRestart() {
  Hide();
  GameStateManager::Restart();
  GameManager* gm = GameManager::Instance();
  // The game is resumed before the level is loaded again, so the new run does not begin paused.
  if (gm) gm->ResumeGame();
  if (CarController* car = gm ? gm->ActivePlayerCar() : nullptr) {
    // The game runs again while the reload is under way, so the old car is locked and its engine
    // stopped to keep it from being driven meanwhile.
    car->SetCanControl(false);
    car->KillEngine();
  }
  ReloadCurrentRampLevel();
}

void UIReviveController::ListenerHome() {
  Hide();
  LoadMainMenu();
}

// ---- UILevelFailController ---------------------------------------------------------------------

UILevelFailController* UILevelFailController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UILevelFail", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<UILevelFailController>();
  c->anim = anim;
  Image* card = MakeCard(anim, "Card", {UiAnchor::Center, {0, 0}, {900, 520}}, UiTheme::kPanel);
  Text* title = MakeTitle(card, "Title", Tr("FAIL_TITLE"), {UiAnchor::Top, {0, -50}, {800, 100}});
  title->color = UiTheme::kNegative;
  MakeText(card, "Line", Tr("FAIL_TEXT"), {UiAnchor::Center, {0, 30}, {800, 80}}, UiTheme::kBodySize, TextAnchor::MiddleCenter,
           UiTheme::kTextDim);
  c->btnHome = MakeButton(card, "ButtonHome", Tr("END_HOME"), {UiAnchor::Bottom, {-200, 50}, UiTheme::kButtonSize},
                          ButtonKind::Plain);
  c->btnRestart = MakeButton(card, "ButtonRestart", Tr("END_RESTART"), {UiAnchor::Bottom, {200, 50}, UiTheme::kButtonSize});
  return c;
}

void UILevelFailController::OnEnable() {
  // This screen has no countdown and no delayed calls, so the tokens are enough and no alive_ is
  // needed. Its handlers leave directly, without ModeUnlockFirst.
  Subscribe(btnHome, homeToken_, [this] {
    if (anim) anim->Hide();
    LoadMainMenu();
  });
  Subscribe(btnRestart, restartToken_, [this] {
    if (anim) anim->Hide();
    GameStateManager::Restart();
    // The generic "GamePlay" scene of the original list is not part of this game: the ramp
    // level that was lost is loaded again.
    ReloadCurrentRampLevel();
  });
}

void UILevelFailController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  // Zeroes the tokens as well, so the next OnEnable can bind both buttons again.
  Unsubscribe(btnHome, homeToken_);
  Unsubscribe(btnRestart, restartToken_);
}
