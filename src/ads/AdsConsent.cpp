/*
 * Applies the consent hooks to ad requests: a refusal blocks the call, while declined
 * personalisation only marks it.
 */
#include "ads/AdsConsent.h"

#include "platform/core/Log.h"

Routine AdsConsent::DOGatherConsent(Continuation onCanRequestAd, bool reset) {
  if (gatherConsent) {
    co_await gatherConsent(std::move(onCanRequestAd), reset);
    co_return;
  }
  // Without the gather hook, nothing runs when ads may not be requested or the continuation is
  // empty.
  if (CanRequestAds() && onCanRequestAd) co_await onCanRequestAd();
}

bool AdsConsent::MayRequest(const std::string& tag, const std::string& what) {
  if (CanRequestAds()) return true;
  Log::Error(tag + what + " --> CanRequestAds: FALSE --> NO REQUEST");
  return false;
}

AdNetwork::AdRequest AdsConsent::Request() {
  AdNetwork::AdRequest request;
  if (!PersonalisedAds()) request.Extras["npa"] = "1";
  return request;
}
