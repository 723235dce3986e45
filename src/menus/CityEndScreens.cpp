/*
 * Runs the end of a city run: a countdown leads to an interstitial and the Complete state, and a
 * coin offer then pays either the video reward or the base coins. Both panels are re-armed each
 * time they are enabled and count in unscaled time. An offer closes once per showing, through
 * `ClosePopup`, which also starts the next run. The HUD reaches the offers through a callback
 * installed by the wiring at the end.
 */
#include "menus/CityEndScreens.h"

#include <cmath>

#include "Base/UIAnim.h"
#include "data/Constant.h"
#include "data/UserDataManager.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/hud/UISPCityGamePlayManager.h"
#include "menus/MenuWidgets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;

namespace {

constexpr const char* TAG = "[CityEndScreens] ";
constexpr int kVideoIcons = 5;
constexpr int kDeclineIcons = 2;

// Rounds up, so 0.2 s left still reads 1, and 0 appears only when the time is used up. Negative
// time counts as 0.
int Seconds(float t) { return static_cast<int>(std::ceil(std::max(0.0f, t))); }

void Credit(int coins) {
  if (UserDataManager* progress = UserDataManager::Instance()) progress->UpdateUserCoin(coins);
  Log::Info("[CityEnd] coin offer credited: " + std::to_string(coins));
}

void FlyCoins(int count) {
  if (GameplayHud* hud = GameplayHud::Instance()) hud->SpawnIconMoney(glm::vec2(0), count);
}

}  // namespace

// ---- the wait screen --------------------------------------------------------------------------

UIWaitCompleteSPCityController* UIWaitCompleteSPCityController::Build(UiParent parent) {
  Image* card = nullptr;
  UIAnim* anim = MakePopup(parent, "UIWaitSPCity", {900, 380}, &card);
  auto* c = anim->gameObject()->AddComponent<UIWaitCompleteSPCityController>();
  c->uiAnim = anim;
  Text* title = MakeTitle(card, "Title", Tr("CITY_RUN_OVER"), {UiAnchor::Top, {0, -50}, {800, 100}});
  title->color = UiTheme::kAccent;
  c->txtTimeShowAds = MakeText(card, "TimeShowAds", "", {UiAnchor::Center, {0, -40}, {800, 90}}, UiTheme::kHeadingSize);
  return c;  // the panel hides itself on its first update
}

void UIWaitCompleteSPCityController::ResetTime() { counterTime = Constant::SPCTIY_TIME_WAIT_COMPLETE; }

void UIWaitCompleteSPCityController::OnEnable() {
  // The panel can be enabled outside the end of a run, for instance while it is being built; then
  // no countdown is started here.
  if (GameStateManager::CurrentState() != GameState::WaitComplete || !SPCityGameManager::Instance()) return;
  // A zero token means not subscribed, so repeated enabling adds a single listener. `OnDisable`
  // removes it and zeroes the token.
  if (!stateToken_)
    stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
      if (current == GameState::Complete)
        if (UIAnim* a = uiAnim.get()) a->Hide();
    });
  ResetTime();
  // A step of zero writes the starting number at once without using up any time.
  UpDateCounterTime(0);
}

void UIWaitCompleteSPCityController::OnDisable() {
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  stateToken_ = 0;
}

void UIWaitCompleteSPCityController::Update() { UpDateCounterTime(Time::unscaledDeltaTime()); }

void UIWaitCompleteSPCityController::UpDateCounterTime(float dt) {
  // Once the counter has reached zero this return keeps later updates from asking for another
  // interstitial or completing the run again.
  if (!(counterTime > 0)) return;
  counterTime -= dt;
  if (Text* t = txtTimeShowAds.get()) t->text = Tr("CITY_ADS_SHOWS_IN", std::to_string(Seconds(counterTime)));
  if (counterTime > 0) return;
  // The interstitial's answer changes nothing: the run completes now.
  MenuAds::ShowInterstitial(SPCityGameManager::kEndPlacement, "default");
  GameStateManager::Complete();
}

// ---- the coin offers --------------------------------------------------------------------------

void UIRewardsBase::OnEnable() {
  // Enabling outside a game session leaves the offer unarmed, with no button listeners and no
  // clock set.
  if (GameStateManager::CurrentState() == GameState::None) return;
  closed_ = false;
  adWait_ = 0;
  pendingAd_.reset();
  // Tokens guard against a second subscription, which would run the action twice for one click.
  if (Button* b = btnYes.get(); b && !yesToken_) yesToken_ = b->onClick.Add([this] { YesAction(); });
  if (Button* b = btnNo.get(); b && !noToken_) noToken_ = b->onClick.Add([this] { NoAction(); });
  timeRemain = Constant::SPCITY_UI_REWARD_TIME_REMAIN;
  // Stops the city's own countdown while the player decides.
  if (SPCityGameManager* city = SPCityGameManager::Instance()) city->isCountDown = false;
}

void UIRewardsBase::OnDisable() {
  // During engine teardown the buttons are left alone. On a normal disable the listeners go, and
  // the zeroed tokens let the next `OnEnable` add them again.
  if (Engine::tearingDown()) return;
  if (Button* b = btnYes.get()) b->onClick.Remove(yesToken_);
  if (Button* b = btnNo.get()) b->onClick.Remove(noToken_);
  yesToken_ = noToken_ = 0;
  pendingAd_.reset();
}

// The ticket's number is never used; what counts is whether the ticket is alive. The caller should
// keep only a weak pointer, so that resetting `pendingAd_` or asking again voids the earlier
// request.
std::shared_ptr<int> UIRewardsBase::AskForAd() {
  pendingAd_ = std::make_shared<int>(0);
  adWait_ = kAdAnswerSeconds;
  return pendingAd_;
}

void UIRewardsBase::Update() {
  if (closed_) return;
  float dt = Time::unscaledDeltaTime();
  // Just one of the two clocks runs per update. If the video is asked for with 4 s left and no
  // answer comes in `kAdAnswerSeconds`, the offer carries on from 4 s. When the offer's own time
  // runs out, it counts as a no.
  if (adWait_ > 0) {
    // The video is on: the offer's clock waits for it, but not for ever.
    adWait_ -= dt;
    if (adWait_ <= 0) pendingAd_.reset();  // its answer no longer counts
  } else if (timeRemain > 0) {
    timeRemain -= dt;
    if (timeRemain <= 0) NoAction();
  }
  if (Text* t = txtTimeRemain.get()) t->text = Tr("CITY_OFFER_TIME", std::to_string(Seconds(timeRemain)));
}

void UIRewardsBase::ClosePopup() {
  if (closed_) return;
  // Set before anything else, so a call made while hiding or starting the run returns at the top
  // and no second run is started.
  closed_ = true;
  adWait_ = 0;
  pendingAd_.reset();
  if (UIAnim* a = uiAnim.get()) a->Hide();
  // Without a city manager the state is still put back to Play, so the game does not stay stuck
  // behind a closed offer.
  if (SPCityGameManager* city = SPCityGameManager::Instance())
    city->StartNextRun();
  else
    GameStateManager::Play();
}

UIExtraBonusController* UIExtraBonusController::Build(UiParent parent, const std::string& name, MultipleType type) {
  Image* card = nullptr;
  UIAnim* anim = MakePopup(parent, name, {1000, 620}, &card);
  auto* c = anim->gameObject()->AddComponent<UIExtraBonusController>();
  c->uiAnim = anim;
  c->_multipleType = type;
  Text* title = MakeTitle(card, "Title", Tr("CITY_OFFER_TITLE"), {UiAnchor::Top, {0, -40}, {900, 100}});
  title->color = UiTheme::kAccent;
  MakeText(card, "Line", Tr("CITY_OFFER_LINE"), {UiAnchor::Top, {0, -140}, {900, 60}}, UiTheme::kBodySize,
           TextAnchor::MiddleCenter, UiTheme::kTextDim);
  c->txtReward = MakeIconValue(card, "Reward", "ui/coin.png", {UiAnchor::Center, {0, 20}, {520, 110}}, UiTheme::kTitleSize);
  c->txtReward->color = UiTheme::kCoin;
  c->txtTimeRemain = MakeText(card, "TimeRemain", "", {UiAnchor::Bottom, {0, 170}, {900, 50}}, UiTheme::kSmallSize,
                              TextAnchor::MiddleCenter, UiTheme::kTextDim);
  c->btnYes = MakeButton(card, "ButtonYes", Tr(type == MultipleType::X3 ? "CITY_OFFER_YES_X3" : "CITY_OFFER_YES_X2"),
                         {UiAnchor::Bottom, {200, 50}, {440, 110}}, ButtonKind::Positive);
  AddVideoMark(c->btnYes.get());
  c->btnYes->isDefault = true;
  c->btnNo = MakeCancelButton(card, "ButtonNo", Tr("CITY_OFFER_NO", std::to_string(Constant::REWARD_CITY)),
                              {UiAnchor::Bottom, {-250, 50}, {380, 110}});
  return c;  // the panel hides itself on its first update
}

// The video pays this sum in place of the base coins, not on top: a base of 100 would give 300 for
// X3 and 200 for X2. Any other type pays nothing.
int UIExtraBonusController::VideoReward(MultipleType type) {
  switch (type) {
    case MultipleType::X3: return 3 * Constant::REWARD_CITY;
    case MultipleType::X2: return 2 * Constant::REWARD_CITY;
    default: return 0;
  }
}

void UIExtraBonusController::OnEnable() {
  UIRewardsBase::OnEnable();
  // The check is repeated because the base method's early return does not end this one.
  if (GameStateManager::CurrentState() == GameState::None) return;
  FetchData();
}

void UIExtraBonusController::FetchData() {
  Log::Info(std::string(TAG) + "coin offer " + (_multipleType == MultipleType::X3 ? "x3" : "x2") + " shown");
  const char* times = _multipleType == MultipleType::X3 ? "x3" : _multipleType == MultipleType::X2 ? "x2" : "";
  if (Text* t = txtReward.get()) t->text = std::to_string(Constant::REWARD_CITY) + " " + times;
}

void UIExtraBonusController::YesAction() {
  // Ignores a press after closing or while a video is pending, so one video is asked for at a
  // time.
  if (closed_ || isWaitingForAd()) return;
  std::shared_ptr<int> ticket = AskForAd();
  std::weak_ptr<int> live = ticket;
  Ref<UIExtraBonusController> self(this);
  MenuAds::ShowVideoReward(
      [self, live](AdEvent status, AdType) {
        // The answer may come after the panel is destroyed, so `self` is tested before its fields
        // are read. The ticket rejects answers that timed out or belong to an earlier request.
        if (!self || live.expired() || self->closed_) return;  // too late: the offer has moved on
        self->adWait_ = 0;
        // The ticket is not dropped here, so a later success for the same request still pays while
        // the offer is open and no new video has been asked for.
        if (status != AdEvent::ShowSuccess) return;  // the offer stays up, its clock going again
        Log::Info(std::string(TAG) + "the video paid " + std::to_string(VideoReward(self->_multipleType)));
        Credit(VideoReward(self->_multipleType));
        FlyCoins(kVideoIcons);
        self->ClosePopup();
      },
      kPlacement, "default");
}

// Reached from the No button and from the offer's clock running out; both pay the base coins. The
// closed check keeps it from paying after a video has paid, or twice.
void UIExtraBonusController::NoAction() {
  if (closed_) return;
  Log::Info(std::string(TAG) + "declined: the base " + std::to_string(Constant::REWARD_CITY));
  ClosePopup();
  Credit(Constant::REWARD_CITY);
  FlyCoins(kDeclineIcons);
}

// ---- wiring -----------------------------------------------------------------------------------

CityEndScreens BuildCityEndScreens(UiParent parent) {
  CityEndScreens screens;
  screens.wait = UIWaitCompleteSPCityController::Build(parent)->uiAnim.get();
  UIExtraBonusController* x2 = UIExtraBonusController::Build(parent, "UIX2Coins", UIExtraBonusController::MultipleType::X2);
  UIExtraBonusController* x3 = UIExtraBonusController::Build(parent, "UIX3Coins", UIExtraBonusController::MultipleType::X3);
  screens.x2 = x2->uiAnim.get();
  screens.x3 = x3->uiAnim.get();
  // The callback is static and can outlive the panels, so it holds references it can test instead
  // of raw pointers.
  Ref<UIAnim> two(screens.x2), three(screens.x3);
  UISPCityGamePlayManager::showCoinOffer = [two, three](int multiple, std::function<void()> onHidden) {
    // Only 3 selects the triple offer; any other number shows the double one.
    UIAnim* offer = multiple == 3 ? three.get() : two.get();
    // With the panel gone, `onHidden` runs at once, so a caller waiting for the offer to end can
    // go on.
    if (!offer) {
      if (onHidden) onHidden();
      return;
    }
    offer->Show({}, {}, std::move(onHidden));
  };
  return screens;
}
