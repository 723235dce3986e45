#pragma once
// The menu shell: one persistent object that holds every menu panel and popup more than one
// screen needs, opens the right one for the game state and the running mode (pause, revive,
// game over, waiting, level complete), runs the popups that come between the end of a level
// and its complete screen (reward car, mode unlocked, rating, by the finished-level counter
// "RateCount") and the one open interstitial that may show when Play is first pressed.
//
// Made once by Create() into the persistent interface canvas; a later copy destroys itself.
// Panels live under `safeArea`, which gives up the banner's height (AdsBannerArea), so no
// screen sits under the banner.
#include <any>
#include <functional>

#include "Base/AdsEnums.h"
#include "Base/GameStateManager.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class AdmobInterstitial;
class Canvas;
class RectTransform;
class UIAnim;
class UIBonusReward;
class UILevelDetailController;
class UILevelFailController;
class UIModeJumpController;
class UIModeRampController;
class UIRate;
class UIReviveController;
class UIRewardUnlockCarController;
class UIRewardUnlockModeController;
class UIComingSoon;

class UIInstance : public Component {
 public:
  static UIInstance* instance() { return instance_; }

  // ---- panels (set when the interface is built; read only) ---------------------------------
  ::UIRate* UIRate = nullptr;
  UIModeJumpController* UIModeJump = nullptr;
  UIAnim* MainMenuUI = nullptr;
  UIAnim* UISelectMode = nullptr;
  RectTransform* uiCamera = nullptr;  // the screen-space interface root (world-to-interface points)
  UIRewardUnlockCarController* uiRewardUnlockCar = nullptr;
  UIRewardUnlockModeController* uiRewardUnlockMode = nullptr;
  UIModeRampController* UIModeRamp = nullptr;
  UILevelDetailController* UILevelDetail = nullptr;
  ::UIBonusReward* UIBonusReward = nullptr;
  UIAnim* UILevelCompleteRampMode = nullptr;
  UIReviveController* uiReviveRamp = nullptr;
  UIAnim* uiPauseRamp = nullptr;
  UIAnim* UIBonusJumpMode = nullptr;
  UIAnim* UILevelCompleteJumpMode = nullptr;
  UIAnim* UILevelOverJumpMode = nullptr;
  UIAnim* uiReviveJump = nullptr;
  UIAnim* uiPauseJump = nullptr;
  UIAnim* UIWaitSPCity = nullptr;
  UIAnim* uiPauseSPCity = nullptr;
  UIAnim* UIX2Coins = nullptr;
  UIAnim* UIX3Coins = nullptr;
  UILevelFailController* uiLevelFail = nullptr;
  UIComingSoon* uiComingSoon = nullptr;  // "Coming soon" for the screens not built yet

  Canvas* canvas = nullptr;
  RectTransform* safeArea = nullptr;
  AdmobInterstitial* interOpen = nullptr;  // the open interstitial's ad object

  float waitForSeconds = 0.125f;
  float timeOutLoadAd = 8.6f;

  // Builds the persistent interface with every panel and the shell on it.
  static UIInstance* Create();

  // ---- popups ------------------------------------------------------------------------------
  void ShowCompletePopup(std::function<void()> onDone);
  void ShowRatePopup(std::function<void()> OnHideComplete);
  void ShowRewardUnlockCarPopup(std::function<void()> OnHideComplete);
  void ShowRewardUnlockModePopup(std::function<void()> OnHideComplete);
  void ShowPause();
  void ShowRewardPopupSpecialCityMode();
  // A "Coming soon" note for a screen that is not there yet; `onClosed` when it is dismissed.
  void ShowComingSoon(const std::string& what, std::function<void()> onClosed = {});

  // ---- open interstitial -------------------------------------------------------------------
  static bool IsCanShowInterOpen();
  void StartRequestInterOpen();
  void StopRequestInterOpen();
  void ShowInterOpen();
  Routine RequestInterOpen();
  Routine TimeOutRequestInterOpen();
  Routine IECheckToShowInterOpen();
  bool isRequestRunning() const { return requestRunning_; }

  // The reward index of the reward-car popup for a "RateCount" value (1, 2, 3; -1 for none).
  static int RewardCarIndex(int rateCount);

  void OnGameStateChanged(GameState current, GameState last, const std::any& data);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "UIInstance"; }

 private:
  void Build();

  static inline UIInstance* instance_ = nullptr;
  GameStateManager::Listeners::Token stateToken_ = 0;
  RoutineHandle IERequestInterOpen_;
  RoutineHandle timeOut_;
  bool requestRunning_ = false;
  AdEvent interStatus_ = AdEvent::None;
};
