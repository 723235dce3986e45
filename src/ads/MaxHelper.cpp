/*
 * Keeps the unit ids and slot states of a network that never has an ad to show. Init fills the
 * ids, and the slot methods test theirs before going on, so Init has to come first. The
 * full-screen shows set up their slot on first use and then fail through a coroutine. The
 * rectangle has its own status, which reaches AdsManager through SetStatusMrec.
 */
#include "ads/MaxHelper.h"

#include "Base/AdsSettings.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsManager.h"

void MaxHelper::Init(bool /*isDebug*/) {
  try {
    const AdUnitIdBase& ids = AdsManager::SettingsAds().MaxIds();
    // The ids are copied one at a time, so an exception halfway keeps those already read and
    // leaves the rest at their old values.
    bannerId = TrimUnitId(ids.bannerUnitId);
    interId = TrimUnitId(ids.interUnitId);
    rewardId = TrimUnitId(ids.rewaredUnitId);
    mrecId = TrimUnitId(ids.mrecUnitId);
    appOpenId = TrimUnitId(ids.appOpenUnitId);
  } catch (const std::exception& e) {
    Log::Error(TAG() + "Init: " + e.what());
  }
}

void MaxHelper::SetStatusMrec(AdEvent value) {
  // A repeated value is dropped, so AdsManager hears of changes only. The new value is stored
  // before the report, so StatusMrec already agrees with it while AdsManager handles the call.
  if (value == mrecStatus) return;
  mrecStatus = value;
  AdsManager::SetStatus(AdType::Mrec, value, mrecPlacementName, mrecPlacementName, mediation, mrecId);
}

void MaxHelper::RewardInit() {
  if (rewardId.empty()) {
    Log::Error(TAG() + "Reward Id is NULL or EMPTY --> return");
    return;
  }
  // Set only once the id is known to be present. With an empty id it stays false, and the next
  // ShowVideoRewarded tries the set-up again.
  IsInitReward = true;
  RewardLoad();
}

void MaxHelper::RewardLoad() {
  if (rewardId.empty()) Log::Error(TAG() + "Reward Id is NULL or EMPTY --> return");
}

void MaxHelper::InterInit() {
  if (interId.empty()) {
    Log::Error(TAG() + "Inter Id is NULL or EMPTY --> return");
    return;
  }
  IsInitInter = true;
  InterLoad();
}

void MaxHelper::InterLoad() {
  if (interId.empty()) {
    Log::Error(TAG() + "Inter Id is NULL or EMPTY --> return");
    return;
  }
  SetStatusInter(AdEvent::LoadRequest);
  Log::Error(TAG() + "InterLoad");
}

void MaxHelper::InterOnReady(std::shared_ptr<void>) {
  SetStatusInter(AdEvent::LoadAvaiable);
  // A loaded ad ends the run of failures, so later retries count from zero.
  interReloadCount = 0;
}

void MaxHelper::ShowVideoRewarded(AdResult onSuccess, std::string placementName, std::string itemName) {
  if (!IsInitReward) RewardInit();
  rewardPlacementName = placementName.empty() ? "default" : placementName;
  rewardItemName = itemName.empty() ? "default" : itemName;
  StartCoroutine(IEShowReward(std::move(onSuccess)));
}

void MaxHelper::ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName) {
  // A set-up that stops on an empty id does not stop the show: the coroutine still starts and the
  // caller still gets its answer.
  if (!IsInitInter) InterInit();
  interPlacemenetName = placementName.empty() ? "default" : placementName;
  interItemName = itemName.empty() ? "default" : itemName;
  StartCoroutine(IEShowInter(std::move(onSuccess)));
}

Routine MaxHelper::IEShowReward(AdResult onSuccess) {
  // Waiting a frame keeps the callback from running inside the caller's own show call. An empty
  // callback is skipped.
  co_await NextFrame();
  if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Reward);
}

Routine MaxHelper::IEShowInter(AdResult onSuccess) {
  co_await NextFrame();
  if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Inter);
}

void MaxHelper::BannerInit() {
  if (bannerId.empty()) {
    Log::Error(TAG() + "Banner Id is NULL or EMPTY --> return");
    return;
  }
  AdsManager::Log(TAG() + "BannerInit " + bannerId);
  isBannerInit = true;
  BannerLoad();
}

void MaxHelper::BannerLoad() {
  if (bannerId.empty()) {
    Log::Error(TAG() + "Banner Id is NULL or EMPTY --> return");
    return;
  }
  AdsManager::Log("LoadBanner: " + ToString(AdsManager::SettingsAds().bannerPosition));
}

void MaxHelper::BannerDestroy() {
  if (bannerId.empty()) Log::Error(TAG() + "Banner Id is NULL or EMPTY --> return");
}

void MaxHelper::OnBannerAdLoaded() {
  SetStatusBanner(AdEvent::LoadAvaiable);
  AdsManager::Log(std::string("OnBannerAdLoaded: IsShowBannerRequest: ") +
                  (AdsManager::IsShowBannerRequest ? "True" : "False") +
                  " bannerPosition: " + ToString(AdsManager::SettingsAds().bannerPosition));
}

// MrecIsReady is always false here, so a first call with an id moves the status from None through
// LoadRequest and ShowRequest to ShowNotAvailable. With an empty id LoadRequest is left out. The
// next call starts from ShowNotAvailable, so its steps are reported again.
void MaxHelper::MrecShow() {
  MRecInit();
  MRecLoad();
  SetStatusMrec(AdEvent::ShowRequest);
  SetStatusMrec(MrecIsReady() ? AdEvent::Show : AdEvent::ShowNotAvailable);
}

void MaxHelper::MRecInit() {
  if (isMRecInit) return;
  if (mrecId.empty()) {
    Log::Error(TAG() + "MRec Id is NULL or EMPTY");
    return;
  }
  // Raised after the id check, so a call made before the id is filled does not block a later one.
  isMRecInit = true;
  AdsManager::Log(TAG() + "MRec: " + mrecId);
}

void MaxHelper::MRecLoad() {
  if (mrecId.empty()) {
    AdsManager::Log(TAG() + "MRec: adUnitId NULL or EMPTY --> return");
    return;
  }
  // Stops a second direct MRecLoad while the first is pending. MrecShow does not run into this on
  // repeated calls, because it moves the status on to ShowNotAvailable.
  if (mrecStatus == AdEvent::LoadRequest) {
    AdsManager::Log(TAG() + "MRec: is loading --> return");
    return;
  }
  SetStatusMrec(AdEvent::LoadRequest);
  if (MrecIsReady()) SetStatusMrec(AdEvent::LoadAvaiable);
}
