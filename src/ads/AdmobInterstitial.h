#pragma once
// A stand-alone AdMob interstitial: loaded on demand with an explicit unit and time-out, shown
// by a routine that waits until the ad is dismissed. The startup screen and the menu shell use
// it for the open-time interstitial. Statuses are reported under `adType` (an editor setting).
//
//   None -> LoadRequest -> LoadAvaiable / LoadNotAvaiable / LoadTimeOut -> Show
//        -> ShowSuccess (opened) -> Close or ShowFailed
//
// The caller of a show hears ShowSuccess when the ad opens and then Close. A load that answers
// after its time-out keeps its ad for a later ShowAd; its caller has already had LoadTimeOut.
#include <cstdint>
#include <memory>
#include <string>

#include "Base/AdsEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/sim/AdNetwork.h"

class AdmobInterstitial : public Component {
 public:
  std::string TAG = "ADMOB INTER ";
  std::string placementName = "default";
  std::string itemName = "default";
  std::string adUnitId;
  bool onCloseDestroyAd = false;
  AdType adType = AdType::AppOpen;
  AdMediation adMediation = AdMediation::ADMOB;
  std::shared_ptr<AdNetwork::InterstitialAd> ad;

  AdEvent status() const { return _status; }
  void SetStatus(AdEvent value);
  bool isCanShowAd() const { return ad && ad->CanShowAd(); }

  Routine LoadAd(AdResult result, std::string adUnitId, std::string placementName, std::string itemName,
                 float timeOut, bool onCloseDestroyAd);
  Routine ShowAd(AdResult result, std::string placementName, std::string itemName, float delayShow,
                 bool autoReload);
  void DestroyAd();

  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdmobInterstitial"; }

 private:
  void Pause(bool pause);
  AdEvent _status = AdEvent::None;
  std::uint64_t loadSeq_ = 0;
  std::uint64_t showSeq_ = 0;
  bool pausedByMe_ = false;
};
