#pragma once
// The ad front's seam to the consent step. The consent component sets these hooks when it is
// created (and clears them when it goes), so the ad front and the AdMob start-up can ask for
// consent without knowing the component:
//
//   AdsConsent::canRequestAds = [] { return UMP::CanRequestAds(); };
//   AdsConsent::statusName = [] { return <consent status name>; };
//   AdsConsent::personalisedAds = [] { return <the user did not decline>; };
//   AdsConsent::gatherConsent = [](auto onCanRequestAd, bool reset) {
//     return UMP::DOGatherConsent(std::move(onCanRequestAd), reset);
//   };
//
// Consent is a privacy boundary: every ad object asks MayRequest before a network call (a start-up
// or a load), so no request leaves while consent forbids it, and builds its request with
// Request(), which marks it non-personalised when the user declined.
//
// With no consent step wired, ads may be requested and gathering runs the continuation at once.
#include <functional>
#include <string>

#include "platform/core/Routine.h"
#include "platform/sim/AdNetwork.h"

struct AdsConsent {
  using Continuation = std::function<Routine()>;

  static inline std::function<bool()> canRequestAds;
  static inline std::function<std::string()> statusName;
  static inline std::function<bool()> personalisedAds;
  static inline std::function<Routine(Continuation onCanRequestAd, bool reset)> gatherConsent;

  static bool CanRequestAds() { return canRequestAds ? canRequestAds() : true; }
  static std::string StatusName() { return statusName ? statusName() : std::string("Unknown"); }
  static bool PersonalisedAds() { return personalisedAds ? personalisedAds() : true; }
  // Whether a network call may be made now; when not, logs the error
  // tag + what + " --> CanRequestAds: FALSE --> NO REQUEST".
  static bool MayRequest(const std::string& tag, const std::string& what);
  // A plain request, marked "npa" = "1" when the user declined personalised ads.
  static AdNetwork::AdRequest Request();
  // Gathers consent, then runs the continuation when ads may be requested.
  static Routine DOGatherConsent(Continuation onCanRequestAd, bool reset);
};
