#include "ads/AdsConsent.h"

Routine AdsConsent::DOGatherConsent(Continuation onCanRequestAd, bool reset) {
  if (gatherConsent) {
    co_await gatherConsent(std::move(onCanRequestAd), reset);
    co_return;
  }
  if (CanRequestAds() && onCanRequestAd) co_await onCanRequestAd();
}
