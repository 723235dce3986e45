#pragma once
// A stand-alone 300x250 banner that starts the AdMob network itself. One lives for the whole
// run (the first becomes `Intances`).
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/sim/AdNetwork.h"

class AdmodBannerView : public Component {
 public:
  static inline AdmodBannerView* Intances = nullptr;
  std::shared_ptr<AdNetwork::BannerView> banner;
  bool useAdmobBanner = false;
  std::string banner_android = "ca-app-pub-3940256099942544/6300978111";
  std::string banner_ios = "ca-app-pub-3940256099942544/2934735716";

  void RequestAdmobBanner();
  void ShowAdmodBanner();
  void HideAdmodBanner();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdmodBannerView"; }
};
