#pragma once
// The app-open ad. The startup screen loads and shows it; AdmobHelper::DOShowAppOpen shows it
// when the game returns to the foreground. Every ad is shown once and destroyed; the next
// request loads a new one.
//
//   ... -> ShowRequest -> Show -> ShowSuccess (impression) -> Close -> None,
//          or ShowFailed, or ShowNotAvailable
//
// Statuses are reported with the placement name as both placement and item.
#include <cstdint>
#include <memory>
#include <string>

#include "Base/AdsEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/sim/AdNetwork.h"

class AdmobAppOpen : public Component {
 public:
  std::string TAG = "ADMOB APPOPEN ";
  AdType adType = AdType::AppOpen;
  AdMediation mediation = AdMediation::ADMOB;
  std::string appOpenAdUnitId;
  std::string placementName = "app_open";
  std::string itemName = "default";
  std::shared_ptr<AdNetwork::AppOpenAd> OpenAd;
  AdResult onResult;

  AdEvent status() const { return _status; }
  void SetStatus(AdEvent value);
  bool isReady() const { return OpenAd && OpenAd->CanShowAd(); }

  // Shows, loading first when needed; the load is bounded by `timeOut`.
  Routine WaitUntilShow(AdResult result, std::string placement, std::string item, float timeOut);
  // The unit: the first of the platform's app-open list, or the published test unit.
  Routine DOInitAd();
  // Loads with the stored unit; the wait is bounded by `timeOut` (0: the default bound).
  Routine DOLoadAd(float timeOut = 0);
  // Loads `id`; `result` hears LoadAvaiable (and stays pending) or the failure.
  Routine DOLoadAd(AdResult result, std::string id, float timeOut = 0);
  Routine IEShowAd(AdResult result, std::string placement, std::string item);

  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdmobAppOpen"; }

 private:
  Routine Load(bool explicitUnit, float timeOut);
  void OnClose();
  void OnShowFailed(const std::string& message);
  void OnSuccess();
  void OnAdPaid(const AdNetwork::AdValue& value);
  void Answer(AdEvent event);
  void DestroyOpenAd();
  void Pause(bool pause);

  AdEvent _status = AdEvent::None;
  std::uint64_t loadSeq_ = 0;
  std::uint64_t showSeq_ = 0;
  bool pausedByMe_ = false;
};
