/*
 * Forwards toast requests to the static hooks, testing each one first because calling an empty
 * std::function throws std::bad_function_call. An unset hook costs only a log line.
 */
#include "ads/AdsNotice.h"

#include "platform/core/Log.h"

void AdsNotice::ShowNotice(const std::string& message, float durationAutoHide) {
  if (!showNotice) {
    Log::Warning("AdsToast NULL");
    return;
  }
  showNotice(message, durationAutoHide);
}

void AdsNotice::ShowLoading(const std::string& message, float durationAutoHide) {
  if (!showLoading) {
    Log::Warning("AdsToast NULL");
    return;
  }
  showLoading(message, durationAutoHide);
}

void AdsNotice::HideLoading() {
  if (!hideLoading) {
    Log::Warning("AdsToast NULL");
    return;
  }
  hideLoading();
}
