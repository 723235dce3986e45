#pragma once
// The AppLovin MAX network object. A placeholder like IronHelper: it reads its unit ids and keeps
// the bookkeeping, never has an ad ready, answers every show with ShowFailed one frame later, and
// reports ShowNotAvailable for every rectangle request.
#include <string>

#include "ads/AdsBase.h"

class MaxHelper : public AdsBase<MaxHelper> {
 public:
  std::string bannerId;
  std::string interId;
  std::string rewardId;
  std::string mrecId;
  std::string appOpenId;
  std::string mrecPlacementName = "default";
  bool isBannerInit = false;
  bool isMRecInit = false;
  AdEvent mrecStatus = AdEvent::None;

  MaxHelper() { mediation = AdMediation::MAX; }

  // Copies the platform's unit ids (trimmed). An exception is logged.
  void Init(bool isDebug);
  bool RewardIsReady() const { return false; }
  bool InterIsReady() const { return false; }
  bool MrecIsReady() const { return false; }

  AdEvent StatusMrec() const { return mrecStatus; }
  // Reported under format Mrec with the rectangle placement as both placement and item.
  void SetStatusMrec(AdEvent value);

  void RewardInit() override;
  void RewardLoad() override;
  void InterInit() override;
  void InterLoad() override;
  void InterOnReady(std::shared_ptr<void> ad) override;

  void ShowVideoRewarded(AdResult onSuccess, std::string placementName, std::string itemName);
  void ShowInterstitial(AdResult onSuccess, std::string placementName, std::string itemName);

  void BannerInit() override;
  void BannerLoad() override;
  void BannerShow() override {}
  void BannerHide() override {}
  void BannerDestroy() override;
  void OnBannerAdLoaded();

  void MrecShow();
  void MrecHide() {}
  void MRecInit();
  void MRecLoad();

  std::string_view TypeName() const override { return "MaxHelper"; }

 private:
  Routine IEShowReward(AdResult onSuccess);
  Routine IEShowInter(AdResult onSuccess);
};
