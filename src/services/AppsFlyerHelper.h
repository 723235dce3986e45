#pragma once
// Starts attribution and, once the conversion data (or its failure) has arrived, the ad-revenue
// reporting that the ads manager feeds with every paid impression. Lives on the object of the
// tracking-permission step, which calls StartSDK.
//
// The developer key and the iOS app id come from the ads settings record ("AppsFlyerDevKey",
// "AppleAppId"), else from the services settings; the key is never logged.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/sim/Attribution.h"

class AppsFlyerHelper : public Component, public IConversionDataReceiver {
 public:
  bool isDebug = false;
  bool getConversionData = true;
  bool isAppsFlyerAdRevenueStarted = false;

  // The attribution service's developer key and iOS app id: the ads settings record's, else the
  // services settings'.
  static std::string devKey();
  static std::string appID();

  void StartSDK();
  Routine RequestAuthorization();

  void onConversionDataSuccess(const std::string& data) override;
  void onConversionDataFail(const std::string& error) override;
  void onAppOpenAttribution(const std::string& data) override;
  void onAppOpenAttributionFailure(const std::string& error) override;

  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AppsFlyerHelper"; }

 private:
  // At most once per run, on the first conversion answer of either kind.
  void StartAdRevenue();
};
