#pragma once
// The ad front's seam to the consent step. The consent component sets these hooks when it is
// created (and clears them when it goes), so the ad front and the AdMob start-up can ask for
// consent without knowing the component:
//
//   AdsConsent::canRequestAds = [] { return UMP::CanRequestAds(); };
//   AdsConsent::statusName = [] { return <consent status name>; };
//   AdsConsent::gatherConsent = [](auto onCanRequestAd, bool reset) {
//     return UMP::DOGatherConsent(std::move(onCanRequestAd), reset);
//   };
//
// With no consent step wired, ads may be requested and gathering runs the continuation at once.
#include <functional>
#include <string>

#include "platform/core/Routine.h"

struct AdsConsent {
  using Continuation = std::function<Routine()>;

  static inline std::function<bool()> canRequestAds;
  static inline std::function<std::string()> statusName;
  static inline std::function<Routine(Continuation onCanRequestAd, bool reset)> gatherConsent;

  static bool CanRequestAds() { return canRequestAds ? canRequestAds() : true; }
  static std::string StatusName() { return statusName ? statusName() : std::string("Unknown"); }
  // Gathers consent, then runs the continuation when ads may be requested.
  static Routine DOGatherConsent(Continuation onCanRequestAd, bool reset);
};
