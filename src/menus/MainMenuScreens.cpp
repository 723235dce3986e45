/*
 * Builds the main menu's button bar, its coin read-out and the small popups, and carries out what
 * their buttons ask for. Each Build creates the widgets first and stores their pointers in a
 * controller; OnEnable then hooks the handlers to those widgets, and OnDisable takes them off
 * again. The subscriptions are held as integer tokens in which zero means "not subscribed", so the
 * pair can run again every time a panel is shown and hidden. The handlers pass control on to the
 * showroom, the other menu screens, the rewarded video or the store's review flow.
 */
#include "menus/MainMenuScreens.h"

#include <filesystem>

#include "Base/GameStateManager.h"
#include "Base/TextExtension.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "ads/native/AdmobNativeUI.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "menus/Garage.h"
#include "menus/MainMenuInstance.h"
#include "menus/MenuWidgets.h"
#include "menus/RatingStoreReview.h"
#include "menus/LanguagePopup.h"
#include "menus/SettingsPanel.h"
#include "menus/UIInstance.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

using namespace MenuWidgets;

namespace {

const std::string kHomeClick = FirebaseEvent::SCREEN_HOME_CLICK_EVENT;

// Puts the controller on the panel's own object, so it is enabled and disabled together with the
// panel it serves.
template <typename T>
T* Attach(Component* panel) {
  return panel->gameObject()->AddComponent<T>();
}

// A token that is already set makes a second call do nothing, so one click never runs the action
// twice. A null button leaves the token at zero, and a later call can still subscribe.
void Subscribe(Button* button, int& token, std::function<void()> action) {
  if (button && !token) token = button->onClick.Add(std::move(action));
}

// The token is cleared even when there is no button, so the next Subscribe starts from zero.
void Unsubscribe(Button* button, int& token) {
  if (button && token) button->onClick.Remove(token);
  token = 0;
}

// A popup with a title, a message and the one button that closes it, with its controller T;
// `card` gets the card to add to.
template <typename T>
T* OneButtonPopup(UiParent parent, const std::string& name, const std::string& title, glm::vec2 size, Image** card,
                  const std::string& closeText) {
  // MakePopup fills `card`, so it has to come before the title, message and button that are placed
  // on it.
  UIAnim* anim = MakePopup(parent, name, size, card);
  MakeTitle(*card, "Title", title, {UiAnchor::Top, {0, -40}, {size.x - 80, 80}});
  auto* c = Attach<T>(anim);
  c->anim = anim;
  // The text area follows from the card: 120 narrower and 320 lower, which leaves room for title
  // and button. A 900 x 560 card gives 780 x 240. The text starts empty and is set later through
  // `message`.
  c->message = MakeText(*card, "Message", "", {UiAnchor::Center, {0, 10}, {size.x - 120, size.y - 320}},
                        UiTheme::kBodySize, TextAnchor::MiddleCenter, UiTheme::kTextDim);
  c->closeButton = MakeCancelButton(*card, "ButtonClose", closeText, {UiAnchor::Bottom, {0, 40}, UiTheme::kButtonSize});
  return c;
}

// The native ad's card: hidden until an ad has filled it. Headline, body and advertiser come from
// the ad; only the "Sponsored" mark is the game's text.
AdmobNativeUI* BuildNativeAdCard(UiParent parent) {
  RectTransform* root = UiBuilder::MakeRect(parent, "NativeAd", {UiAnchor::BottomLeft, {40, 76}, {640, 170}});
  auto* ad = root->gameObject()->AddComponent<AdmobNativeUI>();
  Image* card = MakeCard(root, "Container", UiFill(), UiTheme::kHudPlate);
  // The ad component sits on the root while `containter` is the card below it. Hiding the card
  // therefore leaves the component's own object active, so it can still load an ad and bring the
  // card up.
  ad->containter = card->gameObject();
  MakeText(card, "Sponsored", Tr("MENU_SPONSORED"), {UiAnchor::TopLeft, {20, -6}, {200, 32}}, UiTheme::kSmallSize * 0.8f,
           TextAnchor::MiddleLeft, UiTheme::kAccent);
  ad->adHeadLine = MakeText(card, "Headline", "", {UiAnchor::TopLeft, {20, -36}, {600, 46}}, UiTheme::kBodySize,
                            TextAnchor::MiddleLeft, UiTheme::kText);
  ad->adBody = MakeText(card, "Body", "", {UiAnchor::TopLeft, {20, -82}, {600, 44}}, UiTheme::kSmallSize,
                        TextAnchor::MiddleLeft, UiTheme::kTextDim);
  ad->advertiser = MakeText(card, "Advertiser", "", {UiAnchor::BottomLeft, {20, 6}, {360, 36}},
                            UiTheme::kSmallSize * 0.8f, TextAnchor::MiddleLeft, UiTheme::kTextDim);
  RectTransform* install = UiBuilder::MakeRect(card, "Install", {UiAnchor::BottomRight, {-20, 6}, {240, 36}});
  ad->installGroup = install->gameObject();
  ad->price = MakeText(install, "Price", "", UiFill(), UiTheme::kSmallSize * 0.8f, TextAnchor::MiddleRight, UiTheme::kCoin);
  ad->isTest = true;  // the published test unit, as every ad unit of this build
  ad->placementName = "MainMenu";
  card->gameObject()->SetActive(false);
  return ad;
}

}  // namespace

// ---- UIMainMenuController ----------------------------------------------------------------------

UIMainMenuController* UIMainMenuController::Build(UiParent parent) {
  // The menu is the first panel the game builds: the kept language comes first, so every text
  // is made in it.
  LanguageSetting::ApplyStored();
  UIAnim* anim = MakeScreen(parent, "MainMenuUI", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  auto* c = Attach<UIMainMenuController>(anim);
  // On the very first start the language choice opens by itself over the menu.
  anim->gameObject()->AddComponent<ShowLocallizationFirstTime>()->settingLocalizationTf = [] {
    return SettingsScreens::Language();
  };
  c->anim = anim;
  Image* plate = MakeCard(anim, "TitlePlate", {UiAnchor::TopLeft, {40, -30}, {680, 190}}, UiTheme::kHudPlate);
  Text* title = MakeTitle(plate, "Title", Tr("MENU_TITLE"), {UiAnchor::TopLeft, {24, -10}, {640, 120}});
  title->fontSize = UiTheme::kTitleSize * 1.3f;
  title->color = UiTheme::kAccent;
  title->alignment = TextAnchor::MiddleLeft;
  MakeText(plate, "Tagline", Tr("MENU_TAGLINE"), {UiAnchor::TopLeft, {28, -128}, {640, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleLeft, UiTheme::kText);

  // Coins at the top right, with the rewarded +1000 beside them.
  Image* coinPlate = MakeCard(anim, "CoinPlate", {UiAnchor::TopRight, {-40, -40}, {640, 100}}, UiTheme::kPanel);
  UICoinsController::Build(coinPlate, {UiAnchor::Left, {20, 0}, {300, 70}});
  // The label shows the same constant that OnAddCoin credits, so the promised and the paid amounts
  // cannot drift apart.
  c->btnAddCoin = MakeButton(coinPlate, "ButtonAddCoin", Tr("MENU_FREE_COINS", Constant::ADS_REWARD_COIN),
                             {UiAnchor::Right, {-14, 0}, {280, 76}}, ButtonKind::Positive);
  AddVideoMark(c->btnAddCoin);

  // The play column at the bottom right.
  const float w = 460;
  c->btnPlay = MakeButton(anim, "ButtonPlay", Tr("MENU_PLAY"), {UiAnchor::BottomRight, {-40, 40}, {w, 150}});
  c->btnPlay->isDefault = true;
  if (Text* label = UiBuilder::LabelOf(c->btnPlay)) label->fontSize = UiTheme::kHeadingSize;
  c->btnGarage = MakeButton(anim, "ButtonGarage", Tr("MENU_GARAGE"), {UiAnchor::BottomRight, {-40, 210}, {w, 100}},
                            ButtonKind::Secondary);
  // With w = 460 the two small buttons are 220 wide each: No ads ends 40 from the right edge,
  // Settings 280 from it. That leaves a gap of 20, and Settings' left side lines up with Play and
  // Garage at 500.
  c->btnSettings = MakeButton(anim, "ButtonSettings", Tr("MENU_SETTINGS"),
                              {UiAnchor::BottomRight, {-40 - w / 2 - 10, 330}, {w / 2 - 10, 90}}, ButtonKind::Plain);
  c->btnNoAds = MakeButton(anim, "ButtonNoAds", Tr("MENU_NO_ADS"), {UiAnchor::BottomRight, {-40, 330}, {w / 2 - 10, 90}},
                           ButtonKind::Plain);
  c->nativeAds = BuildNativeAdCard(anim);
  MakeText(anim, "DragHint", Tr("MENU_DRAG_HINT"), {UiAnchor::BottomLeft, {60, 20}, {700, 50}}, UiTheme::kSmallSize,
           TextAnchor::MiddleLeft, UiTheme::kTextDim);
  return c;
}

void UIMainMenuController::OnEnable() {
  // The sponsored card loads whenever the menu is up: now, or once the start-up reaches it.
  if (nativeAds && GameStateManager::CurrentState() == GameState::Main) nativeAds->LoadAd();
  // Needed when the menu is enabled before the game has reached Main: the check above fails then,
  // and this handler loads the ad on the change of state. The token check keeps a repeated enable
  // from adding a second handler.
  if (!stateToken_)
    stateToken_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
      if (current == GameState::Main && nativeAds) nativeAds->LoadAd();
    });
  Subscribe(btnPlay, playToken_, [this] { OnPlay(); });
  Subscribe(btnGarage, garageToken_, [this] { OnGarage(); });
  Subscribe(btnAddCoin, coinToken_, [this] { OnAddCoin(); });
  Subscribe(btnSettings, settingsToken_, [] {
    FirebaseManager::LogEvent(kHomeClick, {{FirebaseEvent::BUTTON_PARAM, std::string("settings")}});
    SettingsScreens::OpenSettings();
  });
  Subscribe(btnNoAds, noAdsToken_, [] {
    if (UIInstance* ui = UIInstance::instance()) ui->ShowComingSoon(Tr("MENU_SOON_NO_ADS"));
  });
}

void UIMainMenuController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  // The ad is given up with the menu; the next OnEnable asks for a new one.
  if (nativeAds) nativeAds->DestroyAd();
  // The handler captures `this`, so it must not stay in the event while the menu is disabled.
  // Zeroing the token afterwards lets OnEnable add it again.
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  stateToken_ = 0;
  Unsubscribe(btnPlay, playToken_);
  Unsubscribe(btnGarage, garageToken_);
  Unsubscribe(btnAddCoin, coinToken_);
  Unsubscribe(btnSettings, settingsToken_);
  Unsubscribe(btnNoAds, noAdsToken_);
}

// Leaves the garage state and logs the click even when there is no UIInstance; only the change of
// screens depends on one.
void UIMainMenuController::OnPlay() {
  if (MainMenuInstance* room = MainMenuInstance::instance()) room->ActiveGarage(false);
  FirebaseManager::LogEvent(kHomeClick, {{FirebaseEvent::BUTTON_PARAM, std::string("play")}});
  UIInstance* ui = UIInstance::instance();
  if (!ui) return;
  // The coroutine is started on the UIInstance and not on this controller, because the menu that
  // carries the controller is hidden in the next step.
  ui->StartCoroutine(ui->IECheckToShowInterOpen());
  // The bar gives way to the mode selection.
  if (ui->MainMenuUI) ui->MainMenuUI->Hide();
  if (ui->UISelectMode) ui->UISelectMode->Show();
}

// Without a showroom the click is logged and nothing opens, since the garage needs the room's
// camera and turntable.
void UIMainMenuController::OnGarage() {
  FirebaseManager::LogEvent(kHomeClick, {{FirebaseEvent::BUTTON_PARAM, std::string("garage")}});
  MainMenuInstance* room = MainMenuInstance::instance();
  if (!room) return;
  room->ChangeCameraView("Car");
  room->ResetTurntable(0.5f);
  // The turntable's own rotation is switched off so that idle turning and dragging do not work
  // against the half-second turn back to the start.
  if (room->containerRotationController) room->containerRotationController->SetEnabled(false);
  GaraController::Open();
}

void UIMainMenuController::OnAddCoin() {
  MenuAds::ShowVideoReward(
      [](AdEvent event, AdType) {
        // The callback can report other events of the video too; coins are credited on ShowSuccess
        // alone. It captures nothing of the menu, so it does not matter whether the menu still
        // exists by then.
        if (event != AdEvent::ShowSuccess) return;
        if (UserDataManager* progress = UserDataManager::Instance()) progress->UpdateUserCoin(Constant::ADS_REWARD_COIN);
        Log::Info("[MainMenu] free coins credited: " + std::to_string(Constant::ADS_REWARD_COIN));
      },
      "CoinPlusBtn", "default");
}

// ---- UICoinsController -------------------------------------------------------------------------

UICoinsController* UICoinsController::Build(UiParent parent, UiPlace place) {
  Text* value = MakeIconValue(parent, "Coins", "ui/coin.png", place, UiTheme::kHeadingSize * 0.9f);
  value->color = UiTheme::kCoin;
  // The controller goes on the text's parent, the group that holds icon and number, so switching
  // that group on or off drives the subscription.
  auto* c = value->transform().parent()->gameObject()->AddComponent<UICoinsController>();
  c->coinsTxt = value;
  return c;
}

// If the game has no state yet or the user data does not exist, the read-out stays unsubscribed
// and keeps its text until it is enabled again.
void UICoinsController::OnEnable() {
  if (GameStateManager::CurrentState() == GameState::None || !UserDataManager::HasInstance()) return;
  UserDataManager* progress = UserDataManager::Instance();
  // The handler holds a Ref instead of a raw pointer: once the label is destroyed, get() returns
  // null and a late coin change is ignored.
  Ref<Text> label(coinsTxt);
  token_ = progress->OnCoinChanged.Add([label](int previous, int current) {
    if (Text* t = label.get()) TextExtension::DONumber(t, static_cast<float>(previous), static_cast<float>(current));
  });
  subscribed_ = true;
  // The balance is written at once on enabling; only later changes count up from the previous to
  // the current number.
  if (coinsTxt) coinsTxt->text = std::to_string(progress->GetUserCoin());
}

void UICoinsController::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  // OnEnable may have returned early without adding a handler, and then there is nothing to
  // remove.
  if (!subscribed_) return;
  if (UserDataManager::HasInstance()) UserDataManager::Instance()->OnCoinChanged.Remove(token_);
  subscribed_ = false;
  token_ = 0;
}

// ---- popups ------------------------------------------------------------------------------------

void UIPopupBase::Show(std::function<void()> onHidden) {
  if (anim) anim->Show({}, {}, std::move(onHidden));
}

void UIPopupBase::Close() {
  if (anim) anim->Hide();
}

// Handles the close button alone. A popup with more buttons overrides this pair and has to call
// the base versions as well, or its close button stays dead.
void UIPopupBase::OnEnable() { Subscribe(closeButton, closeToken_, [this] { Close(); }); }
void UIPopupBase::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  Unsubscribe(closeButton, closeToken_);
}

UIRate* UIRate::Build(UiParent parent) {
  Image* card = nullptr;
  auto* c = OneButtonPopup<UIRate>(parent, "UIRate", Tr("MENU_RATE_TITLE"), {900, 560}, &card, Tr("MENU_RATE_LATER"));
  c->message->text = Tr("MENU_RATE_TEXT");
  c->androidAppId = Application::identifier();
  // The shared popup centres its one button. Here it moves 200 to the left to make room for Rate,
  // 200 to the right.
  UiBuilder::Place(c->closeButton, {UiAnchor::Bottom, {-200, 40}, UiTheme::kButtonSize});
  c->submitButton = MakeButton(card, "ButtonRate", Tr("MENU_RATE_SUBMIT"), {UiAnchor::Bottom, {200, 40}, UiTheme::kButtonSize});
  MakeStars(card, "Stars", 5, {UiAnchor::Center, {0, 90}, {500, 70}}, 70);
  return c;
}

void UIRate::Submit() {
  if (reviewing_) return;  // one review flow at a time
  // Stored before the review flow starts, so the mark stays whatever the store answers.
  SettingsStore::SetInt(Constant::IS_RATED, 1);
  reviewing_ = true;
  if (submitButton) submitButton->interactable = false;
  // The review takes many frames. The Ref lets the callback notice that the popup was destroyed
  // meanwhile and return without touching it.
  Ref<UIRate> self(this);
  StartCoroutine(RequestReview([self](bool success) {
    UIRate* rate = self.get();
    if (!rate) return;
    // Releases the guard and the button, so the popup can be used again when it is shown another
    // time.
    rate->reviewing_ = false;
    if (rate->submitButton) rate->submitButton->interactable = true;
    if (!success) Application::OpenURL(rate->StorePageUrl());
    rate->Close();
  }));
}

// Runs in two stages, request and launch, each polled once a frame. `onDone` is called once at the
// end of either path: with false if the request failed, otherwise with the result of the launch.
Routine UIRate::RequestReview(std::function<void(bool)> onDone) {
  co_await NextFrame();
  auto request = StoreReview::RequestReviewFlow();
  // Frame by frame rather than a predicate: a lambda holding a local inside a co_await
  // expression is destroyed twice by the compiler we build with.
  while (!request->isDone()) co_await NextFrame();
  if (request->Error() != ReviewErrorCode::NoError) {
    Log::Error("Handle error when loading review prompt");
    onDone(false);
    co_return;
  }
  // The launch takes the info of the finished request, so it can only start after the wait and the
  // error check above.
  auto launch = StoreReview::LaunchReviewFlow(request->info);
  while (!launch->isDone()) co_await NextFrame();
  bool success = launch->success();
  Log::Info(std::string("LaunchReviewFlow: ") + (success ? "True" : "False") + " " + (launch->isDone() ? "True" : "False") +
            " " + ToString(request->Error()));
  onDone(success);
}

// Called for each status change of the panel; everything but IsShow is ignored, so the ad stays
// while the popup slides in. Nothing here shows it again afterwards.
void UIRate::DisableMrecBanner(UIAnimStatus status) {
  if (status == UIAnimStatus::IsShow) AdsManager::HideMrec();
}

std::string UIRate::StorePageUrl() const {
  // An empty `androidAppId` falls back to the identifier of the running app.
  const std::string& id = androidAppId.empty() ? Application::identifier() : androidAppId;
  return "https://play.google.com/store/apps/details?id=" + id;
}

void UIRate::OnEnable() {
  UIPopupBase::OnEnable();
  Subscribe(submitButton, submitToken_, [this] { Submit(); });
  if (anim && !statusToken_)
    statusToken_ = anim->OnAnimStatusChanged.Add([this](UIAnimStatus s) { DisableMrecBanner(s); });
}

// The teardown check is repeated here because the one in the base only leaves the base's own
// function; the lines after that call touch widgets too.
void UIRate::OnDisable() {
  if (Engine::tearingDown()) return;  // the widgets it holds may be gone already
  UIPopupBase::OnDisable();
  Unsubscribe(submitButton, submitToken_);
  if (anim && statusToken_) anim->OnAnimStatusChanged.Remove(statusToken_);
  statusToken_ = 0;
}

UIRewardUnlockCarController* UIRewardUnlockCarController::Build(UiParent parent) {
  Image* card = nullptr;
  auto* c = OneButtonPopup<UIRewardUnlockCarController>(parent, "UIRewardUnlockCar", Tr("MENU_REWARD_CAR_TITLE"),
                                                        {900, 640}, &card, Tr("COMMON_OK"));
  // Moves the message below the picture. Measured from the card's centre, the picture reaches from
  // 180 down to -40 and the message from -50 to -130; at its default place the text would run
  // across the picture.
  UiBuilder::Place(c->message, {UiAnchor::Center, {0, -90}, {780, 80}});
  c->carImage = UiBuilder::MakeImage(card, "CarImage", "", {UiAnchor::Center, {0, 70}, {420, 220}});
  c->carImage->preserveAspect = true;  // the car's square picture, undistorted
  c->carName = MakeTitle(card, "CarName", "", {UiAnchor::Center, {0, 70}, {700, 90}});
  c->carName->color = UiTheme::kAccent;
  return c;
}

UIRewardUnlockModeController* UIRewardUnlockModeController::Build(UiParent parent) {
  Image* card = nullptr;
  auto* c = OneButtonPopup<UIRewardUnlockModeController>(parent, "UIRewardUnlockMode", Tr("MENU_REWARD_MODE_TITLE"),
                                                         {900, 560}, &card, Tr("COMMON_OK"));
  c->modeImage = UiBuilder::MakeImage(card, "ModeImage", "ui/lock.png", {UiAnchor::Top, {0, -130}, {90, 90}},
                                      UiTheme::kPositive);
  // The lock covers 150 to 60 above the card's centre. The default message area would begin at 130
  // and overlap it; this one runs from 50 to -90.
  UiBuilder::Place(c->message, {UiAnchor::Center, {0, -20}, {780, 140}});
  return c;
}

// Chooses the text from the stored count: 5 or more names Special City, anything lower Free City,
// and a count never stored reads as 0. It has to run before the popup is shown, because Build
// leaves the message empty.
void UIRewardUnlockModeController::FetchData() {
  int count = SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0);
  if (message) message->text = Tr(count >= 5 ? "MENU_REWARD_MODE_SPECIAL_CITY" : "MENU_REWARD_MODE_FREE_CITY");
}

UIComingSoon* UIComingSoon::Build(UiParent parent) {
  Image* card = nullptr;
  // `card` is only there because OneButtonPopup needs somewhere to return it. The message stays
  // empty until the caller sets what is coming.
  return OneButtonPopup<UIComingSoon>(parent, "UIComingSoon", Tr("COMMON_COMING_SOON"), {860, 480}, &card, Tr("COMMON_OK"));
}
