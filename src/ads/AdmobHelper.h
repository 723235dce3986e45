#pragma once
// The AdMob network object: its start-up, one slot each for the rewarded, interstitial and
// rewarded-interstitial ads, the bottom banner, and the rectangle and app-open objects it owns.
// Each slot reads the platform's unit list once, rotates to the next unit after a load failure,
// and returns to the first unit after a reward, an impression's dismissal or a paid banner.
//
// Per slot: None -> (Init) LoadRequest -> LoadAvaiable or LoadNotAvaiable (-> delayed reload
// while retries remain) -> Show -> ShowSuccess -> Close -> LoadRequest (immediate reload).
// ShowFailed also reloads at once.
//
// Network answers are handed to the main thread and checked against the request they answer;
// a load that never answers is given up after AdsTimeouts::loadSeconds, a start-up after
// AdsTimeouts::initSeconds, and a shown ad that never reports its end is closed a short margin
// after its cover has gone (ShowEndWatch), so no slot stays loading or showing for ever. The
// revenue of a show is counted once, however often the network repeats its paid callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ads/AdsBase.h"
#include "ads/AdsCallbacks.h"
#include "platform/core/Screen.h"
#include "platform/sim/AdNetwork.h"

class AdmobMrec;
class AdmobAppOpen;

// The numbers of one placement in points (see SetAdCustomPosition).
struct AdCustomPlacement {
  float deviceScale = 0;
  float bannerWidth = 0, bannerHeight = 0;
  float safeRatio = 0, screenRatio = 0;
  float bottomHeight = 0, topHeight = 0;
  float deviceSafeWidth = 0;
  float adScreenHeight = 0, pointsPerPixel = 0, navigationHeight = 0;
  int xMax = 0, yMax = 0, yMaxFull = 0;
  int x = 0, y = 0;
};

class AdmobHelper : public AdsBase<AdmobHelper> {
 public:
  bool isInit = false;
  bool isInitializing = false;
  static inline float DeviceScale = 0;
  static inline float DeviceSafeWidth = 0;

  std::shared_ptr<AdNetwork::RewardedAd> rewardedAd;
  std::shared_ptr<AdNetwork::InterstitialAd> interstitialAd;
  std::shared_ptr<AdNetwork::RewardedInterstitialAd> rewardInterAd;

  int adRewardUnitIdIndex = 0;
  int adInterAdUnitIdIndex = 0;
  int adRewardInterUnitIdIndex = 0;
  int adBannerAdUnitIdIndex = 0;
  std::vector<std::string> adRewardUnitIdList;
  std::vector<std::string> adInterAdUnitIdList;
  std::vector<std::string> adRewardInterUnitIdList;
  std::vector<std::string> adBannerAdUnitIdList;

  AdEvent rewardInterStatus = AdEvent::None;
  AdResult onRewardInterShowSuccess;
  std::string rewardInterPlacementName = "DefaultRewardedVideo";
  std::string rewardInterItemName = "Default";
  bool IsInitRewardInter = false;
  int rewardInterReloadMax = 3;
  int rewardInterReloadCount = 0;
  std::string adRewardInterUnitId;

  std::shared_ptr<AdNetwork::BannerView> bannerView;
  bool useCollapsible = false;
  AdmobMrec* mRec = nullptr;
  AdmobAppOpen* appOpen = nullptr;

  AdmobHelper() { mediation = AdMediation::ADMOB; }

  AdEvent RewardInterStatus() const { return rewardInterStatus; }
  void SetRewardInterStatus(AdEvent value);

  bool RewardIsReady() const { return rewardedAd && rewardedAd->CanShowAd(); }
  bool InterIsReady() const { return interstitialAd && interstitialAd->CanShowAd(); }
  bool RewardInterIsReady() const { return rewardInterAd && rewardInterAd->CanShowAd(); }

  // ---- start-up ----------------------------------------------------------------------------------
  // Calls back with true once the network is initialised. Never runs two start-ups at once.
  Routine DOInit(std::function<void(bool)> onInitDone, bool loadOnInitDone);

  // ---- rewarded ----------------------------------------------------------------------------------
  void RewardInit() override;
  void RewardLoad() override;
  void RewardOnLoadFailed(const std::string& error) override;
  void RewardOnShowFailed(const std::string& error) override;
  using AdsBase<AdmobHelper>::RewardShow;
  Routine RewardShow(AdResult onSuccess, std::string placementName, std::string itemName);

  // ---- interstitial ------------------------------------------------------------------------------
  void InterInit() override;
  void InterLoad() override;
  void InterOnLoadFailed(const std::string& error) override;
  void InterOnShowFailed(const std::string& error) override;
  using AdsBase<AdmobHelper>::InterShow;
  Routine InterShow(AdResult onSuccess, std::string placementName, std::string itemName);

  // ---- rewarded interstitial ---------------------------------------------------------------------
  void RewardInterInit();
  void RewardInterLoad();
  void RewardInterOnLoadFailed(const std::string& error);
  void RewardInterOnShowFailed(const std::string& error);
  void RewardInterOnClose();
  Routine RewardInterShow(AdResult onSuccess, std::string placementName, std::string itemName);

  // Start the show routines on this object (the front's entry points).
  void ShowVideoRewarded(AdResult onSuccess, std::string placementName, std::string itemName);
  void ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName);
  void ShowRewardedInterstitial(AdResult onSuccess, std::string placementName, std::string itemName);

  // ---- banner ------------------------------------------------------------------------------------
  void BannerInit() override;
  void BannerLoad() override;
  void BannerShow() override;
  void BannerHide() override;
  void BannerDestroy() override;
  void OnBannerAdLoaded();
  void OnBannerAdLoadFailed(const std::string& error);

  // ---- rectangle and app-open --------------------------------------------------------------------
  void MrecShow(BannerPos position, glm::ivec2 offset, const std::string& placement, const std::string& item);
  void MrecHide();
  Routine DOShowAppOpen(AdResult result, std::string placement, std::string item, float timeOut);

  // Places a banner or rectangle in points from the top-left corner; posted to the main thread.
  // Raises "Ad NULL" there when there is no banner.
  static void SetAdCustomPosition(std::shared_ptr<AdNetwork::BannerView> banner, BannerPos position,
                                  glm::ivec2 offset);
  // The arithmetic of a placement: banner size in pixels, the screen and its safe area in
  // pixels (y of the safe area from the bottom), the device's scale and safe width in points.
  static AdCustomPlacement ComputeAdCustomPosition(float deviceScale, float deviceSafeWidth, float bannerWidthPx,
                                                   float bannerHeightPx, float screenWidth, float screenHeight,
                                                   ScreenRect safeArea, BannerPos position, glm::ivec2 offset);

  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  std::string_view TypeName() const override { return "AdmobHelper"; }

 private:
  // One showing of a full-screen slot: network answers of other showings are ignored, a reward
  // counts only until the dismissal has been handled, the dismissal waits a moment for a
  // reward that the network sends after it, and its revenue counts once.
  struct ShowState {
    std::uint64_t seq = 0;
    bool active = false;
    bool rewarded = false;
    bool paid = false;
  };

  void OnInitialized(std::uint64_t seq, std::shared_ptr<AdNetwork::InitializationStatus> status);
  Routine InitWatchdog(std::uint64_t seq);
  Routine LoadWatchdog(AdType slot, std::uint64_t seq);
  Routine ShowWatchdog(AdType slot, std::uint64_t seq, std::shared_ptr<AdNetwork::FullScreenAd> ad);
  void CountPaidOnce(AdType slot, std::uint64_t seq, const AdNetwork::AdValue& value, const std::string& unit);
  Routine CloseAfterReward(AdType slot, std::uint64_t seq);
  void EndShow(AdType slot, std::uint64_t seq);
  ShowState& ShowOf(AdType slot);
  void FinishInit(bool initialised);
  bool UseTestIds() const;
  std::string TestUnit(AdType slot) const;

  std::uint64_t initSeq_ = 0;
  std::function<void(bool)> pendingInitDone_;
  bool loadOnInitDone_ = false;
  std::uint64_t rewardLoadSeq_ = 0, interLoadSeq_ = 0, rewardInterLoadSeq_ = 0, bannerLoadSeq_ = 0;
  ShowState rewardShow_, interShow_, rewardInterShow_;
  std::uint64_t showSeq_ = 0;
};
