#pragma once
// The single front through which the game asks for ads. Callers pass a placement, an item and a
// result callback (status, format); the front applies its gates (pacing clock, progress, the
// interstitial-to-rewarded ratio), picks the network by the configured order, falls back to the
// AdMob formats, and starts network or consent start-up when a backup is not ready.
//
// Every ad object reports each change of one of its statuses through SetStatus, the one
// bookkeeping point: toasts, the profile's ad counters, the pacing clock, analytics and
// attribution events all follow from there. SetStatus, LogEvent, LogEventTotalAds,
// LogAppsFlyer, LogImpressionData and PauseApp may be called from any thread: they capture
// their arguments and post the work to the main-thread dispatch queue.
//
// The front lives on one persistent object (template "AdsManager"); almost all of its state is
// static. Its information and warning lines are written only while IsDebug is on; errors always.
//
// Companions: the toast is reached through AdsNotice, consent through AdsConsent, and the
// banner-area layout through `updateBannerArea` (set by the banner-area code).
//
// Wiring: RegisterTemplate() once at start-up makes the "AdsManager" template (front, AdmobHelper,
// IronHelper, MaxHelper, AdmobMrec, AdmobAppOpen on one object); CheckInstance() or the first
// request instantiates it. The return to the foreground reaches the front as
// OnApplicationPause(false) and starts IEShowAdOpen. Every posted piece of work needs a
// MainThreadDispatcher in the scene; without one it is dropped with an error.
//
// Beyond the rules above, no state waits for ever: a ShowRequest that no ad object follows up
// stops holding the gates after AdsTimeouts::showRequestSeconds, and a request that ends without
// a status from its ad object (a placeholder's failure) is closed by the answer its caller gets.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Base/AdsEnums.h"
#include "Base/AdsSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/sim/AdNetwork.h"
#include "platform/sim/Attribution.h"
#include "services/FirebaseManager.h"

class AdmobHelper;
class IAdsBase;
class IronHelper;
class MaxHelper;
class AdsToast;
class AdsBannerArea;
class RectTransform;
class GameConfig;
class UserData;

class AdsManager : public Component {
 public:
  using AdsDelegate = std::function<void(AdType, AdEvent, const std::string&, const std::string&)>;
  using StateChanged = Event<AdType, AdEvent, std::string, std::string>;

  // ---- instance fields (set on the manager's object; found on it when empty) ------------------
  AdsToast* adsToast = nullptr;
  Component* adsSplash = nullptr;
  IronHelper* iron = nullptr;
  MaxHelper* max = nullptr;
  AdmobHelper* admob = nullptr;
  bool isDebug = false;
  RectTransform* parentTransform = nullptr;

  // ---- static state ----------------------------------------------------------------------------
  static inline bool interToReward = false;
  static inline bool TestForceBackup = false;
  static inline bool IsInit = false;
  static inline double lastTimeShowAd = -600;  // on the ad clock, Now()
  static inline bool isTimeToShowAds = true;
  static inline bool isTimeToShowAdOpen = true;
  static inline int TotalInterSuccess = 0;
  static inline int TotalRewardSuccess = 0;
  static inline int TotalSuccess = 0;
  static inline AdEvent LastAdEvent = AdEvent::None;
  static inline AdType LastAdType = AdType::Inter;
  static inline AdMediation LastMediation = AdMediation::NONE;
  static inline bool IsShowBannerRequest = false;
  static inline bool IsShowMrecRequest = false;
  static inline BannerPos lastMrecPos = BannerPos::None;
  static inline glm::ivec2 lastOffsetPosition{0, 0};
  static inline NetworkReachability internetStatus = NetworkReachability::NotReachable;
  static inline std::vector<AdsBannerArea*> AdsBannerAreaList;
  static StateChanged OnStateChanged;

  // The scratch record of the last paid event.
  static inline std::string ad_network;
  static inline double revenue = 0;
  static inline std::string ad_unit_name;
  static inline std::string ad_format;
  static inline std::string country;
  static inline double lifetime_revenue = 0;
  static inline std::string currency = "USD";
  static inline MediationNetwork networkType = MediationNetwork::IronSource;

  // Debug switch names (TriggerEvent and the debug panel).
  static inline const std::string TestForceBackupName = "TestForceBackup";
  static inline const std::string AdUseTestIdName = "AdUseTest";
  static inline const std::string AdUseBackupName = "AdUseBackup";
  static inline const std::string AdUseBackupBannerInterName = "AdUseBackupBannerInter";
  static inline const std::string AdUseBackupRewardInterName = "AdUseBackupRewardInter";
  static inline const std::string TestInterstitialName = "TestInterstitial";
  static inline const std::string TestVideoRewardName = "TestVideoReward";
  static inline const std::string TestMrecDefaultName = "TestMrecDefault";

  // Set by the banner-area code: the routine that lays out the banner-aware areas.
  static inline std::function<Routine()> updateBannerArea;

  // ---- derived ---------------------------------------------------------------------------------
  static AdsManager* instance() { return instance_; }
  // The settings record; raises an error when it is missing.
  static AdsSettings& SettingsAds();
  // The data manager's live records when they exist, else the fallbacks (a fresh profile; the
  // configuration with pacing 15 s, reduction 0, open wait 5 s, open pacing 15 s).
  static GameConfig* gameConfig();
  static UserData* userData();
  static AdmobHelper* ADMOB();
  static const std::vector<AdMediation>& AdsNetwork();
  static AdMediation DefaultMediation();
  static bool IsListed(AdMediation network);
  static bool RewardIsReady();
  static bool InterIsReady();
  static std::string InternetStatus();
  static bool IsDebug();
  static void SetIsDebug(bool value);
  static float ScreenRatio();

  // The ad clock in seconds (the frame clock unless a test sets `clock`).
  static inline std::function<double()> clock;
  static double Now();

  // ---- requests ----------------------------------------------------------------------------------
  static void Init(bool initBanner);
  static void CheckInstance();
  static void ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName,
                               bool forceToShow = false);
  static void ShowVideoReward(AdResult onSuccess, std::string placementName, std::string itemName);
  static void InitBanner();
  static void ShowBanner();
  static void HideBanner();
  static void DestroyBanner();
  static void ShowMrec(BannerPos position, glm::ivec2 offsetPosition);
  static void HideMrec();

  // ---- bookkeeping (any thread) ----------------------------------------------------------------
  static void SetStatus(AdType adType, AdEvent adEvent, std::string placementName, std::string itemName,
                        AdMediation mediation, std::string adUnitId);
  static void LogEvent(AdType adType, std::string eventName, std::optional<AnalyticsParams> eventParams);
  static void LogEvent(AdType adType, AdEvent adEvent, std::optional<AnalyticsParams> eventParams);
  static AnalyticsParams ParamsBase(AdType adType, const std::string& placementName, const std::string& itemName,
                                    AdMediation mediation, const std::string& adUnitId);
  static void LogEventTotalAds(AdType adType, std::string placementName, std::string itemName,
                               AdMediation mediation, std::string adUnitId);
  static void LogAppsFlyer(AdType adType, AdEvent adEvent, std::string placement, std::string item);
  static void LogImpressionData(AdMediation mediation, std::optional<AdNetwork::AdValue> data, std::string adUnitId);
  static void PauseApp(bool pause);
  // The milestone event for a lifetime ad count ("ad_success_05"), or "" when it is none.
  static std::string MilestoneEvent(std::int64_t adTotal);

  // ---- timing gates ------------------------------------------------------------------------------
  static bool IsTimeToShowAds();
  static bool IsTimeToShowAdOpen();

  // ---- routines and debug ------------------------------------------------------------------------
  Routine DOInit(bool initBanner);
  static Routine UpdateBannerArea();
  // The app-open ad on return to the foreground.
  Routine IEShowAdOpen();
  static void TriggerEvent(const std::string& eventName, bool isOn);
  void TestInterstitial();
  void TestVideoReward();

  // ---- logging -------------------------------------------------------------------------------------
  static void Log(const std::string& text);
  static void LogWarning(const std::string& text);
  static void LogError(const std::string& text);
  static void LogException(const std::exception& e);

  // ---- wiring ----------------------------------------------------------------------------------------
  // Registers the "AdsManager" template: one object with the front, the three network objects,
  // the AdMob rectangle and the app-open ad.
  static void RegisterTemplate();
  // A fresh process state (static defaults). Runs on every engine reset.
  static void ResetStatics();
  // Starts `make()` on `owner` from the main-thread queue, so the routine dies with its owner.
  static void PostRoutine(Component* owner, std::function<Routine()> make);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  std::string_view TypeName() const override { return "AdsManager"; }

 private:
  static void SetStatusOnMain(AdType adType, AdEvent adEvent, const std::string& placementName,
                              const std::string& itemName, AdMediation mediation, const std::string& adUnitId);
  static void ShowInterstitialIronMax(AdMediation primary, const AdResult& onSuccess, const std::string& placement,
                                      const std::string& item);
  static void ShowInterstitialAdmob(const AdResult& onSuccess, const std::string& placement, const std::string& item);
  static void ShowVideoRewardIronMax(AdMediation primary, const AdResult& onSuccess, const std::string& placement,
                                     const std::string& item);
  static void ShowVideoRewardAdmob(const AdResult& onSuccess, const std::string& placement, const std::string& item);
  // Posts AdmobHelper.DOInit whose success runs `then` on the helper.
  static void PostAdmobInit(std::function<void(AdmobHelper&)> then);
  // Posts consent gathering (with reset) followed by AdmobHelper.DOInit with `then`.
  static void PostConsentThenAdmobInit(std::function<void(AdmobHelper&)> then);
  static void LogFallback(AdType adType, const std::string& suffix, const std::string& placement,
                          const std::string& item, AdMediation shown);
  static bool TimeGate(bool& stored, float threshold, const char* head);
  // A full-screen format is being requested, shown or has just closed (a ShowRequest that no ad
  // object followed up stops counting after AdsTimeouts::showRequestSeconds).
  static bool FullScreenInProgress();
  static AdResult Track(AdType requestType, AdResult onSuccess);
  static IAdsBase* BannerNetwork();
  static void RestoreBannerAndMrec(bool banner, bool mrec);
  static void Post(std::function<void()> action, bool runIfNoQueue = false);
  static void ApplyPause(bool pause);

  static inline AdsManager* instance_ = nullptr;
  static inline std::shared_ptr<GameConfig> fallbackConfig_;
  static inline std::shared_ptr<UserData> fallbackUser_;
  int debugToken_ = 0;
  bool started_ = false;
};
