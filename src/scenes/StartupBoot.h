#pragma once
// The splash: runs the start-up steps in a fixed order (save data, tracking permission, remote
// configuration, the optional update prompt, consent and the ad network start), loads the start
// scenes behind itself, tries to load and show an app-open ad, and then removes itself. A
// progress toast shows one status text per step.
//
// The object survives the scene loads it starts and destroys itself at the end. `IsShowing` is
// true from program start until it has finished; other code may wait on it.
//
// Companions it needs before the start scenes exist (found when present, made when not, each
// kept across loads): the main-thread dispatcher, the data manager, the analytics client, the
// toast, and one "UMP" object with the consent step, the tracking-permission step and the
// attribution helper.
#include <memory>
#include <string>

#include "Base/AdsEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

class AdmobAppOpen;
class AdmobInterstitial;
class AdmobMrec;
class Button;
class GameObject;
class InAppUpdate;
class Text;
class Toggle;

class AdsSplash : public Component {
 public:
  static inline bool IsShowing = true;

  int loadSceneMainIndex = 1;
  LoadSceneMode loadSceneMainMode = LoadSceneMode::Single;
  int loadSceneGameIndex = 3;
  LoadSceneMode loadSceneGameMode = LoadSceneMode::Additive;
  AdmobAppOpen* appOpen = nullptr;  // made on this object when unset
  std::string TAG = "AD SPLASH ";
  InAppUpdate* inAppUpdate = nullptr;  // made on this object when unset
  AdmobInterstitial* interAd = nullptr;
  AdmobMrec* mrecAd = nullptr;
  float timeOutLoadAd = 8.6f;
  bool updateAvailable_ = false;  // the update check's answer, read after it ends
  GameObject* actionScreen = nullptr;
  float autoCloseTime = 10;
  float waitForSeconds = 0.125f;
  int tempAge = 0;
  int yearSelected = 0;  // current year - 16 when the splash wakes
  // Age gate (kept hidden by the load sequence; its rules hold should a screen show it).
  Button* yearPrevButton = nullptr;
  Button* yearNextButton = nullptr;
  Button* yearConfirmButton = nullptr;
  Text* yearPrevText = nullptr;
  Text* yearText = nullptr;
  Text* yearNextText = nullptr;
  GameObject* consentNotice = nullptr;
  Toggle* igreeToogle = nullptr;
  Button* privacyPolicyButton = nullptr;

  // Age-gate controls: move the picked year by one, confirm it.
  void OnYearPrev();
  void OnYearNext();
  void OnYearConfirm();
  // Age for the year picked now: refuses below 9 and from 60, else starts the auto-close countdown.
  void SelectYear();
  bool LoadSequenceRunning() const { return loadSequenceRunning_; }
  bool startSceneFailed() const { return startSceneFailed_; }

  // The last outcomes of the app-open steps (tests and logs).
  AdEvent LastLoadOutcome() const { return loadOutcome_ ? *loadOutcome_ : AdEvent::None; }
  int LoadAttempts() const { return loadAttempts_; }
  const std::string& LastUnitId() const { return lastUnitId_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdsSplash"; }

 private:
  Routine DOLoadSequence();
  Routine DOLoadGameScenes();
  Routine DOGatherConsentOrGoOn();
  // How long the start waits for the consent service (time a consent dialog is up not counted).
  static constexpr double kConsentWaitSeconds = 20;
  Routine DOLoadStartScene(int buildIndex, LoadSceneMode mode);
  // A start scene that cannot load stops the game with the reason (exit code 1).
  void StartSceneFailed(int buildIndex, const std::string& why);
  static constexpr double kStartSceneTimeOut = 20;  // s of real time per wait
  Routine DOLoadAppOpen();
  Routine DOShowAppOpenAndFinish();
  Routine DOFadeAudioIn();
  static Routine DOStartAdmob();
  Routine DOAutoClose(float seconds);
  Routine DOFinishFromAgeGate(bool confirmed);
  Routine DORunLoadSequence();
  void PrepareYearPicker();
  void EnsureCompanions();
  void DestroyMrec();
  void DevWarning();
  void Toast(const std::string& text, float bar, float seconds, bool spinner);
  void StartAdsManager();
  void Finish();

  std::shared_ptr<AdEvent> loadOutcome_ = std::make_shared<AdEvent>(AdEvent::None);
  int loadAttempts_ = 0;
  std::string lastUnitId_;
  bool fading_ = false;
  bool loadSequenceRunning_ = false;
  bool startSceneFailed_ = false;
  bool ageGateFinishing_ = false;
  int currentYear_ = 0;
  RoutineHandle autoClose_;
};

// The start-up scenes build the splash under this name.
using StartupBoot = AdsSplash;

// A plain timed splash: waits `waitTime` seconds, then loads "MainMenu" in place of its scene.
class SplashScreenController : public Component {
 public:
  float waitTime = 2;
  void Start() override;
  std::string_view TypeName() const override { return "SplashScreenController"; }

 private:
  Routine DOWait();
};
