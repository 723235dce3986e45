#pragma once
// The consent step: gathers the user's consent through the consent service before any ad is
// requested, reports every step to analytics ("ump_" events), and then runs a continuation
// (normally the AdMob start-up) once ads may be requested. Also offers the privacy-options form
// and a consent reset.
//
// One object in the first scene, kept across loads; it wires the ad front's consent hooks
// (AdsConsent) while it lives.
//
// Threads: the service answers on a worker thread. Its callbacks only change the static flags
// and hand work (events, the continuation) to the main-thread dispatch queue; the gathering
// routine polls the flags once per frame. The continuation runs exactly once per gathering:
// either from the queue (consent already allowed ads) or at the routine's end.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/sim/ConsentService.h"

class Button;

class UMP : public Component {
 public:
  using Continuation = std::function<Routine()>;

  static inline const std::string TAG = "UMP ";
  static inline std::atomic<bool> HasError{false};
  static inline std::atomic<bool> isChecking{false};

  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceIds;
  Button* buttonReset = nullptr;

  static UMP* instance() { return instance_; }

  // The service's answer whether ads may be requested now.
  static bool CanRequestAds();
  // An update or form error happened, yet the status lets ads be requested.
  static bool ErrorAndStatusIsOk();
  static ConsentStatus Status();
  static std::string StatusName();

  // Gathers consent; runs `onCanRequestAd` (and waits for it) when ads may be requested. With
  // `reset` the kept consent is forgotten first, so the user is asked again.
  static Routine DOGatherConsent(Continuation onCanRequestAd, bool reset);
  // `onComplete(error message)` or `onComplete(nothing)`, on the main thread.
  static void ShowPrivacyOptionsForm(Button* privacyButton, std::function<void(std::optional<std::string>)> onComplete);
  static void ResetConsentInformation();

  // The continuation waiting for consent (tests).
  static bool HasContinuation();

  void Awake() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "UMP"; }

  // A fresh process state. Runs on every engine reset.
  static void ResetStatics();

 private:
  static void OnConsentInfoUpdated(std::optional<FormError> error);
  static void OnConsentFormDismissed(std::optional<FormError> error);
  static Continuation TakeContinuation();
  // Runs `work` on the main thread: through the dispatch queue when there is one.
  static void OnMain(std::function<void()> work);

  static inline UMP* instance_ = nullptr;
  static inline std::mutex continuationMutex_;
  static inline Continuation OnCanRequestAd;
};
