#pragma once
// The ironSource network object. A placeholder: it reads its configuration and keeps the shared
// bookkeeping, but never has an ad ready and answers every show with ShowFailed one frame later,
// so a configuration that names it first still reaches the AdMob backup paths of the front.
#include <string>

#include "ads/AdsBase.h"

class IronHelper : public AdsBase<IronHelper> {
 public:
  std::string appKey = "UnSupport";
  bool isBannerInit = true;

  IronHelper() { mediation = AdMediation::IRON; }

  // Reads the platform's app key and the retry limit. An exception is logged and reported.
  void Init(bool isDebug);
  bool RewardIsReady() const { return false; }
  bool InterIsReady() const { return false; }

  void RewardInit() override {}
  void RewardLoad() override {}
  void RewardOnShowFailed(const std::string& error) override;
  void InterInit() override {}
  void InterLoad() override {}
  void InterOnShowFailed(const std::string& error) override;

  void ShowVideoRewarded(AdResult onSuccess, std::string placementName, std::string itemName);
  void ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName);

  void BannerInit() override;
  void BannerLoad() override;
  void BannerShow() override;
  void BannerHide() override;
  void BannerDestroy() override;
  // Moves the banner: destroys it, stores the edge and loads again 1.5 s later.
  void BannerPosition(BannerPos position);
  void OnBannerAdLoaded();
  void OnBannerAdLoadFailed();
  void OnBannerAdShown();

  std::string_view TypeName() const override { return "IronHelper"; }

 private:
  Routine IEShowReward(AdResult onSuccess);
  Routine IEShowInter(AdResult onSuccess);
  bool bannerRetried_ = false;
};
