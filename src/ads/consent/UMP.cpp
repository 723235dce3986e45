/*
 * Gathers the user's consent and then starts the work that was waiting to request ads.
 * DOGatherConsent stores that continuation, starts the update and polls each frame, while
 * OnConsentInfoUpdated and, when a form is needed, OnConsentFormDismissed clear isChecking to let
 * it go on. Both the routine and the update callback may start the continuation, so they claim it
 * through TakeContinuation under continuationMutex_. Logging and events from the callbacks go
 * through OnMain. Awake connects AdsConsent to these methods and OnDestroy disconnects it.
 */
#include "ads/consent/UMP.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Base/MainThreadDispatcher.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "ads/AdsNotice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "services/FirebaseManager.h"

namespace {

std::string Upper(std::string text) {
  // The character is taken as unsigned char because std::toupper is undefined for negative values
  // other than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string StatusUpper() { return Upper(UMP::StatusName()); }

// {"internet", "status"}, with an error text first when there is one.
AnalyticsParams Params(const std::optional<std::string>& errorDescription) {
  AnalyticsParams params;
  if (errorDescription) params.emplace_back("errordescription", *errorDescription);
  params.emplace_back("internet", AdsManager::InternetStatus());
  params.emplace_back("status", UMP::StatusName());
  return params;
}

}  // namespace

// ---- state -------------------------------------------------------------------------------------

bool UMP::CanRequestAds() { return ConsentInformation::CanRequestAds(); }

ConsentStatus UMP::Status() { return ConsentInformation::GetConsentStatus(); }

std::string UMP::StatusName() { return ToString(Status()); }

bool UMP::ErrorAndStatusIsOk() {
  ConsentStatus status = Status();
  return HasError.load() && (status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained);
}

bool UMP::HasContinuation() {
  std::lock_guard lock(continuationMutex_);
  return static_cast<bool>(OnCanRequestAd);
}

// Empties the slot under the lock, so of two competing callers one gets the continuation and the
// other gets an empty function. The explicit null is needed because a moved-from std::function is
// left in an unspecified state.
UMP::Continuation UMP::TakeContinuation() {
  std::lock_guard lock(continuationMutex_);
  Continuation taken = std::move(OnCanRequestAd);
  OnCanRequestAd = nullptr;
  return taken;
}

// Runs the work through the dispatcher when there is one, otherwise at once on the calling thread.
// The work is passed to Enqueue without being moved, so it is still whole for the direct call if
// the post throws MissingError.
void UMP::OnMain(std::function<void()> work) {
  if (MainThreadDispatcher::IsExist()) {
    try {
      MainThreadDispatcher::Enqueue(work);
      return;
    } catch (const MainThreadDispatcher::MissingError&) {
      // The dispatcher went between the check and the post: do it here.
    }
  }
  work();
}

// ---- gathering ---------------------------------------------------------------------------------

Routine UMP::DOGatherConsent(Continuation onCanRequestAd, bool reset) {
  UMP* self = instance_;
  if (!self) throw std::runtime_error(TAG + "AdmobConsentController NULL");
  // A call made during a running check is dropped together with its continuation, which is neither
  // stored nor run. The first caller's continuation stays in place.
  if (isChecking.load()) {
    Log::Error(TAG + StatusUpper() + " CHECKING");
    co_return;
  }
  {
    std::lock_guard lock(continuationMutex_);
    OnCanRequestAd = std::move(onCanRequestAd);
  }
  // The continuation and this flag must both be set before Update. A callback that answered at
  // once would otherwise find no continuation, and its clearing of the flag would be overwritten
  // here.
  isChecking.store(true);

  if (reset) {
    ResetConsentInformation();
    FirebaseManager::LogEvent("ump_check_again");
  } else {
    FirebaseManager::LogEvent("ump_check");
  }

  ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings.debugGeography = self->debugGeography;
  request.consentDebugSettings.testDeviceHashedIds = self->testDeviceIds;
  Log::Info(TAG + StatusUpper() + " --> UPDATE");
  ConsentInformation::Update(request, &UMP::OnConsentInfoUpdated);
  Log::Info(TAG + StatusUpper() + " --> WAIT!");

  // Either condition ends the wait. A status that becomes NotRequired ends it even before the
  // callback has cleared the flag. After a failed update the status may stay Unknown, and then
  // only the cleared flag ends the loop. While a form is open both hold, so the routine keeps
  // waiting.
  while (isChecking.load()) {
    ConsentStatus status = Status();
    if (status != ConsentStatus::Required && status != ConsentStatus::Unknown) break;
    co_await NextFrame();
  }

  std::string status = StatusName();
  bool canRequest = CanRequestAds();
  FirebaseManager::LogEvent("ump_status_" + status);
  FirebaseManager::LogEvent(std::string("ump_can_request_") + (canRequest ? "True" : "False"), Params(std::nullopt));
  Log::Info(TAG + Upper(status));

  // This also runs after an update error, since consent from an earlier session may still allow
  // ads. Without permission the continuation stays stored until the next gather replaces it.
  // Holding it in a local keeps its captures alive while its routine is awaited.
  if (canRequest) {
    if (Continuation next = TakeContinuation()) co_await next();
  }
}

void UMP::OnConsentInfoUpdated(std::optional<FormError> error) {
  std::string status = StatusName();
  if (error) {
    std::string message = error->Message;
    HasError.store(true);
    // The status text is captured by value, so the log names the status at the time of the answer,
    // not at the time the queue gets to it.
    OnMain([status, message] {
      Log::Error(TAG + Upper(status) + " --> " + message);
      FirebaseManager::LogEvent("ump_update_error_" + status, Params(message));
    });
    isChecking.store(false);
    return;
  }
  if (CanRequestAds()) {
    OnMain([status] {
      Log::Info(TAG + "Update " + Upper(status) + " -- Consent has already been gathered or not required");
      FirebaseManager::LogEvent("ump_update_success_" + status);
    });
    isChecking.store(false);
    // Started from the queue; without one the gathering routine runs it at its end.
    if (MainThreadDispatcher::IsExist()) {
      if (Continuation next = TakeContinuation()) {
        try {
          MainThreadDispatcher::EnqueueRoutine(next);
        } catch (const MainThreadDispatcher::MissingError&) {
          // The continuation goes back so that the gathering routine can still find it. The slot
          // is tested first because the flag is already clear, and a new gather may have stored
          // its own.
          std::lock_guard lock(continuationMutex_);
          if (!OnCanRequestAd) OnCanRequestAd = std::move(next);
        }
      }
    }
    return;
  }
  OnMain([status] {
    Log::Info(TAG + Upper(status) + " --> LOAD AND SHOW ConsentForm If Required");
    FirebaseManager::LogEvent("ump_loadshow");
  });
  // isChecking stays true on this path: the gathering routine waits until OnConsentFormDismissed
  // clears it or the status changes.
  ConsentForm::LoadAndShowConsentFormIfRequired(&UMP::OnConsentFormDismissed);
}

void UMP::OnConsentFormDismissed(std::optional<FormError> error) {
  std::string status = StatusName();
  if (error) {
    HasError.store(true);
    std::string message = error->Message;
    OnMain([status, message] {
      Log::Error(TAG + Upper(status) + " --> " + message);
      FirebaseManager::LogEvent("ump_loadshow_error", Params(message));
    });
  } else {
    OnMain([status] {
      Log::Info(TAG + Upper(status) + " --> LOAD AND SHOW SUCCESS");
      FirebaseManager::LogEvent("ump_loadshow_success");
    });
  }
  // Cleared after success and error alike, or the gathering routine could wait forever on a status
  // of Required. The continuation is not started here; the routine does that when it wakes.
  isChecking.store(false);
}

// ---- privacy options and reset -----------------------------------------------------------------

void UMP::ShowPrivacyOptionsForm(Button* privacyButton, std::function<void(std::optional<std::string>)> onComplete) {
  Log::Info(TAG + "Showing privacy options form...");
  FirebaseManager::LogEvent("ump_option_show");
  // The form can stay open for long, so the button is held through a Ref and looked up again when
  // the answer comes, in case it has gone by then.
  Ref<Button> button = privacyButton;
  ConsentForm::ShowPrivacyOptionsForm([button, onComplete = std::move(onComplete)](std::optional<FormError> error) {
    // The answer touches a widget and the caller: both belong to the main thread.
    OnMain([button, onComplete, error] {
      if (error) {
        Log::Error(TAG + "Showing privacy options form - ERROR " + error->Message);
        if (onComplete) onComplete(error->Message);
        FirebaseManager::LogEvent("ump_option_show_error", {{"error", error->Message}});
        return;
      }
      // The button stays usable only while privacy options are still required. After an error it
      // is left as it was.
      if (Button* b = button.get())
        b->interactable =
            ConsentInformation::GetPrivacyOptionsRequirementStatus() == PrivacyOptionsRequirementStatus::Required;
      Log::Info(TAG + "Showing privacy options form - SUCCESS");
      if (onComplete) onComplete(std::nullopt);
      FirebaseManager::LogEvent("ump_option_show_success");
    });
  });
}

void UMP::ResetConsentInformation() {
  AdsNotice::ShowNotice(std::string("Ooop...! ") + "\"" + "We" + "\"" +
                            " want asks for your consent to improve the best experience!",
                        3);
  FirebaseManager::LogEvent("ump_reset");
  ConsentInformation::Reset();
}

// ---- lifecycle ---------------------------------------------------------------------------------

void UMP::Awake() {
  // The static initialiser runs once per process, so the reset hook is added a single time however
  // many instances wake.
  static const bool resetHooked = (Engine::onReset.Add(&UMP::ResetStatics), true);
  (void)resetHooked;
  // A duplicate leaves before it touches the AdsConsent hooks, so the first instance goes on
  // serving them.
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  instance_ = this;
  GameObject::DontDestroyOnLoad(gameObject());
  if (buttonReset) buttonReset->onClick.Add([] { ResetConsentInformation(); });
  AdsConsent::canRequestAds = [] { return UMP::CanRequestAds(); };
  AdsConsent::statusName = [] { return UMP::StatusName(); };
  AdsConsent::personalisedAds = [] { return ConsentInformation::PersonalisedAdsAllowed(); };
  AdsConsent::gatherConsent = [](AdsConsent::Continuation next, bool reset) {
    return UMP::DOGatherConsent(std::move(next), reset);
  };
}

void UMP::OnDestroy() {
  // A destroyed duplicate stops here; otherwise it would cut the hooks that the live instance
  // still serves.
  if (instance_ != this) return;
  instance_ = nullptr;
  AdsConsent::canRequestAds = nullptr;
  AdsConsent::statusName = nullptr;
  AdsConsent::personalisedAds = nullptr;
  AdsConsent::gatherConsent = nullptr;
}

void UMP::ResetStatics() {
  HasError.store(false);
  isChecking.store(false);
  instance_ = nullptr;
  // The lock is needed here too, because an update callback may be taking the continuation at the
  // same moment.
  std::lock_guard lock(continuationMutex_);
  OnCanRequestAd = nullptr;
}
