#pragma once
// The simulated user-consent service: the calls the game's consent step makes, with the real
// service's shape where the game depends on it.
//
//   ConsentInformation::Update(request, done)          done(nothing) or done(error), later
//   ConsentInformation::GetConsentStatus()             Unknown, NotRequired, Required, Obtained
//   ConsentInformation::CanRequestAds()                NotRequired or Obtained
//   ConsentInformation::Reset()                        forget the status; the next update asks again
//   ConsentForm::LoadAndShowConsentFormIfRequired(done)
//   ConsentForm::ShowPrivacyOptionsForm(done)
//
// The region (ConsentSettings::region, or the request's debug geography) decides whether
// consent is required. An update in a consent region gives Required until the form has been
// answered, then Obtained; elsewhere NotRequired. The status is kept in "consent.json" in the
// data folder, so it lasts between runs, with the answer of the form.
//
// The consent form is a dialog drawn with the interface layer on the desktop ("Consent" /
// "Do not consent"; either answer is a choice and gives Obtained, as with the real form, and a
// refusal is kept: PersonalisedAdsAllowed() turns false, as the real form's consent record does);
// headless, the settings' policy answers it. Callbacks arrive on a worker thread unless the
// settings ask for the main thread: they may only touch atomics, log, or post to the
// main-thread queue. Answers are due on the frame clock (see ServicesSettings.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/ConsentSettings.h"

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

const char* ToString(ConsentStatus status);
const char* ToString(PrivacyOptionsRequirementStatus status);
const char* ToString(DebugGeography geography);

struct FormError {
  int ErrorCode = 0;
  std::string Message;
};

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings consentDebugSettings;
};

using ConsentCallback = std::function<void(std::optional<FormError>)>;

class ConsentInformation {
 public:
  static void Update(const ConsentRequestParameters& request, ConsentCallback done);
  static ConsentStatus GetConsentStatus();
  static bool CanRequestAds();
  static PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
  // False once the user has declined in the form (ads may still be requested, marked
  // non-personalised); true otherwise.
  static bool PersonalisedAdsAllowed();
  static void Reset();
};

class ConsentForm {
 public:
  // Shows the consent form when the status is Required; answers at once (later, on the
  // callback thread) otherwise.
  static void LoadAndShowConsentFormIfRequired(ConsentCallback done);
  static void ShowPrivacyOptionsForm(ConsentCallback done);
};

namespace ConsentService {

// Reads the "consent" section: `servicesFile` when given, else `<dataDir>/services.json` when it
// exists, else the defaults. Loads the status kept in `dataDir`. A malformed section is
// reported and gives the defaults.
const ConsentSettings& Configure(const std::string& dataDir, const std::string& servicesFile);
// The same from the services session in force: its "consent" section and its data folder.
const ConsentSettings& ConfigureFromServices();
const ConsentSettings& settings();
void SetSettings(const ConsentSettings& settings);
// Forgets the status in memory and on disk (tests), and any form on screen.
void ResetSession();

// What the service has seen, for tests and logs.
struct Stats {
  int updates = 0;
  int formsShown = 0;
  int privacyFormsShown = 0;
  int resets = 0;
};
Stats stats();
// Whether a consent or privacy-options dialog is on screen (desktop form).
bool IsDialogShowing();
// Answers the dialog on screen as the user's press would; false without one.
bool AnswerDialog(bool consent);

}  // namespace ConsentService
