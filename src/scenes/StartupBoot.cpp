/*
 * Carries the game from its first frame through the start scenes: Awake makes the long-lived
 * helper objects, Start mutes the audio and wires the age-gate controls, and one coroutine then
 * runs the loading steps in turn. The steps pass results through members: startSceneFailed_ ends
 * the sequence early, loadOutcome_ holds the last app-open answer, and loadSequenceRunning_ keeps
 * the age-gate path from removing the splash while loading goes on. The sequence and the age gate
 * both end in StartAdsManager and Finish. A second, independent component waits a fixed time and
 * then loads the main menu.
 */
#include "scenes/StartupBoot.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

#include "Base/AdsSettings.h"
#include "Base/MainThreadDispatcher.h"
#include "ads/AdmobAppOpen.h"
#include "ads/AdmobHelper.h"
#include "ads/AdmobInterstitial.h"
#include "ads/AdmobMrec.h"
#include "ads/AdsManager.h"
#include "ads/consent/ATTHelper.h"
#include "ads/consent/UMP.h"
#include "platform/sim/ConsentService.h"
#include "ads/ui/AdsToast.h"
#include "data/DataManager.h"
#include "data/FirebaseRemote.h"
#include "data/GameConfig.h"
#include "data/UserData.h"
#include "flow/SceneNames.h"
#include "platform/app/Runner.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"
#include "services/AppsFlyerHelper.h"
#include "services/FirebaseManager.h"
#include "services/InAppUpdate.h"
#include "platform/core/Utf8.h"

namespace {

std::string Upper(std::string text) {
  return utf8::ToUpper(text);
}

int CurrentYear() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so a stored 124 means 2024. The time is local, so around New Year
  // the result follows the device's time zone.
  return local.tm_year + 1900;
}

// A scene with the right index that has not finished loading is passed over, which lets the load
// steps poll this until it stops returning null.
Scene* LoadedScene(int buildIndex) {
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    if (Scene* scene = SceneManager::GetSceneAt(i); scene->buildIndex() == buildIndex && scene->isLoaded()) return scene;
  return nullptr;
}

// Gives T an object of its own instead of the splash's, so the companion stays when the splash
// destroys itself.
template <typename T>
T* PersistentCompanion(const char* name) {
  GameObject* go = GameObject::Create(name);
  T* component = go->AddComponent<T>();
  GameObject::DontDestroyOnLoad(go);
  return component;
}

}  // namespace

// ---- lifecycle ---------------------------------------------------------------------------------

void AdsSplash::Awake() {
  // The main scene loads in Single mode by default, which replaces the scene the splash was made
  // in. Without this line the splash and its coroutines would go with that scene halfway through
  // the sequence.
  GameObject::DontDestroyOnLoad(gameObject());
  currentYear_ = CurrentYear();
  // The picker starts at age 16, inside the accepted range of 9 to 59: in 2024 it stands at 2008.
  // tempAge stays 0 until an arrow is pressed, and OnYearConfirm reads that as no choice made.
  yearSelected = currentYear_ - 16;
  EnsureCompanions();
}

// Has to run before Start launches the load sequence, whose first steps already call on the data
// manager, the tracking step and the analytics client.
void AdsSplash::EnsureCompanions() {
  // Consent callbacks and the ad objects post to the queue long before the start scenes exist.
  if (!MainThreadDispatcher::IsExist()) PersistentCompanion<MainThreadDispatcher>("MainThreadDispatcher");
  if (!DataManager::instance()) {
    Log::Warning(TAG + "DataManager is not in the first scene: made one");
    PersistentCompanion<DataManager>("DataManager");
  }
  if (!FirebaseManager::instance()) {
    Log::Warning(TAG + "FirebaseManager is not in the first scene: made one");
    PersistentCompanion<FirebaseManager>("FirebaseManager");
  }
  if (!AdsToast::instance()) AdsToast::Create();
  if (!UMP::instance()) {
    // Consent and attribution outlive the splash: the ad front asks for consent again later.
    GameObject* go = GameObject::Create("UMP");
    go->AddComponent<AppsFlyerHelper>();
    go->AddComponent<UMP>();
    go->AddComponent<ATTHelper>();
    GameObject::DontDestroyOnLoad(go);
  } else if (!ATTHelper::instance()) {
    // A UMP object that exists without the tracking step gets it added to the same object, so both
    // share one lifetime. AppsFlyerHelper is not added on this path.
    UMP::instance()->gameObject()->AddComponent<ATTHelper>();
  }
  // A reference set beforehand wins, then a component already on this object, and only then is a
  // new one added. Either way a component found or made here goes when the splash goes.
  if (!appOpen) appOpen = GetComponent<AdmobAppOpen>();
  if (!appOpen) appOpen = gameObject()->AddComponent<AdmobAppOpen>();
  if (!inAppUpdate) inAppUpdate = GetComponent<InAppUpdate>();
  if (!inAppUpdate) inAppUpdate = gameObject()->AddComponent<InAppUpdate>();
}

void AdsSplash::Start() {
  // The flag is static and Finish leaves it false, so a splash made later in the same run has to
  // raise it again.
  IsShowing = true;
  if (!interAd) interAd = GetComponent<AdmobInterstitial>();
  if (!mrecAd) mrecAd = GetComponent<AdmobMrec>();
  if (actionScreen) actionScreen->SetActive(false);
  // Loading runs in silence; DOFadeAudioIn brings the volume back near the end of either path.
  AudioListener::SetVolume(0);

  if (privacyPolicyButton) {
    std::string url;
    if (AdsSettings* settings = AdsSettings::Instance())
      url = Application::platform() == RuntimePlatform::IPhonePlayer ? settings->urlPrivacyPolicyIOS
                                                                       : settings->urlPrivacyPolicyANDROID;
    // The address is empty when the settings record is missing or its entry for this platform is
    // unset. The button then gets no click handler.
    if (url.empty()) {
      if (consentNotice) consentNotice->SetActive(false);
    } else {
      // The address is captured by value, because the local string is long gone when the click
      // comes.
      privacyPolicyButton->onClick.Add([url] {
        Application::OpenURL(url);
        FirebaseManager::LogEvent("year_confirm_click_none");
      });
    }
  }
  if (igreeToogle) {
    // The box is reset without notifying, and before the listener is added, so the reset itself
    // does not write consentIsOn.
    igreeToogle->SetIsOnWithoutNotify(false);
    igreeToogle->onValueChanged.Add([](bool isOn) { SettingsStore::SetInt("consentIsOn", isOn ? 1 : 0); });
  }

  PrepareYearPicker();
  StartCoroutine(DORunLoadSequence());
}

// Wrapping the sequence clears the flag whichever co_return DOLoadSequence leaves by, including
// the failed-scene exits. DOFinishFromAgeGate polls this flag before it lets the splash go.
Routine AdsSplash::DORunLoadSequence() {
  loadSequenceRunning_ = true;
  co_await DOLoadSequence();
  loadSequenceRunning_ = false;
}

// ---- age gate ----------------------------------------------------------------------------------

void AdsSplash::PrepareYearPicker() {
  // Dashes stand for a year not yet picked, while the neighbours already show the years around the
  // starting one: 2007 and 2009 for 2008.
  if (yearText) yearText->text = "- - - -";
  if (yearPrevText) yearPrevText->text = std::to_string(yearSelected - 1);
  if (yearNextText) yearNextText->text = std::to_string(yearSelected + 1);
  if (yearConfirmButton) yearConfirmButton->gameObject()->SetActive(false);
  if (yearPrevButton) yearPrevButton->onClick.Add([this] { OnYearPrev(); });
  if (yearNextButton) yearNextButton->onClick.Add([this] { OnYearNext(); });
  if (yearConfirmButton) yearConfirmButton->onClick.Add([this] { OnYearConfirm(); });
}

// A year back makes the player a year older: in 2024 the first press moves from 2008 to 2007,
// which is age 17. The starting year is selected only by moving off it and back.
void AdsSplash::OnYearPrev() {
  --yearSelected;
  // This is the key the consent toggle writes too, so whichever control was used last decides the
  // stored value.
  SettingsStore::SetInt("consentIsOn", 1);
  SelectYear();
}

void AdsSplash::OnYearNext() {
  ++yearSelected;
  SettingsStore::SetInt("consentIsOn", 1);
  SelectYear();
}

// Out of range, it disables the arrow that leads further out and keeps the other one usable. In
// 2024, picking 2016 gives age 8 and locks the next arrow; 1964 gives 60 and locks the previous
// one. The year labels then keep the last accepted year, and a countdown already running goes on.
void AdsSplash::SelectYear() {
  tempAge = currentYear_ - yearSelected;
  auto showConfirm = [this](bool on) {
    if (yearConfirmButton) yearConfirmButton->gameObject()->SetActive(on);
  };
  if (tempAge < 9) {
    Log::Error("Age Select too small " + std::to_string(tempAge));
    if (yearPrevButton) yearPrevButton->interactable = true;
    if (yearNextButton) yearNextButton->interactable = false;
    showConfirm(false);
    return;
  }
  if (tempAge >= 60) {
    Log::Error("Age Select too old " + std::to_string(tempAge));
    if (yearPrevButton) yearPrevButton->interactable = false;
    if (yearNextButton) yearNextButton->interactable = true;
    showConfirm(false);
    return;
  }
  if (yearPrevButton) yearPrevButton->interactable = true;
  if (yearNextButton) yearNextButton->interactable = true;
  Log::Info("Age Select " + std::to_string(tempAge));
  if (yearText) yearText->text = std::to_string(yearSelected);
  if (yearPrevText) yearPrevText->text = std::to_string(yearSelected - 1);
  if (yearNextText) yearNextText->text = std::to_string(yearSelected + 1);
  // Each accepted pick restarts the countdown. Without the stop, the earlier coroutine would still
  // close the gate at its old time.
  if (autoClose_) StopCoroutine(autoClose_);
  autoClose_ = StartCoroutine(DOAutoClose(autoCloseTime * 0.5f));
}

Routine AdsSplash::DOAutoClose(float seconds) {
  Toast("When were you born!?", 0.85f, 0.5f, true);
  float left = seconds;
  while (left > 0) {
    if (left <= 5) {
      char text[32];
      // Adding 0.5 and taking the floor rounds halves up, so 4.5 shows as 5; the format alone
      // would normally round it to the even 4.
      std::snprintf(text, sizeof text, "%.0f", std::floor(left + 0.5f));
      Toast(std::string("Auto close and show later in ") + text + "s", 0.9f, 0.5f, true);
      if (yearConfirmButton) yearConfirmButton->gameObject()->SetActive(tempAge > 0 && tempAge <= 49);
    }
    co_await NextFrame();
    left -= Time::unscaledDeltaTime();
  }
  if (tempAge <= 0) FirebaseManager::LogEvent("year_confirm_auto_close");
  // Started as a coroutine of its own, so stopping autoClose_ afterwards does not cut the finish
  // short.
  StartCoroutine(DOFinishFromAgeGate(false));
}

void AdsSplash::OnYearConfirm() {
  if (yearConfirmButton) yearConfirmButton->gameObject()->SetActive(false);
  // Age 0 means that no arrow was pressed: nothing is stored, and only the event for an empty
  // confirmation is logged.
  if (tempAge > 0) {
    FirebaseManager::LogEvent("year_confirm_click", {{"age", yearSelected}});
    SettingsStore::SetInt("yearSelected", yearSelected);
    SettingsStore::SetInt("isShowBanner", SettingsStore::GetInt("isShowBanner") + 1);
  } else {
    FirebaseManager::LogEvent("year_confirm_click_none");
  }
  if (autoClose_) StopCoroutine(autoClose_);
  StartCoroutine(DOFinishFromAgeGate(true));
}

// The open-interstitial finish of the age gate. It never cuts the load sequence short: the
// splash goes only once that has ended.
Routine AdsSplash::DOFinishFromAgeGate(bool) {
  // Both the confirm button and the countdown can get here. The first caller sets the flag and
  // later ones leave at once, so the interstitial is shown and the ad front started once for the
  // gate.
  if (ageGateFinishing_) co_return;
  ageGateFinishing_ = true;
  DestroyMrec();
  if (actionScreen) actionScreen->SetActive(false);
  StartAdsManager();
  StartCoroutine(DOFadeAudioIn());
  if (interAd && interAd->isCanShowAd()) {
    Toast("Evething is OK...", 1, 0.5f, false);
    // The callback and this coroutine share ownership of the outcome, so a late answer still has
    // valid memory to write to after the coroutine's frame is gone.
    auto shown = std::make_shared<AdEvent>(AdEvent::None);
    Routine show = interAd->ShowAd(
        [shown](AdEvent event, AdType) {
          *shown = event;
          if (event == AdEvent::ShowSuccess)
            SettingsStore::SetInt("isShowInterstitial", SettingsStore::GetInt("isShowInterstitial") + 1);
        },
        "ftue_open", "ftue_try_show", 0, false);
    co_await show;
    Log::Warning(TAG + "Interstitial timeOut --> try show: " + ToString(*shown));
  }
  while (loadSequenceRunning_) co_await NextFrame();
  Finish();
}

void AdsSplash::OnDestroy() {
  // Finish has normally lowered the flag already; doing it again releases the waiters when the
  // splash is destroyed in some other way.
  IsShowing = false;
  if (fading_) AudioListener::SetVolume(1);  // a fade cut short by the destroy still ends audible
  if (AdsToast::instance()) AdsToast::HideLoading();
  try {
    AdsManager::SetStatus(AdType::InterOpen, AdEvent::None, "default", "default", AdMediation::NONE, "");
  } catch (const std::exception& e) {
    Log::Exception(e, TAG);
  }
}

// ---- helpers -----------------------------------------------------------------------------------

// Both finishes hand the start of the ad front to the main-thread queue.
void AdsSplash::StartAdsManager() {
  Toast("Ads manager init...", 0.95f, 0.5f, false);
  FirebaseManager::LogEvent("ad_manganger_init");
  try {
    AdsManager::CheckInstance();
    AdsManager* manager = AdsManager::instance();
    // The splash does not wait for DOInit, so it can finish while the ad front is still starting.
    // CheckInstance comes first so that there is a manager to capture.
    AdsManager::PostRoutine(manager, [manager] { return manager->DOInit(true); });
  } catch (const std::exception& e) {
    Log::Exception(e, TAG);
  }
}

// Both finishes end the same way: the screen and the toast go, waiters are released, and the
// splash removes itself a second later.
void AdsSplash::Finish() {
  if (actionScreen) actionScreen->SetActive(false);
  AdsToast::HideLoading();
  IsShowing = false;
  // The delay keeps this object alive for the fade running on it, which takes about 20 frames from
  // silence. OnDestroy completes a fade that needs longer.
  GameObject::Destroy(gameObject(), 1);
}

void AdsSplash::Toast(const std::string& text, float bar, float seconds, bool spinner) {
  AdsToast::SetUpdate(text, bar, seconds, spinner);
}

void AdsSplash::DevWarning() {
  Log::Warning(TAG + "Other code must wait while AdsSplash.IsShowing is true before it goes on");
}

// Removes only the component, not the object that carries it. Clearing the pointer lets both
// finish paths call this without destroying it twice.
void AdsSplash::DestroyMrec() {
  if (!mrecAd) return;
  GameObject::Destroy(mrecAd);
  mrecAd = nullptr;
}

// Static because it is handed to the consent step as a plain function: it touches no splash
// member. A manager that cannot be made is logged here instead of throwing into the consent
// routine.
Routine AdsSplash::DOStartAdmob() {
  if (!AdsManager::instance()) {
    try {
      AdsManager::CheckInstance();
    } catch (const std::exception& e) {
      Log::Exception(e, "AD SPLASH ");
      co_return;
    }
  }
  if (AdmobHelper* admob = AdsManager::ADMOB())
    co_await admob->DOInit({}, false);
  else
    Log::Error("AD SPLASH AdmobHelper NULL --> AdMob not started");
}

// ---- the load sequence -------------------------------------------------------------------------

Routine AdsSplash::DOLoadSequence() {
  // Save data comes first, because later steps read the game config, the user data and the
  // forced-update flag from DataManager.
  Log::Info(TAG + "Data manager initialize....");
  Toast("Data manager initialize...", 0.05f, 0.5f, true);
  co_await DataManager::DOLoad();

  Log::Info(TAG + "Checking ATT...");
  Toast("Checking ATT...", 0.10f, 0.5f, true);
  co_await ATTHelper::DOCheckATT();

  Log::Info(TAG + "Firebase Manager initialize...");
  Toast("Firebase Manager initialize......", 0.15f, 0.5f, true);
  co_await FirebaseRemote::Init();

  Log::Info(TAG + "Firebase manager getting remote config...");
  Toast("Firebase manager getting remote config...", 0.20f, 0.5f, true);
  co_await FirebaseRemote::Get();

  GameConfig* config = DataManager::GameConfig();
  UserData* user = DataManager::UserData();
  bool isForceUpdate = DataManager::IsForceUpdate();
  // A forced update is checked even with the config switch off or the config missing; otherwise
  // the switch decides.
  if (isForceUpdate || (config && config->inAppUpdate)) {
    Log::Info(TAG + "Checking new version...");
    Toast("Checking new version...", 0.25f, 0.5f, true);
    if (inAppUpdate) {
      // Cleared before the check, so that if the check ends without calling back, no update prompt
      // is shown.
      updateAvailable_ = false;
      Routine check = inAppUpdate->CheckForUpdate([this](bool isAvaiable) { updateAvailable_ = isAvaiable; });
      co_await check;
      if (updateAvailable_ && inAppUpdate) {
        Routine show = inAppUpdate->DOShow({}, isForceUpdate);
        co_await show;
      }
    }
  }

  Log::Info(TAG + "Checking UMP...");
  Toast(std::string("\"We\"") + " asks for your consent to improve the best experience!", 0.30f, 0.5f, true);
  co_await WaitForSecondsRealtime(waitForSeconds);
  co_await DOGatherConsentOrGoOn();

  // Without consent, or in review, the scenes still load but no app-open ad is requested; the last
  // step then normally finds none ready.
  if (UMP::CanRequestAds() && !DataManager::InReview()) {
    config = DataManager::GameConfig();
    user = DataManager::UserData();
    // A config value above 0 replaces the default, and only then is the result doubled for a user
    // whose adInterstitial is 0: 8.6 becomes 17.2. The toasts of DOLoadAppOpen run for half of it.
    if (config && config->timeToWaitOpenAd() > 0) timeOutLoadAd = config->timeToWaitOpenAd();
    if (user && user->adInterstitial() == 0) timeOutLoadAd *= 2;
    co_await DOLoadGameScenes();
    // StartSceneFailed has already asked for the exit. Leaving here skips the ad steps and Finish,
    // so IsShowing stays true and waiting code is not released into a half-loaded game.
    if (startSceneFailed_) co_return;
    co_await DOLoadAppOpen();
  } else {
    co_await DOLoadGameScenes();
    if (startSceneFailed_) co_return;
  }
  co_await DOShowAppOpenAndFinish();
}

// The consent gathering runs on its own; a service that never answers would hold the splash for
// good, so the start goes on without ads after kConsentWaitSeconds (not counting the time a
// consent dialog waits for the player). An answer that comes later still starts the ad network.
Routine AdsSplash::DOGatherConsentOrGoOn() {
  // Started separately instead of awaited, so this coroutine can stop waiting while the gathering
  // itself goes on.
  RoutineHandle gathering = StartCoroutine(UMP::DOGatherConsent(&AdsSplash::DOStartAdmob, false));
  double waited = 0;
  while (gathering.IsRunning() && waited < kConsentWaitSeconds) {
    co_await NextFrame();
    if (!ConsentService::IsDialogShowing()) waited += Time::unscaledDeltaTime();
  }
  if (gathering.IsRunning())
    Log::Warning(TAG + "consent has not answered in " + std::to_string(static_cast<int>(kConsentWaitSeconds)) +
                 " s: the game goes on without ads until it does");
}

Routine AdsSplash::DOLoadGameScenes() {
  if (!LoadedScene(loadSceneMainIndex)) {
    DevWarning();
    Toast("Loading main scene...", 0.55f, 1, true);
    FirebaseManager::LogEvent("load_scene_main");
    co_await DOLoadStartScene(loadSceneMainIndex, loadSceneMainMode);
    if (startSceneFailed_) co_return;
  }
  // An index of 0 or 1, or the main scene's own index, means there is no separate game scene to
  // load.
  if (loadSceneGameIndex > 1 && loadSceneGameIndex != loadSceneMainIndex && !LoadedScene(loadSceneGameIndex)) {
    DevWarning();
    Toast("Loading game scene...", 0.6f, 1, true);
    FirebaseManager::LogEvent("load_scene_game");
    co_await DOLoadStartScene(loadSceneGameIndex, loadSceneGameMode);
    if (startSceneFailed_) co_return;
  }
  FirebaseManager::LogEvent("active_scene_game");
  int target = loadSceneGameIndex < 2 ? loadSceneMainIndex : loadSceneGameIndex;
  double waited = 0;
  while (!LoadedScene(target)) {
    if (waited >= kStartSceneTimeOut) {
      StartSceneFailed(target, "it was not loaded within " + std::to_string(static_cast<int>(kStartSceneTimeOut)) + " s");
      co_return;
    }
    co_await WaitForSecondsRealtime(waitForSeconds);
    waited += waitForSeconds;
  }
  DevWarning();
  // The loop has just seen the target loaded and nothing suspends in between, so the lookup cannot
  // return null here.
  SceneManager::SetActiveScene(LoadedScene(target));
}

// One start scene: loaded, or the game stops with the reason (a start without its persistent
// objects can only hang).
Routine AdsSplash::DOLoadStartScene(int buildIndex, LoadSceneMode mode) {
  auto op = SceneManager::LoadSceneAsync(buildIndex, mode);
  if (!op) {
    StartSceneFailed(buildIndex, "it is missing from the build list");
    co_return;
  }
  // Counts the requested waits, not measured time: at 0.125 s a step the limit is reached after
  // 160 polls. waitForSeconds must stay above 0, or the count never grows and the limit never
  // applies.
  double waited = 0;
  while (!op->isDone()) {
    if (waited >= kStartSceneTimeOut) {
      StartSceneFailed(buildIndex, "its load did not finish within " + std::to_string(static_cast<int>(kStartSceneTimeOut)) + " s");
      co_return;
    }
    co_await WaitForSecondsRealtime(waitForSeconds);
    waited += waitForSeconds;
  }
  // A finished operation does not prove that the scene was built, so the scene itself is looked
  // up.
  if (!LoadedScene(buildIndex)) StartSceneFailed(buildIndex, "building it failed (see the error above)");
}

// The flag tells the awaiting coroutines to leave. Without it they would go on to the next scene
// while the exit is pending.
void AdsSplash::StartSceneFailed(int buildIndex, const std::string& why) {
  startSceneFailed_ = true;
  Toast("The game could not start.", 1, 0.5f, false);
  RequestExit(1, TAG + "start scene " + std::to_string(buildIndex) + " could not be loaded: " + why);
}

// Makes up to three tries and moves to the next unit id only after LoadNotAvaiable, wrapping
// round: two ids are tried in the order 0, 1, 0. Another outcome, or no answer at all, ends the
// tries. The result is not returned; the show step asks the ad object whether it is ready.
Routine AdsSplash::DOLoadAppOpen() {
  std::vector<std::string> ids;
  if (AdsSettings* settings = AdsSettings::Instance()) ids = settings->AdmobIds().appOpenIds;
  std::size_t index = 0;
  std::shared_ptr<AdEvent> outcome = loadOutcome_;
  std::string tag = TAG;
  // Captures the shared outcome and a copy of the tag, not the splash, so it can still be called
  // after the splash is destroyed.
  auto result = [outcome, tag](AdEvent event, AdType) {
    *outcome = event;
    Log::Warning(tag + "AppOpen is " + Upper(ToString(event)) + "...");
  };
  auto unit = [&] { return ids.empty() ? std::string() : ids[index]; };

  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      if (*outcome != AdEvent::LoadNotAvaiable) break;
      if (!ids.empty()) index = (index + 1) % ids.size();
      Toast("Checking... open world data again...", 0.75f, timeOutLoadAd * 0.5f, true);
    } else {
      *outcome = AdEvent::None;
      Toast("Checking... open world data...", 0.65f, timeOutLoadAd * 0.5f, true);
    }
    lastUnitId_ = unit();
    ++loadAttempts_;
    if (appOpen) co_await appOpen->DOLoadAd(result, lastUnitId_);
    co_await WaitForSecondsRealtime(waitForSeconds);
  }
}

Routine AdsSplash::DOShowAppOpenAndFinish() {
  StartAdsManager();
  bool ready = appOpen && appOpen->isReady();
  Log::Info(TAG + "appOpen.isReady: " + (ready ? "True" : "False"));
  // Not awaited: the sound rises while the ad step goes on.
  StartCoroutine(DOFadeAudioIn());

  if (ready) {
    Toast("Evething is OK...", 1, 0.5f, false);
    co_await WaitForSecondsRealtime(waitForSeconds);
    auto shown = std::make_shared<AdEvent>(AdEvent::None);
    if (appOpen) {
      Routine show = appOpen->IEShowAd([shown](AdEvent event, AdType) { *shown = event; }, "app_open", "default");
      co_await show;
    }
    Log::Warning(TAG + "AppOpen timeOut --> try show: " + ToString(*shown));
    DestroyMrec();
    co_await WaitForSecondsRealtime(waitForSeconds);
  } else {
    DestroyMrec();
    co_await WaitForSecondsRealtime(waitForSeconds);
  }

  Finish();
}

// Raises the volume by 0.05 each frame, so silence to full takes about 20 frames, a third of a
// second at 60 frames per second. Two fades at once only get there sooner, and the cap keeps the
// volume at 1.
Routine AdsSplash::DOFadeAudioIn() {
  fading_ = true;
  while (AudioListener::volume() < 1) {
    AudioListener::SetVolume(std::min(1.0f, AudioListener::volume() + 0.05f));
    co_await NextFrame();
  }
  fading_ = false;
}

// ---- the plain splash --------------------------------------------------------------------------

void SplashScreenController::Start() { StartCoroutine(DOWait()); }

Routine SplashScreenController::DOWait() {
  co_await WaitForSeconds(waitTime);
  // In Single mode this load replaces the component's own scene, so no further step should rely on
  // running after it.
  SceneManager::LoadSceneAsync(SceneNames::MainMenu, LoadSceneMode::Single);
}
