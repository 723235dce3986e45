/*
 * Plays the part of an ad network that never holds an ad. A show stores its placement and item
 * names, then starts a coroutine that answers ShowFailed, so the caller takes the same path as
 * after a real failed show. The banner methods log and update state without drawing anything.
 * Until Init has run, their log lines carry the default appKey from the header.
 */
#include "ads/IronHelper.h"

#include "Base/AdsSettings.h"
#include "ads/AdsCallbacks.h"
#include "ads/AdsManager.h"
#include "platform/core/Application.h"
#include "services/FirebaseManager.h"

void IronHelper::Init(bool /*isDebug*/) {
  // A failure while reading the settings leaves appKey and the limits as they were, and the
  // exception goes no further than the handler.
  try {
    AdsSettings& settings = AdsManager::SettingsAds();
    // Every platform other than IPhonePlayer takes the Android key.
    appKey = TrimUnitId(Application::platform() == RuntimePlatform::IPhonePlayer ? settings.ironIOSAppKey
                                                                                : settings.ironAndroidAppKey);
    interReloadMax = rewardReloadMax = bannerReloadMax = settings.autoReLoadMax;
  } catch (const std::exception& e) {
    Log::Error(TAG() + "Init: " + e.what());
    FirebaseManager::LogEvent("ad_init_exception",
                              {{"errorDescription", std::string(e.what())}, {"mediation", ToString(mediation)}});
  }
}

void IronHelper::RewardOnShowFailed(const std::string& error) {
  // The status changes first, so code run by the callback already finds the slot in ShowFailed.
  // The callback answered here is the stored onRewardShowSuccess, not the one IEShowReward carries
  // as its parameter.
  SetStatusReward(AdEvent::ShowFailed);
  Answer(onRewardShowSuccess, AdEvent::ShowFailed, AdType::Reward);
  AdsBase<IronHelper>::RewardOnShowFailed(error);
}

void IronHelper::InterOnShowFailed(const std::string& error) {
  SetStatusInter(AdEvent::ShowFailed);
  AdsBase<IronHelper>::InterOnShowFailed(error);
}

void IronHelper::ShowVideoRewarded(AdResult onSuccess, std::string placementName, std::string itemName) {
  // Empty names are replaced before they are stored: a call with placement "" and item "shop"
  // keeps "default" and "shop".
  rewardPlacementName = placementName.empty() ? "default" : placementName;
  rewardItemName = itemName.empty() ? "default" : itemName;
  StartCoroutine(IEShowReward(std::move(onSuccess)));
}

void IronHelper::ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName) {
  interPlacemenetName = placementName.empty() ? "default" : placementName;
  interItemName = itemName.empty() ? "default" : itemName;
  if (!IsInitInter) InterInit();
  StartCoroutine(IEShowInter(std::move(onSuccess)));
}

// The network never has an ad: the caller hears the failure one frame later.
Routine IronHelper::IEShowReward(AdResult onSuccess) {
  // onSuccess is a by-value parameter, so the coroutine frame owns it across the wait. The wait
  // lets the caller finish its own show call before the answer arrives.
  co_await NextFrame();
  if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Reward);
}

Routine IronHelper::IEShowInter(AdResult onSuccess) {
  co_await NextFrame();
  if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Inter);
}

void IronHelper::BannerInit() {
  AdsManager::Log(TAG() + "BannerInit " + appKey + " bannerPosition: " +
                  ToString(AdsManager::SettingsAds().bannerPosition));
  BannerLoad();
}

void IronHelper::BannerLoad() {
  AdsManager::Log(TAG() + "BannerLoad " + appKey + " bannerPosition: " +
                  ToString(AdsManager::SettingsAds().bannerPosition));
  SetStatusBanner(AdEvent::LoadRequest);
}

void IronHelper::BannerShow() {
  AdsManager::Log(TAG() + "BannerShow " + appKey + " bannerPosition: " +
                  ToString(AdsManager::SettingsAds().bannerPosition));
}

void IronHelper::BannerHide() {
  AdsManager::Log(TAG() + "BannerHide " + appKey + " bannerPosition: " +
                  ToString(AdsManager::SettingsAds().bannerPosition));
}

void IronHelper::BannerDestroy() {
  AdsManager::Log(TAG() + "BannerDestroy " + appKey + " bannerPosition: " +
                  ToString(AdsManager::SettingsAds().bannerPosition));
  isBannerInit = false;
}

void IronHelper::BannerPosition(BannerPos position) {
  AdsSettings& settings = AdsManager::SettingsAds();
  AdsManager::Log(TAG() + "BannerShow " + appKey + " bannerPosition: " + ToString(settings.bannerPosition) + " --> " +
                  ToString(position));
  // Destroying comes before the new edge is stored, so the log line of BannerDestroy still names
  // the old one. The delayed BannerInit reads the setting afresh and gets the new edge.
  BannerDestroy();
  settings.bannerPosition = position;
  Invoke("BannerInit", 1.5f, [this] { BannerInit(); });
}

void IronHelper::OnBannerAdLoaded() {
  SetStatusBanner(AdEvent::LoadAvaiable);
  AdsManager::Log(std::string("OnBannerAdLoaded: IsShowBannerRequest: ") +
                  (AdsManager::IsShowBannerRequest ? "True" : "False") +
                  " bannerPosition: " + ToString(AdsManager::SettingsAds().bannerPosition));
}

void IronHelper::OnBannerAdLoadFailed() {
  SetStatusBanner(AdEvent::LoadNotAvaiable);
  // One retry per object, since the flag is not cleared in this class. The first failure goes to
  // LoadNotAvaiable and back to LoadRequest; a second stays at LoadNotAvaiable. The flag is raised
  // before BannerLoad so that a failure reported from inside the load could not retry again.
  if (!bannerRetried_) {
    bannerRetried_ = true;
    BannerLoad();
  }
}

void IronHelper::OnBannerAdShown() { SetStatusBanner(AdEvent::ShowSuccess); }
