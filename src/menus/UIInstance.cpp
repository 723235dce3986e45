/*
 * Builds the menu panels once, then opens them in answer to game state changes. OnEnable
 * subscribes to those changes, and OnGameStateChanged picks a panel from the new state and the
 * running mode. On Complete, popups may come first: each takes the next step as a callback and
 * passes it on, or runs it at once when it has nothing to show, so the chain does not stall. The
 * open interstitial runs beside this as coroutines that share requestRunning_: one loads, one
 * limits the time and one waits for the flag to drop before showing the ad.
 */
#include "menus/UIInstance.h"

#include <algorithm>
#include <cctype>

#include "Base/AdsSettings.h"
#include "Base/UIAnim.h"
#include "ads/AdmobInterstitial.h"
#include "ads/AdsManager.h"
#include "ads/ui/AdsBannerArea.h"
#include "ads/ui/AdsManagerMrecHelper.h"
#include "ads/ui/AdsToast.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "menus/JumpEndScreens.h"
#include "menus/JumpLevelList.h"
#include "menus/CityEndScreens.h"
#include "menus/GarageItems.h"
#include "menus/LevelDetail.h"
#include "menus/LevelEndScreens.h"
#include "menus/MainMenuScreens.h"
#include "menus/MenuWidgets.h"
#include "menus/ModeSelect.h"
#include "menus/PausePanels.h"
#include "menus/RampLevelList.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presentation/ScreenUtils.h"
#include "presentation/UiTheme.h"
#include "platform/core/Utf8.h"

using ModeType = Base::Tallowin::ModeData::ModeType;

namespace {

constexpr const char* TAG = "[UIInstance] ";

// Without a game manager the mode is None, for which the state table and ShowPause open no panel.
ModeType CurrentMode() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->currentMode : ModeType::None;
}

void ShowPanel(UIAnim* panel) {
  if (panel) panel->Show();
}

// Returns a reference, not a copy: RequestInterOpen holds it across its waits, so the empty
// fallback is static and outlives the call.
const std::vector<std::string>& InterOpenIds() {
  static const std::vector<std::string> none;
  AdsSettings* settings = AdsSettings::Instance();
  if (!settings) return none;
  return Application::platform() == RuntimePlatform::IPhonePlayer ? settings->ADMOB_iOS.interOpenIds
                                                                    : settings->ADMOB_Android.interOpenIds;
}

std::string Upper(std::string s) {
  return utf8::ToUpper(s);
}

}  // namespace

UIInstance* UIInstance::Create() {
  // A second call returns the shell that already exists and builds nothing.
  if (instance_) return instance_;
  Canvas* canvas = UiBuilder::MakeCanvas("UIInstance", 50);
  // Keeps the canvas, and with it the shell and its panels, alive when a Single scene load clears
  // the running scene.
  GameObject::DontDestroyOnLoad(canvas->gameObject());
  auto* fit = canvas->gameObject()->AddComponent<ScreenUtils>();
  fit->canvasScaler = canvas;
  fit->uiRectTransform = canvas->GetComponent<RectTransform>();
  auto* shell = canvas->gameObject()->AddComponent<UIInstance>();
  instance_ = shell;  // Awake may come later, with the scene
  // Must be set before Build, which reads canvas in its first line.
  shell->canvas = canvas;
  shell->Build();
  return shell;
}

void UIInstance::Build() {
  uiCamera = canvas->GetComponent<RectTransform>();
  // Everything stays above the banner: the area gives up the banner's height at its edge.
  safeArea = UiBuilder::MakeRect(canvas, "SafeArea", UiFill());
  safeArea->gameObject()->AddComponent<AdsBannerArea>();
  RectTransform* placeholder = UiBuilder::MakeRect(canvas, "BannerPlaceholder", {UiAnchor::Bottom, {0, 0}, {1080, 158}});
  placeholder->gameObject()->AddComponent<AdsBannerObj>();

  MainMenuUI = UIMainMenuController::Build(safeArea)->anim;
  UISelectModeController* selectMode = UISelectModeController::Build(safeArea);
  UISelectMode = selectMode->anim;
  UIModeRamp = UIModeRampController::Build(safeArea);  // over the mode selection
  // Needs the ramp list built just above; before that line the pointer is still null.
  selectMode->SetRampList(UIModeRamp);
  UIModeJump = UIModeJumpController::Build(safeArea);

  UILevelCompleteRampMode = UILevelCompleteController::Build(safeArea)->anim;
  UIBonusReward = UIBonusReward::Build(safeArea);
  uiReviveRamp = UIReviveController::Build(safeArea);
  uiLevelFail = UILevelFailController::Build(safeArea);

  UILevelCompleteJumpMode = UIJumpSuccessController::Build(safeArea)->uiAnim;
  UIBonusJumpMode = ::UIBonusJumpMode::Build(safeArea)->anim;
  uiReviveJump = UIReviveJumpModeController::Build(safeArea)->uiAnim;
  UILevelOverJumpMode = UIJumpBadController::Build(safeArea)->uiAnim;
  CityEndScreens city = BuildCityEndScreens(safeArea);
  UIWaitSPCity = city.wait;
  UIX2Coins = city.x2;
  UIX3Coins = city.x3;

  PausePanels pause = BuildPausePanels(safeArea);
  uiPauseRamp = pause.ramp;
  uiPauseJump = pause.jump;
  uiPauseSPCity = pause.spCity;

  UILevelDetail = UILevelDetailController::Build(safeArea);
  UIRate = UIRate::Build(safeArea);
  uiRewardUnlockCar = UIRewardUnlockCarController::Build(safeArea);
  uiRewardUnlockMode = UIRewardUnlockModeController::Build(safeArea);
  uiComingSoon = UIComingSoon::Build(safeArea);

  // Popups that can open over a screen with the rectangle ad take it away while they are up.
  for (UIAnim* popup : {uiRewardUnlockCar->anim, uiRewardUnlockMode->anim, uiComingSoon->anim})
    popup->gameObject()->AddComponent<AdsManagerMrecHelper>();

  interOpen = gameObject()->AddComponent<AdmobInterstitial>();
  interOpen->adType = AdType::InterOpen;

  // The gameplay managers open the mode selection through this once the menu has loaded.
  GameplayServices::showSelectMode = [] {
    // Looks the shell up at call time instead of capturing this, so a call after the shell is gone
    // finds null and does nothing.
    UIInstance* ui = UIInstance::instance();
    if (!ui || !ui->UISelectMode) return;
    ui->UISelectMode->Show();
  };
}

void UIInstance::Awake() {
  // A shell made by Create is registered already and passes this test; only a different, later
  // copy destroys itself.
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void UIInstance::OnDestroy() {
  // A duplicate that is destroyed must not clear the pointer or the hook, because both belong to
  // the registered shell.
  if (instance_ == this) {
    instance_ = nullptr;
    GameplayServices::showSelectMode = {};
  }
}

void UIInstance::OnEnable() {
  // The token check keeps a repeated enable from adding a second listener, which would handle each
  // state change twice.
  if (instance_ != this || stateToken_) return;
  stateToken_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState last, const std::any& data) { OnGameStateChanged(current, last, data); });
}

void UIInstance::OnDisable() {
  if (stateToken_) GameStateManager::OnGameStateChanged.Remove(stateToken_);
  // Zero means not subscribed, so the next OnEnable can add the listener again.
  stateToken_ = 0;
}

void UIInstance::Start() {
  if (instance_ != this) return;
  // The flag is stored in the settings, but it is set back to 1 at each start of the shell; one
  // successful show therefore blocks further ones only until the next start.
  SettingsStore::SetInt(Constant::IS_CAN_SHOW_ITER_OPEN, 1);
  StartRequestInterOpen();
}

// ---- the state table -------------------------------------------------------------------------

void UIInstance::OnGameStateChanged(GameState current, GameState, const std::any&) {
  // Read anew on each change, because the shell outlives the scenes and the mode can differ from
  // one level to the next.
  ModeType mode = CurrentMode();
  switch (current) {
    case GameState::Main:
    case GameState::Ready:
    case GameState::Play:
      AdsManager::ShowBanner();
      break;
    case GameState::Pause:
      ShowPause();
      break;
    case GameState::ReviceContinue:
      if (mode == ModeType::DodaRamp && uiReviveRamp) uiReviveRamp->Show();
      if (mode == ModeType::CarJump) ShowPanel(uiReviveJump);
      break;
    case GameState::GameOver:
      if (mode == ModeType::CarJump) ShowPanel(UILevelOverJumpMode);
      break;
    case GameState::WaitComplete:
      if (mode == ModeType::SpecialCity) ShowPanel(UIWaitSPCity);
      break;
    case GameState::Complete:
      if (mode == ModeType::SpecialCity) {
        // In this mode the unlock popup replaces the whole completion chain, and closing it leads
        // back to the mode selection instead of the reward popup.
        if (GameManager::IsCanShowUnLockModePopup()) {
          ShowRewardUnlockModePopup([] {
            // Fetched when the popup closes, not when it opens, since the manager may have changed
            // or gone in between.
            if (GameManager* gm = GameManager::Instance()) gm->ReturnToSelectModeScreen();
          });
        } else {
          ShowCompletePopup([this] { ShowRewardPopupSpecialCityMode(); });
        }
      } else if (mode == ModeType::CarJump) {
        // The panel and the rectangle ad wait for the chain to finish, so neither appears under a
        // reward or rating popup.
        ShowCompletePopup([this] {
          ShowPanel(UILevelCompleteJumpMode);
          AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
        });
      } else if (mode == ModeType::DodaRamp) {
        ShowCompletePopup([this] { ShowPanel(UILevelCompleteRampMode); });
      }
      break;
    default:
      break;
  }
}

void UIInstance::ShowPause() {
  switch (CurrentMode()) {
    case ModeType::SpecialCity: ShowPanel(uiPauseSPCity); break;
    case ModeType::CarJump: ShowPanel(uiPauseJump); break;
    case ModeType::DodaRamp: ShowPanel(uiPauseRamp); break;
    default: break;
  }
}

void UIInstance::ShowRewardPopupSpecialCityMode() {
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ShowRewardPopup();
}

void UIInstance::ShowComingSoon(const std::string& what, std::function<void()> onClosed) {
  // Without the popup the callback still runs, so a caller that waits for the closing can go on.
  if (!uiComingSoon) {
    if (onClosed) onClosed();
    return;
  }
  if (uiComingSoon->message) uiComingSoon->message->text = what;
  uiComingSoon->Show(std::move(onClosed));
}

// ---- the completion chain ----------------------------------------------------------------------

void UIInstance::ShowCompletePopup(std::function<void()> onDone) {
  // Decides by the finished-level count what comes before the complete screen. Counts 1, 2 and 7
  // offer a reward car, and 4 asks for a rating without looking at IS_RATED. From 10 on, multiples
  // of the interval ask for a rating unless one is stored. Other counts, such as 0, 3 or 5, run
  // onDone at once.
  int n = SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0);
  if (n >= 10 && n % Constant::RATE_COUNT_INTERVAL == 0) {
    if (SettingsStore::GetInt(Constant::IS_RATED, 0) == 0)
      ShowRatePopup(std::move(onDone));
    else if (onDone)
      onDone();
  } else if (n == 1 || n == 2 || n == 7) {
    ShowRewardUnlockCarPopup(std::move(onDone));
  } else if (n == 4) {
    ShowRatePopup(std::move(onDone));
  } else if (onDone) {
    onDone();
  }
}

// Must cover the same counts as the car branch of ShowCompletePopup: a count listed there but not
// here gives -1, and the popup then looks for a car with that price.
int UIInstance::RewardCarIndex(int rateCount) {
  switch (rateCount) {
    case 1: return 1;
    case 2: return 2;
    case 7: return 3;
    default: return -1;
  }
}

void UIInstance::ShowRewardUnlockCarPopup(std::function<void()> OnHideComplete) {
  // For cars of unlock type Level, unlockPrice is compared with the reward index, not with an
  // amount of coins. A count of 7 gives index 3, so the first Level car in the list with
  // unlockPrice 3 is chosen.
  int reward = RewardCarIndex(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0));
  const Base::Tallowin::BaseItemData* car = nullptr;
  if (GameDataManager* catalogue = GameDataManager::Instance(); catalogue && catalogue->carDatas)
    for (const auto& item : catalogue->carDatas->itemDatas)
      if (item.unlockType == Base::Tallowin::UnlockType::Level && item.unlockPrice == reward) {
        car = &item;
        break;
      }
  // No catalogue, no matching car or no popup: the chain goes straight on to the next step.
  if (!car || !uiRewardUnlockCar) {
    if (OnHideComplete) OnHideComplete();
    return;
  }
  UIRewardUnlockCarController* popup = uiRewardUnlockCar;
  std::string picture = Garage::ItemPicture(car);
  // The picture and the name stand in for each other: with a picture the name is blanked, and
  // without one the image is switched off and the name is shown.
  bool hasPicture = !picture.empty();
  if (popup->carImage) {
    popup->carImage->sprite = picture;
    popup->carImage->gameObject()->SetActive(hasPicture);
  }
  if (popup->carName) popup->carName->text = hasPicture ? "" : car->itemName;
  if (popup->message) popup->message->text = Tr("MENU_REWARD_CAR_TEXT", car->itemName);
  popup->Show(std::move(OnHideComplete));
  AdsManager::HideMrec();
}

void UIInstance::ShowRatePopup(std::function<void()> OnHideComplete) {
  if (!UIRate) {
    if (OnHideComplete) OnHideComplete();
    return;
  }
  UIRate->Show(std::move(OnHideComplete));
  // Takes down a rectangle ad that may still be up, so it does not share the screen with the
  // popup.
  AdsManager::HideMrec();
}

void UIInstance::ShowRewardUnlockModePopup(std::function<void()> OnHideComplete) {
  if (!uiRewardUnlockMode) {
    if (OnHideComplete) OnHideComplete();
    return;
  }
  // Called before Show, so the popup has fetched its data by the time it opens.
  uiRewardUnlockMode->FetchData();
  uiRewardUnlockMode->Show(std::move(OnHideComplete));
}

// ---- the open interstitial -----------------------------------------------------------------

bool UIInstance::IsCanShowInterOpen() { return SettingsStore::GetInt(Constant::IS_CAN_SHOW_ITER_OPEN, 1) > 0; }

// The handle is kept because StopRequestInterOpen needs it to end the request from outside.
void UIInstance::StartRequestInterOpen() { IERequestInterOpen_ = StartCoroutine(RequestInterOpen()); }

void UIInstance::StopRequestInterOpen() {
  // The time limit is not cancelled when a request finishes by itself; when it runs out later,
  // this test makes the call do nothing.
  if (!requestRunning_) return;
  StopCoroutine(IERequestInterOpen_);
  // The stopped coroutine never reaches its own last line, so the flag is cleared here; otherwise
  // IECheckToShowInterOpen would wait on.
  requestRunning_ = false;
  AdsToast::HideLoading();
}

void UIInstance::ShowInterOpen() { StartCoroutine(IECheckToShowInterOpen()); }

// Makes up to three passes to load the ad. The first uses the first id; a later pass loads only if
// the last status was LoadNotAvaiable, and moves to the next id first. With two ids, three
// failures in a row try ids 0, 1 and 0. With any other status the pass just waits briefly, which
// still uses it up.
Routine UIInstance::RequestInterOpen() {
  // Leaving here starts no time limit and keeps requestRunning_ false, so a waiting show check
  // goes on at once.
  if (!IsCanShowInterOpen() || !interOpen || interOpen->isCanShowAd()) co_return;
  timeOut_ = StartCoroutine(TimeOutRequestInterOpen());
  requestRunning_ = true;
  const std::vector<std::string>& ids = InterOpenIds();
  std::size_t index = 0;
  auto unitId = [&ids, &index] { return ids.empty() ? std::string() : ids[index]; };
  // The inner callback holds its own copy of the id, because the loop's id is gone after each
  // pass.
  auto onLoad = [this](std::string id) {
    return [this, id](AdEvent event, AdType) {
      interStatus_ = event;
      AdsManager::LogWarning("Interstitial " + id + " is " + Upper(ToString(event)) + "...");
    };
  };
  const char* items[] = {"ftue_open_high", "ftue_open_medium", "ftue_open_all"};
  interStatus_ = AdEvent::None;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      if (interStatus_ != AdEvent::LoadNotAvaiable) {
        co_await WaitForSecondsRealtime(waitForSeconds);
        continue;
      }
      // The wrap-around keeps the index in range when there are fewer ids than passes; the empty
      // test avoids a modulo by zero.
      if (!ids.empty()) index = (index + 1) % ids.size();
    }
    std::string id = unitId();
    co_await interOpen->LoadAd(onLoad(id), id, "ftue_open", items[attempt], timeOutLoadAd, true);
    co_await WaitForSecondsRealtime(waitForSeconds);
  }
  requestRunning_ = false;
}

// Counts down frame by frame and then stops the request, which also releases a show check that is
// waiting for it.
Routine UIInstance::TimeOutRequestInterOpen() {
  float remaining = Constant::TIME_LOADING_INTER_OPEN;
  while (remaining > 0) {
    co_await NextFrame();
    remaining -= Time::smoothDeltaTime();
  }
  StopRequestInterOpen();
}

Routine UIInstance::IECheckToShowInterOpen() {
  // Ends when the request finishes or the time limit stops it; the toast is set again in each
  // frame until then.
  while (requestRunning_) {
    AdsToast::SetUpdate("Checking... open world data again...", 0.75f, timeOutLoadAd * 0.5f, true);
    co_await NextFrame();
  }
  // A finished request does not mean a loaded ad, so readiness is asked again along with the
  // stored flag.
  if (interOpen && interOpen->isCanShowAd() && IsCanShowInterOpen()) {
    co_await WaitForSecondsRealtime(waitForSeconds);
    co_await interOpen->ShowAd(
        [](AdEvent event, AdType) {
          // Only a successful show uses up the chance; after any other event the flag stays as it
          // was.
          if (event == AdEvent::ShowSuccess) SettingsStore::SetInt(Constant::IS_CAN_SHOW_ITER_OPEN, 0);
        },
        "ftue_open", "ftue_try_show", 0, false);
  }
  // Reached whether or not an ad was shown, so the loading toast and the status are reset either
  // way.
  co_await WaitForSecondsRealtime(waitForSeconds);
  AdsToast::HideLoading();
  AdsManager::SetStatus(AdType::InterOpen, AdEvent::None, "default", "default", AdMediation::NONE, "");
}
