#pragma once
// The 300x250 rectangle banner. AdmobHelper owns one for the rectangle placements; the startup
// screen has its own for the open-time rectangle. It does not retry by itself: a failed load
// moves to the next unit of the list, and the next request loads again.
//
//   LoadRequest -> LoadAvaiable (ready) -> ShowRequest/Show -> ShowSuccess (first paid event)
//               -> Close on hide; failures and time-outs end in LoadNotAvaiable / LoadTimeOut
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Base/AdsEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/sim/AdNetwork.h"

class AdmobMrec : public Component {
 public:
  // (the rectangle view or none, status)
  using MrecResult = std::function<void(std::shared_ptr<AdNetwork::BannerView>, AdEvent)>;

  std::string TAG = "ADMOB MREC";
  BannerPos adPosition = BannerPos::TopCenter;
  glm::ivec2 adPositionOffset{0, 0};
  AdType adType = AdType::Mrec;
  std::string adUnitId;
  int adUnitIdIndex = 0;
  std::vector<std::string> mrecAdUnitIdList;
  int reloadMax = 3;
  int reloadCount = 0;
  std::string placementName = "default";
  std::string itemName = "default";
  std::shared_ptr<AdNetwork::BannerView> ad;

  AdEvent status() const { return _status; }
  void SetStatus(AdEvent value);
  bool isCanShowAd() const { return _isReady && ad; }
  void SetIsCanShowAd(bool ready) { _isReady = ready; }

  // Takes the unit list; its first entry becomes the unit when none is set.
  void InitAd(const std::vector<std::string>& list);
  Routine IELoadAd(MrecResult result, std::string unit, std::string placement, std::string item, float timeOut);
  Routine IELoadAd(MrecResult result, BannerPos position, glm::ivec2 offset, std::string unit, std::string placement,
                   std::string item, float timeOut);
  void ShowAd();
  void ShowAd(BannerPos position, glm::ivec2 offset);
  void HideAd();
  void DestroyAd();

  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdmobMrec"; }

 protected:
  AdEvent _status = AdEvent::None;
  bool _isReady = false;

 private:
  std::uint64_t loadSeq_ = 0;
};
