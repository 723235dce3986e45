/*
 * Closes a jump level: pays the coins earned, shows the matching panel and leads on to the main
 * menu, a replay or the next level. Paying hangs on enabling: the success and game-over screens
 * credit their coins from OnEnable through FetchData, so each opening outside the None state pays
 * once. The success screen hands its total to the bonus screen, which then goes on to the next
 * level. The revive offer and the game-over screen stand side by side, and hiding the latter hides
 * both. Button subscriptions last from OnEnable to OnDisable, with one token per button.
 */
#include "menus/JumpEndScreens.h"

#include "Base/GameStateManager.h"
#include "Base/TextExtension.h"
#include "Base/TimerController.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/jump/JumpGameManager.h"
#include "gameplay/jump/JumpReward.h"
#include "gameplay/jump/JumpScenes.h"
#include "menus/LevelEndScreens.h"
#include "menus/MenuWidgets.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"
#include "presentation/UiTheme.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

using namespace MenuWidgets;
using namespace EndScreens;

namespace {

constexpr const char* TAG = "[JumpEnd] ";

// Null when no user data exists; callers then skip the write or take level 0 as the current one.
UserDataManager* Progress() { return UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr; }

// Without user data the coins are dropped silently, though the screens still show and log the
// amount.
void Credit(int coins) {
  if (UserDataManager* user = Progress()) user->UpdateUserCoin(coins);
}

// Asks for no ad in the None state, the same state in which the OnEnable methods below return
// early.
void ShowMrec() {
  if (GameStateManager::CurrentState() != GameState::None) AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
}

// Loads jump level `level`; it becomes the current one once its scene is there.
void LoadJumpLevel(int level) {
  // The lambda holds its own copy of the level, so it does not depend on this call still being
  // active when it runs.
  PlayJumpLevel(level, [level] {
    if (UserDataManager* user = Progress()) user->SetCurrentJumpModeLevel(level);
  });
}

// Gives a translation id, not text. FinishType::None and any value without a case give an empty
// string, which FetchData checks for before translating.
const char* RatingTextId(FinishType type) {
  switch (type) {
    case FinishType::NotBad: return "JUMP_RATING_NOT_BAD";
    case FinishType::Great: return "JUMP_RATING_GREAT";
    case FinishType::Excellent: return "JUMP_RATING_EXCELLENT";
    case FinishType::Fail: return "JUMP_RATING_FAIL";
    default: return "";
  }
}

}  // namespace

// Levels count from 0. With 10 levels, current level 8 gives 9, while 9 gives 10, which is past
// the end and wraps to 0. Without a catalogue the count is 0, so the result is 0 whatever the
// current level; without user data the current level is taken as 0.
int NextJumpLevel() {
  UserDataManager* user = Progress();
  GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
  int count = catalogue && catalogue->jumpModeDatas ? static_cast<int>(catalogue->jumpModeDatas->levelDatas.size()) : 0;
  int next = (user ? user->GetCurrenJumpModeLevel() : 0) + 1;
  return next >= count ? 0 : next;
}

// Passes no callback, unlike LoadJumpLevel, because the current level does not change.
void ReloadCurrentJumpLevel() {
  UserDataManager* user = Progress();
  PlayJumpLevel(user ? user->GetCurrenJumpModeLevel() : 0);
}

// ---- UIJumpSuccessController -----------------------------------------------------------------

UIJumpSuccessController* UIJumpSuccessController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UILevelCompleteJumpMode", MovePosition::TopScreenEdge, MovePosition::BottomScreenEdge);
  UiBuilder::MakePanel(anim, "Backdrop", UiFill(), UiTheme::kBackdrop);
  auto* c = anim->gameObject()->AddComponent<UIJumpSuccessController>();
  c->uiAnim = anim;
  // The rectangle ad stands at the left: the card keeps to its right.
  Image* card = MakeCard(anim, "Card", {UiAnchor::Center, {160, 0}, {1100, 820}}, UiTheme::kPanel);
  Text* title = MakeTitle(card, "Title", Tr("JUMP_SUCCESS_TITLE"), {UiAnchor::Top, {0, -30}, {1000, 100}});
  title->fontSize = UiTheme::kTitleSize;
  title->color = UiTheme::kAccent;
  c->ratingTxt = MakeTitle(card, "Rating", "", {UiAnchor::Top, {0, -140}, {1000, 90}});
  // Left empty here: FetchData adds the pay-out lines at each opening and Clear removes them. Two
  // lines with a spacing of 8 leave (140 - 8) / 2 = 66 units of height for each.
  c->rewardItemContainer = UiBuilder::MakeRect(card, "Rewards", {UiAnchor::Top, {0, -260}, {760, 140}});
  auto* column = c->rewardItemContainer->gameObject()->AddComponent<LayoutGroup>();
  column->kind = LayoutGroup::Kind::Vertical;
  column->spacing = 8;
  Image* totalPlate = MakeCard(card, "TotalPlate", {UiAnchor::Top, {0, -430}, {760, 86}}, UiTheme::kPanelEdge);
  MakeText(totalPlate, "TotalTitle", Tr("COMPLETE_TOTAL"), UiFill({24, 300, 0, 0}), UiTheme::kBodySize, TextAnchor::MiddleLeft);
  c->totalRewardTxt = MakeIconValue(totalPlate, "Total", "ui/coin.png", {UiAnchor::Right, {-20, 0}, {300, 70}},
                                    UiTheme::kHeadingSize * 0.8f);
  c->totalRewardTxt->color = UiTheme::kCoin;
  c->btnHome = MakeButton(card, "ButtonHome", Tr("END_HOME"), {UiAnchor::BottomLeft, {50, 40}, UiTheme::kSmallButtonSize},
                          ButtonKind::Plain);
  c->btnReplay = MakeButton(card, "ButtonReplay", Tr("END_REPLAY"), {UiAnchor::Bottom, {-40, 40}, UiTheme::kSmallButtonSize},
                            ButtonKind::Secondary);
  c->btnNext = MakeButton(card, "ButtonNext", Tr("END_NEXT"), {UiAnchor::BottomRight, {-50, 40}, UiTheme::kButtonSize});
  // Next holds the opening focus, as the expected way on.
  c->btnNext->isDefault = true;
  c->btnHome->isCancel = true;
  return c;
}

// In the None state this returns before subscribing, paying or asking for an ad. Otherwise it pays
// through FetchData, so enabling the screen again credits the reward again.
void UIJumpSuccessController::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None) return;
  // Marks this one opening. The delayed call below keeps only a weak reference, so it does nothing
  // once OnDisable has dropped the marker. If the screen closes after 1 s and reopens at 1.5 s,
  // the old call at 2 s finds its marker gone, and the new one shows the buttons at 3.5 s.
  alive_ = std::make_shared<bool>(true);
  // Hidden until kButtonsDelay has passed, which equals kCountSeconds, so the buttons come up
  // about when the total has finished counting.
  SetActiveButtons(false);
  ShowMrec();
  Subscribe(btnHome, homeToken_, [this] { ActionHome(); });
  Subscribe(btnReplay, replayToken_, [this] { ActionReplay(); });
  Subscribe(btnNext, nextToken_, [this] { ActionNext(); });
  FetchData();
  std::weak_ptr<bool> alive = alive_;
  // Only the weak pointer may be captured here: a shared one would keep the marker alive and let
  // the call act on a closed screen.
  Tweens::DelayedCall(kButtonsDelay, [this, alive] {
    if (alive.lock()) SetActiveButtons(true);
  });
}

// Undoes OnEnable and empties the panel, so the next opening starts from no lines and a total of
// 0. The rectangle ad is not touched here; ActionHome and ActionReplay hide it themselves.
void UIJumpSuccessController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  alive_.reset();
  Unsubscribe(btnHome, homeToken_);
  Unsubscribe(btnReplay, replayToken_);
  Unsubscribe(btnNext, nextToken_);
  Clear();
}

// Reads the distance, air time and rating of the jump just made, turns them into coins, credits
// them and fills the panel. Without a game manager the inputs are 0, 0 and None. It appends lines
// and pays on every call, so it must run once per opening, with Clear before the next.
void UIJumpSuccessController::FetchData() {
  JumpGameManager* jump = JumpGameManager::Instance();
  float d = jump ? jump->Distance() : 0, t = jump ? jump->CurrentPlayTime() : 0;
  FinishType rating = jump ? jump->FinishType() : FinishType::None;
  // The dereference tests the first character: an empty id ends at once, so Tr is not called with
  // it and the rating stays blank.
  if (ratingTxt) ratingTxt->text = *RatingTextId(rating) ? Tr(RatingTextId(rating)) : "";
  const int distanceCoins = JumpReward::DistanceCoins(rating, d);
  const int timeCoins = JumpReward::TimeCoins(rating, t);
  // A line is added for each part even when its amount is 0. For 120 distance coins and 30 time
  // coins the panel shows both lines and a total of 150.
  for (auto [id, amount] : {std::pair{"JUMP_REWARD_DISTANCE", distanceCoins}, std::pair{"JUMP_REWARD_TIME_ON_AIR", timeCoins}}) {
    RewardItemController* item = RewardItemController::Build(rewardItemContainer);
    item->SetReward(Tr(id), amount);
    rewardItems.push_back(item);
  }
  // Kept in the field after the payment because ActionNext passes it to the bonus screen as the
  // sum to multiply.
  totalReward = distanceCoins + timeCoins;
  // The whole sum is credited before the number starts to count up, so leaving in the middle of
  // the animation costs the player nothing.
  Credit(totalReward);
  Log::Info(std::string(TAG) + "jump reward credited: " + std::to_string(totalReward) + " (" + ToString(rating) + ")");
  if (totalRewardTxt) TextExtension::DONumber(totalRewardTxt, 0, static_cast<float>(totalReward), kCountSeconds, "#0");
  LogEarn(totalReward, FirebaseEvent::CURRENCY_POSITION_INGAME_WIN_VALUE);
}

void UIJumpSuccessController::SetActiveButtons(bool isActive) {
  SetShown(btnHome, isActive);
  SetShown(btnReplay, isActive);
  SetShown(btnNext, isActive);
}

void UIJumpSuccessController::Hide() {
  if (uiAnim) uiAnim->Hide();
}

void UIJumpSuccessController::ActionHome() {
  AdsManager::HideMrec();
  Hide();
  LoadMainMenu();
}

void UIJumpSuccessController::ActionReplay() {
  AdsManager::HideMrec();
  Hide();
  ReloadCurrentJumpLevel();
}

// Opens the bonus offer instead of loading a level; the next level is loaded from there.
void UIJumpSuccessController::ActionNext() {
  // Copied before Hide, because disabling the screen runs Clear, which sets totalReward to 0. A
  // total of 150 could otherwise reach the bonus screen as 0.
  int total = totalReward;
  Hide();
  UIInstance* ui = UIInstance::instance();
  UIBonusJumpMode* bonus = ui && ui->UIBonusJumpMode ? ui->UIBonusJumpMode->GetComponent<UIBonusJumpMode>() : nullptr;
  if (!bonus) return;
  // Init comes before Show so that the offer has its total when it opens.
  bonus->Init(total);
  bonus->Show();
}

// The lines are destroyed through the pointers first and the list emptied after, since the list is
// what this screen knows them by.
void UIJumpSuccessController::Clear() {
  for (RewardItemController* item : rewardItems) GameObject::Destroy(item->gameObject());
  rewardItems.clear();
  if (totalRewardTxt) totalRewardTxt->text.clear();
  if (ratingTxt) ratingTxt->text.clear();
  totalReward = 0;
}

// ---- UIBonusJumpMode -------------------------------------------------------------------------

UIBonusJumpMode::UIBonusJumpMode() : BonusOffer(kMultiplier, TAG) {}

// BuildCard, btnX3 and btnMissout come from BonusOffer. The text it returns is kept in x5Txt, and
// the base class gets at it through MultipliedTxt.
UIBonusJumpMode* UIBonusJumpMode::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIBonusJumpMode");
  auto* c = anim->gameObject()->AddComponent<UIBonusJumpMode>();
  c->x5Txt = c->BuildCard(anim, {"JUMP_BONUS_TITLE", "X5Reward", "JUMP_BONUS_HINT", "ButtonX5", "JUMP_BONUS_X5"});
  c->btnX3->isDefault = true;
  c->btnMissout->isCancel = true;
  return c;
}

// Next and miss-out differ only in the value logged; both then take the same way through GoOn.
void UIBonusJumpMode::ListenerNext() {
  FirebaseManager::LogEvent(FirebaseEvent::SCREEN_BONUS_CLICK_EVENT, {{FirebaseEvent::BUTTON_PARAM, FirebaseEvent::NEXT_VALUE}});
  GoOn();
}

void UIBonusJumpMode::ListenerMissout() {
  FirebaseManager::LogEvent(FirebaseEvent::SCREEN_BONUS_CLICK_EVENT, {{FirebaseEvent::BUTTON_PARAM, FirebaseEvent::MISSOUT_VALUE}});
  GoOn();
}

// When ModeUnlockFirst returns true it has taken over, so no level is loaded here; it was given
// the lambda to close this screen. Otherwise the next level loads. After level 3 that is level 4,
// because the current level is still 3 until the new scene has loaded.
void UIBonusJumpMode::GoOn() {
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  LoadJumpLevel(NextJumpLevel());
}

// Goes through the same mode-unlock step as GoOn, but loads the current level again and logs no
// event.
void UIBonusJumpMode::ListenerReplay() {
  if (ModeUnlockFirst([this] { Hide(); })) return;
  Hide();
  ReloadCurrentJumpLevel();
}

// ---- UIReviveJumpModeController --------------------------------------------------------------

UIReviveJumpModeController* UIReviveJumpModeController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIReviveJump", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  auto* c = anim->gameObject()->AddComponent<UIReviveJumpModeController>();
  c->uiAnim = anim;
  // The timer, currentTxt and btnRevive are fields of ReviveOffer, filled here for the count-down
  // that class provides.
  c->timer = anim->gameObject()->AddComponent<TimerController>();
  // Between the rectangle ad at the left and the game-over screen, which opens beside it at
  // the count-down's end.
  Image* card = MakeCard(anim, "Card", {UiAnchor::Center, {-190, 0}, {520, 700}}, UiTheme::kPanel);
  Text* title = MakeTitle(card, "Title", Tr("JUMP_REVIVE_TITLE"), {UiAnchor::Top, {0, -40}, {480, 100}});
  title->fontSize = UiTheme::kHeadingSize;
  MakeText(card, "Line", Tr("JUMP_REVIVE_TEXT"), {UiAnchor::Top, {0, -150}, {470, 110}}, UiTheme::kSmallSize,
           TextAnchor::MiddleCenter, UiTheme::kTextDim);
  Image* ring = UiBuilder::MakePanel(card, "Ring", {UiAnchor::Center, {0, 0}, {200, 200}}, UiTheme::kNegative, 100);
  c->currentTxt = MakeTitle(ring, "Count", "5", UiFill());
  c->currentTxt->fontSize = UiTheme::kTitleSize * 1.5f;
  c->btnRevive = MakeButton(card, "ButtonRevive", Tr("REVIVE_WATCH"), {UiAnchor::Bottom, {0, 50}, {440, 120}},
                            ButtonKind::Positive);
  AddVideoMark(c->btnRevive);
  c->btnRevive->isDefault = true;
  // Takes the same bottom-centre place as Revive, so it has to stay hidden while Revive is on
  // offer; OnEnable hides it and ShowGameOver brings it back.
  c->btnSkip = MakeCancelButton(card, "ButtonSkip", Tr("JUMP_SKIP"), {UiAnchor::Bottom, {0, 50}, UiTheme::kButtonSize});
  return c;
}

void UIReviveJumpModeController::Show() {
  if (uiAnim) uiAnim->Show();
}

void UIReviveJumpModeController::Hide() {
  if (uiAnim) uiAnim->Hide();
}

// Every opening starts a fresh count-down. Skip is hidden again because an earlier run of the
// count may have left it showing.
void UIReviveJumpModeController::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None) return;
  ShowMrec();
  StartCountdown();
  SetShown(btnSkip, false);
  Subscribe(btnSkip, skipToken_, [this] { ListenerSkip(); });
}

// Stops the count-down along with the ad, so that a count from a closed offer does not run on.
void UIReviveJumpModeController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  AdsManager::HideMrec();
  StopCountdown();
  Unsubscribe(btnSkip, skipToken_);
}

void UIReviveJumpModeController::ShowGameOver() { SetShown(btnSkip, true); }

// Without a game manager nothing happens and the game state stays as it is.
void UIReviveJumpModeController::Revive() {
  JumpGameManager* jump = JumpGameManager::Instance();
  if (!jump) return;
  // Control and time are given back before Play, so the game resumes with a car that answers and
  // time on the clock.
  if (CarController* car = jump->ActivePlayerCar()) car->SetCanControl(true);
  jump->SetTime(Constant::REVIVE_TIME_BONUS);
  GameStateManager::Play();
}

// Closes the offer and makes sure the run ends in game over, requesting that state only when it is
// not there yet.
void UIReviveJumpModeController::ListenerSkip() {
  Hide();
  // After the count-down the state is GameOver already; a second request would pay twice.
  if (GameStateManager::CurrentState() != GameState::GameOver) GameStateManager::GameOver();
}

// ---- UIJumpBadController ---------------------------------------------------------------------

UIJumpBadController* UIJumpBadController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UILevelOverJumpMode", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  auto* c = anim->gameObject()->AddComponent<UIJumpBadController>();
  c->uiAnim = anim;
  // Centred at 490 and 760 wide, the card spans 110 to 870. The revive card spans -450 to 70, so
  // the two stand 40 units apart.
  Image* card = MakeCard(anim, "Card", {UiAnchor::Center, {490, 0}, {760, 700}}, UiTheme::kPanel);
  Text* title = MakeTitle(card, "Title", Tr("JUMP_BAD_TITLE"), {UiAnchor::Top, {0, -40}, {720, 100}});
  title->color = UiTheme::kNegative;
  MakeText(card, "Line", Tr("JUMP_BAD_TEXT"), {UiAnchor::Top, {0, -150}, {700, 80}}, UiTheme::kBodySize,
           TextAnchor::MiddleCenter, UiTheme::kTextDim);
  Image* plate = MakeCard(card, "TotalPlate", {UiAnchor::Center, {0, 10}, {520, 110}}, UiTheme::kPanelEdge);
  c->totalRewardTxt = MakeIconValue(plate, "Total", "ui/coin.png", {UiAnchor::Center, {0, 0}, {300, 80}}, UiTheme::kHeadingSize);
  c->totalRewardTxt->color = UiTheme::kCoin;
  c->btnHome = MakeButton(card, "ButtonHome", Tr("END_HOME"), {UiAnchor::BottomLeft, {40, 50}, UiTheme::kSmallButtonSize},
                          ButtonKind::Plain);
  c->btnHome->isCancel = true;
  c->btnReplay = MakeButton(card, "ButtonReplay", Tr("END_REPLAY"), {UiAnchor::Bottom, {0, 50}, UiTheme::kSmallButtonSize});
  c->btnReplay->isDefault = true;
  c->btnSkip = MakeButton(card, "ButtonSkip", Tr("JUMP_SKIP"), {UiAnchor::BottomRight, {-40, 50}, UiTheme::kSmallButtonSize},
                          ButtonKind::Secondary);
  return c;
}

// Pays the consolation through FetchData, so each enabling outside the None state credits it
// again.
void UIJumpBadController::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None) return;
  ShowMrec();
  Subscribe(btnHome, homeToken_, [this] { ActionHome(); });
  Subscribe(btnReplay, replayToken_, [this] { ActionReplay(); });
  Subscribe(btnSkip, skipToken_, [this] { ActionSkip(); });
  FetchData();
}

// Hides the ad here, so the button actions below need not do it, unlike those of the success
// screen.
void UIJumpBadController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  AdsManager::HideMrec();
  Unsubscribe(btnHome, homeToken_);
  Unsubscribe(btnReplay, replayToken_);
  Unsubscribe(btnSkip, skipToken_);
}

// Credits the full amount at once; only the number on the card counts up, over half a second. It
// starts from 0 each time, so the screen needs no clearing between openings.
void UIJumpBadController::FetchData() {
  Credit(kConsolation);
  Log::Info(std::string(TAG) + "game over consolation credited: " + std::to_string(kConsolation));
  if (totalRewardTxt) TextExtension::DONumber(totalRewardTxt, 0, static_cast<float>(kConsolation), 0.5f, "#0");
}

// Calls the offer's Hide, not its ListenerSkip, so closing both screens makes no further game-over
// request.
void UIJumpBadController::Hide() {
  if (uiAnim) uiAnim->Hide();
  // The revive offer that ran out stands beside this screen: both leave together.
  if (UIInstance* ui = UIInstance::instance(); ui && ui->uiReviveJump) ui->uiReviveJump->Hide();
}

void UIJumpBadController::ActionHome() {
  Hide();
  LoadMainMenu();
}

void UIJumpBadController::ActionReplay() {
  Hide();
  ReloadCurrentJumpLevel();
}

// Logs under the same event as the bonus screen, told apart by the skip value. It then goes to the
// next level although this one was lost, without the mode-unlock step that GoOn has.
void UIJumpBadController::ActionSkip() {
  FirebaseManager::LogEvent(FirebaseEvent::SCREEN_BONUS_CLICK_EVENT, {{FirebaseEvent::BUTTON_PARAM, FirebaseEvent::SKIP_VALUE}});
  Hide();
  LoadJumpLevel(NextJumpLevel());
}
