#pragma once
// The ad front's seam to the on-screen toast. The toast component sets these hooks when it
// becomes the instance (and clears them when it goes):
//
//   AdsNotice::showNotice = &AdsToast::ShowNotice;    // (message, seconds until it hides)
//   AdsNotice::showLoading = &AdsToast::ShowLoading;  // (message, seconds until it hides)
//   AdsNotice::hideLoading = &AdsToast::HideLoading;
//
// Unset hooks drop the call with the warning "AdsToast NULL", as a missing toast does.
#include <functional>
#include <string>

struct AdsNotice {
  // The toast's default text while an ad is fetched.
  static inline const std::string messageDefault = "We apologize for any inconvenience the advertisement may cause!";

  static inline std::function<void(const std::string& message, float durationAutoHide)> showNotice;
  static inline std::function<void(const std::string& message, float durationAutoHide)> showLoading;
  static inline std::function<void()> hideLoading;

  static void ShowNotice(const std::string& message, float durationAutoHide);
  static void ShowLoading(const std::string& message, float durationAutoHide);
  static void HideLoading();
};
