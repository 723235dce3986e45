#pragma once
// The shared part of one network object: a status per full-screen format (reported to the ad
// front on every change of value), the caller waiting for the current show, and the retry rule
// after load failures (5 s, 10 s, 15 s ... up to the limit; a successful load resets it).
//
// Result contract: a show answers its caller with Show when the ad is about to cover the
// screen, then with one outcome; the pending callback is cleared with the outcome, so no
// outcome is delivered twice and a late or repeated network callback reaches nobody.
#include <memory>
#include <string>

#include "Base/AdsEnums.h"
#include "ads/AdsManager.h"
#include "ads/IAdsBase.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

template <typename T>
class AdsBase : public Component, public IAdsBase {
 public:
  AdMediation mediation = AdMediation::NONE;
  AdEvent rewardStatus = AdEvent::None;
  AdEvent interStatus = AdEvent::None;
  AdEvent bannerStatus = AdEvent::None;
  AdResult onRewardShowSuccess;
  AdResult onInterShowSuccess;
  std::string rewardPlacementName = "default";
  std::string rewardItemName = "default";
  std::string interPlacemenetName = "default";
  std::string interItemName = "default";
  std::string bannerPlacemenetName = "default";
  std::string bannerItemName = "default";
  std::string adRewardUnitId;
  std::string adInterAdUnitId;
  std::string bannerAdUnitId;
  bool IsInitReward = false;
  bool IsInitInter = false;
  int rewardReloadMax = 3;
  int interReloadMax = 3;
  int bannerReloadMax = 3;
  int rewardReloadCount = 0;
  int interReloadCount = 0;
  int bannerReloadCount = 0;

  // The network name and a blank: every log line of the object starts with it.
  std::string TAG() const { return ToString(mediation) + " "; }

  // ---- status properties: a new value is stored and reported; the same value again is not ----
  AdEvent StatusReward() const { return rewardStatus; }
  void SetStatusReward(AdEvent value) {
    if (value == rewardStatus) return;
    rewardStatus = value;
    AdsManager::SetStatus(AdType::Reward, value, rewardPlacementName, rewardItemName, mediation, adRewardUnitId);
  }
  AdEvent StatusInter() const { return interStatus; }
  void SetStatusInter(AdEvent value) {
    if (value == interStatus) return;
    interStatus = value;
    AdsManager::SetStatus(AdType::Inter, value, interPlacemenetName, interItemName, mediation, adInterAdUnitId);
  }
  AdEvent StatusBanner() const { return bannerStatus; }
  void SetStatusBanner(AdEvent value) {
    if (value == bannerStatus) return;
    bannerStatus = value;
    AdsManager::SetStatus(AdType::Banner, value, bannerPlacemenetName, bannerItemName, mediation, bannerAdUnitId);
  }

  // ---- rewarded slot -----------------------------------------------------------------------------
  virtual void RewardInit() = 0;
  virtual void RewardLoad() = 0;
  virtual void RewardOnLoadFailed(const std::string& /*error*/) {
    AdsManager::PauseApp(false);
    SetStatusReward(AdEvent::LoadNotAvaiable);
    Answer(onRewardShowSuccess, AdEvent::LoadNotAvaiable, AdType::Reward);
    ScheduleReload(rewardReloadCount, rewardReloadMax, "RewardLoad", [this] { RewardLoad(); });
  }
  virtual void RewardOnShowFailed(const std::string& /*error*/) {
    AdsManager::PauseApp(false);
    SetStatusReward(AdEvent::ShowFailed);
    Answer(onRewardShowSuccess, AdEvent::ShowFailed, AdType::Reward);
    RewardLoad();
  }
  virtual void RewardOnClose(std::function<void()> actionOnClose) {
    AdsManager::PauseApp(false);
    Answer(onRewardShowSuccess, rewardStatus, AdType::Reward);
    SetStatusReward(AdEvent::Close);
    if (actionOnClose) actionOnClose();
    RewardLoad();
  }
  virtual void RewardOnShowSuscess() {
    SetStatusReward(AdEvent::ShowSuccess);
    Answer(onRewardShowSuccess, AdEvent::ShowSuccess, AdType::Reward);
  }

  // ---- interstitial slot ------------------------------------------------------------------------
  virtual void InterInit() = 0;
  virtual void InterLoad() = 0;
  virtual void InterOnLoadFailed(const std::string& /*error*/) {
    AdsManager::PauseApp(false);
    SetStatusInter(AdEvent::LoadNotAvaiable);
    Answer(onInterShowSuccess, AdEvent::LoadNotAvaiable, AdType::Inter);
    ScheduleReload(interReloadCount, interReloadMax, "InterLoad", [this] { InterLoad(); });
  }
  virtual void InterOnShowFailed(const std::string& /*error*/) {
    AdsManager::PauseApp(false);
    SetStatusInter(AdEvent::ShowFailed);
    Answer(onInterShowSuccess, AdEvent::ShowFailed, AdType::Inter);
    InterLoad();
  }
  virtual void InterOnShowSuscess() {
    SetStatusInter(AdEvent::ShowSuccess);
    Answer(onInterShowSuccess, AdEvent::ShowSuccess, AdType::Inter);
  }
  virtual void InterOnClose(std::function<void()> actionOnClose) {
    AdsManager::PauseApp(false);
    Answer(onInterShowSuccess, interStatus, AdType::Inter);
    SetStatusInter(AdEvent::Close);
    if (actionOnClose) actionOnClose();
    InterLoad();
  }

  // ---- IAdsBase defaults ---------------------------------------------------------------------------
  void RewardOnReady(std::shared_ptr<void>) override {
    SetStatusReward(AdEvent::LoadAvaiable);
    rewardReloadCount = 0;
  }
  void InterOnReady(std::shared_ptr<void>) override {
    SetStatusInter(AdEvent::LoadAvaiable);
    interReloadCount = 0;
  }

  // ---- shared show steps ------------------------------------------------------------------------------
  // Shown: the caller hears Show, the game pauses half a second later.
  Routine RewardShow(AdResult result) {
    AdsManager::PauseApp(false);
    SetStatusReward(AdEvent::Show);
    onRewardShowSuccess = result;
    if (result) result(AdEvent::Show, AdType::Reward);
    co_await WaitForSecondsRealtime(0.5);
    rewardReloadCount = 0;
    AdsManager::PauseApp(true);
  }
  Routine InterShow(AdResult status) {
    AdsManager::PauseApp(false);
    SetStatusInter(AdEvent::Show);
    onInterShowSuccess = status;
    if (status) status(AdEvent::Show, AdType::Inter);
    co_await WaitForSecondsRealtime(0.5);
    interReloadCount = 0;
    AdsManager::PauseApp(true);
  }

 protected:
  // Hands one outcome to the waiting caller and forgets it, so it is never answered twice.
  static void Answer(AdResult& pending, AdEvent event, AdType type) {
    AdResult call = std::move(pending);
    pending = nullptr;
    if (call) call(event, type);
  }
  // After a load failure: while retries remain, the next load is due (old count x step + step) s.
  void ScheduleReload(int& count, int limit, const char* name, std::function<void()> load, float step = 5) {
    if (count >= limit) return;
    float delay = static_cast<float>(count) * step + step;
    ++count;
    Invoke(name, delay, std::move(load));
  }
};
