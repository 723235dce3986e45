/*
 * Simulates a consent service: it tracks whether consent is needed, shows a form or answers by a
 * configured policy, and keeps the outcome in a file. An update decides between NotRequired and
 * Required, and a form then moves the status to Obtained. Answers to callers travel through
 * Deliver, which applies the state change just before the callback and drops work from an earlier
 * session. The shared state is guarded by a mutex, while the dialog belongs to the main thread
 * alone. Settings load on first use, and each configuration starts a new session.
 */
#include "platform/sim/ConsentService.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/sim/ServicesSettings.h"
#include "platform/ui/UiBuilder.h"

using nlohmann::json;

// SaveStatus writes these names and LoadStatus compares against them, so changing one makes files
// kept under the old name read as Unknown.
const char* ToString(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "Unknown";
}

const char* ToString(PrivacyOptionsRequirementStatus status) {
  switch (status) {
    case PrivacyOptionsRequirementStatus::Unknown: return "Unknown";
    case PrivacyOptionsRequirementStatus::NotRequired: return "NotRequired";
    case PrivacyOptionsRequirementStatus::Required: return "Required";
  }
  return "Unknown";
}

const char* ToString(DebugGeography geography) {
  switch (geography) {
    case DebugGeography::Disabled: return "Disabled";
    case DebugGeography::EEA: return "EEA";
    case DebugGeography::NotEEA: return "NotEEA";
  }
  return "Disabled";
}

namespace {

const char* kTag = "[Consent] ";
const char* kStatusFile = "consent.json";

// Error codes of the real service's form errors.
constexpr int kInternalError = 1;
constexpr int kNetworkError = 2;
constexpr int kUnavailable = 3;

// The mutex guards the plain fields. The session number is atomic so that scheduled work can
// compare it without taking the lock.
struct State {
  std::mutex mutex;
  bool configured = false;
  ConsentSettings settings;
  std::string dataDir;
  ConsentStatus status = ConsentStatus::Unknown;
  bool consentRegion = false;  // of the last successful update
  bool updated = false;        // an update has succeeded since the status was last reset
  bool personalised = true;    // the answer of the form: consent (true) or not
  ConsentService::Stats stats;
  std::atomic<std::uint64_t> session{1};
};

State& S() {
  static State state;
  return state;
}

// Main thread only: the dialog on screen and its answer.
struct Dialog {
  Ref<GameObject> root;
  std::function<void(bool)> answer;
};
Dialog& TheDialog() {
  static Dialog dialog;
  return dialog;
}

// An empty folder gives an empty path, which LoadStatus and SaveStatus take as "nothing is kept".
std::string StatusFilePath(const std::string& dataDir) {
  if (dataDir.empty()) return "";
  return (std::filesystem::path(dataDir) / kStatusFile).string();
}

// Caller holds the lock.
void LoadStatus(State& s) {
  s.status = ConsentStatus::Unknown;
  s.updated = false;
  s.personalised = true;
  std::string path = StatusFilePath(s.dataDir);
  if (path.empty() || !s.settings.persist) return;
  std::ifstream in(path);
  if (!in) return;
  try {
    json j = json::parse(in);
    std::string name = j.value("status", "Unknown");
    // Unknown is not in the list because it is already the starting value, which an unrecognised
    // name also leaves in place.
    for (ConsentStatus c : {ConsentStatus::NotRequired, ConsentStatus::Required, ConsentStatus::Obtained})
      if (name == ToString(c)) s.status = c;
    s.consentRegion = j.value("consentRegion", false);
    s.personalised = j.value("personalisedAds", true);
  } catch (const json::exception& e) {
    Log::Warning(std::string(kTag) + "The kept consent status in " + path + " is unreadable and is ignored: " + e.what());
    // The status may have been set before a later field threw. With "Obtained" and a text as
    // consentRegion, the exception comes after the status, and without this line the bad file
    // would count as consent.
    s.status = ConsentStatus::Unknown;
  }
}

// Caller holds the lock.
void SaveStatus(const State& s) {
  std::string path = StatusFilePath(s.dataDir);
  if (path.empty() || !s.settings.persist) return;
  std::error_code ec;
  // Unknown is represented by having no file, which LoadStatus reads back as Unknown.
  if (s.status == ConsentStatus::Unknown) {
    std::filesystem::remove(path, ec);
    return;
  }
  // Written beside the target and then renamed over it, so a write that breaks off midway leaves
  // the earlier file in place. The inner block closes the stream, and so flushes it, before the
  // rename.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) {
      Log::Warning(std::string(kTag) + "Cannot write " + tmp);
      return;
    }
    out << json{{"status", ToString(s.status)}, {"consentRegion", s.consentRegion},
                {"personalisedAds", s.personalised}}.dump();
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) Log::Warning(std::string(kTag) + "Cannot replace " + path + ": " + ec.message());
}

// The lock is released before configuring, because ConfigureFromServices takes the same mutex. For
// the same reason, callers must run this before they lock.
void EnsureConfigured() {
  bool configured;
  {
    std::lock_guard lock(S().mutex);
    configured = S().configured;
  }
  if (!configured) ConsentService::ConfigureFromServices();
}

ConsentSettings CurrentSettings() {
  EnsureConfigured();
  std::lock_guard lock(S().mutex);
  return S().settings;
}

// Hands `done` its answer on the configured thread, `seconds` from now; answers of an earlier
// session are dropped.
void Deliver(double seconds, ConsentCallback done, std::optional<FormError> error,
             std::function<void()> beforeAnswer = {}) {
  // Callers must already have configured the service. Otherwise CurrentSettings below would do so,
  // raise the session number and make this very answer stale.
  std::uint64_t session = S().session.load();
  auto work = [session, done = std::move(done), error = std::move(error), beforeAnswer = std::move(beforeAnswer)] {
    if (S().session.load() != session) return;
    // Runs before the callback so that a caller asking for the status inside it sees the new one.
    if (beforeAnswer) beforeAnswer();
    if (done) done(error);
  };
  // Only the exact word "main" selects the main thread; other values go to a worker.
  if (CurrentSettings().callbackThread == "main")
    Services::After(seconds, std::move(work));
  else
    Services::OnWorkerAfter(seconds, std::move(work));
}

// A debug geography in the request overrides the configured region: NotEEA gives false even when
// the settings say "EEA".
bool ConsentRegion(const ConsentRequestParameters& request, const ConsentSettings& settings) {
  switch (request.consentDebugSettings.debugGeography) {
    case DebugGeography::EEA: return true;
    case DebugGeography::NotEEA: return false;
    case DebugGeography::Disabled: break;
  }
  return settings.region == "EEA";
}

// "dialog" and "policy" force the choice. With other values the dialog is used unless the
// application runs headless.
bool UseDialog(const ConsentSettings& settings) {
  if (settings.form == "dialog") return true;
  if (settings.form == "policy") return false;
  return !Application::isHeadless();
}

// Discards the pending answer without calling it, so the caller waiting on that form is not called
// back.
void CloseDialog() {
  Dialog& d = TheDialog();
  if (GameObject* go = d.root.get()) GameObject::Destroy(go);
  d.root.reset();
  d.answer = nullptr;
}

// Main thread: a full-screen dialog above every other canvas.
void OpenDialog(const std::string& title, const std::string& body, const std::string& yes, const std::string& no,
                std::function<void(bool)> answer) {
  // There is one dialog at a time; opening another drops the earlier one unanswered.
  CloseDialog();
  Canvas* canvas = UiBuilder::MakeCanvas("ConsentForm", 30000);
  GameObject::DontDestroyOnLoad(canvas->gameObject());
  UiBuilder::MakePanel(canvas, "Shade", UiFill(), UiColor(0x000000B0));
  Image* panel = UiBuilder::MakePanel(canvas, "Panel", {UiAnchor::Center, {0, 0}, {1100, 640}},
                                      UiColor(0xF4F6FAFF), 24);
  UiBuilder::MakeLabel(panel, "Title", title, {UiAnchor::Top, {0, -50}, {1000, 80}}, 48, TextAnchor::MiddleCenter,
                       UiColor(0x1C2433FF));
  Text* text = UiBuilder::MakeLabel(panel, "Body", body, {UiAnchor::Center, {0, 30}, {980, 300}}, 30,
                                    TextAnchor::MiddleCenter, UiColor(0x333A44FF));
  text->wrap = true;
  Button* accept = UiBuilder::MakeButton(panel, "ButtonConsent", yes, {UiAnchor::Bottom, {-240, 70}, {420, 100}});
  Dialog& d = TheDialog();
  d.root = canvas->gameObject();
  // Kept in the shared Dialog and not in the buttons, so a click and a direct call to AnswerDialog
  // take the same path.
  d.answer = std::move(answer);
  accept->onClick.Add([] { ConsentService::AnswerDialog(true); });
  // An empty refusal text means a dialog with one button, and the accept button is then moved from
  // x = -240 to the middle.
  if (!no.empty()) {
    Button* refuse = UiBuilder::MakeButton(panel, "ButtonDoNotConsent", no, {UiAnchor::Bottom, {240, 70}, {420, 100}},
                                           UiColor(0x8A94A6FF));
    refuse->onClick.Add([] { ConsentService::AnswerDialog(false); });
  } else {
    UiBuilder::Place(accept, {UiAnchor::Bottom, {0, 70}, {420, 100}});
  }
}

// The user's answer: either one is a choice made (Obtained); declining keeps ads, but not
// personalised ones. Without an answer (privacy options closed) the earlier choice stands.
void MarkObtained(std::optional<bool> consent) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.status = ConsentStatus::Obtained;
  if (consent) s.personalised = *consent;
  SaveStatus(s);
}

}  // namespace

// ---- consent information -----------------------------------------------------------------------

void ConsentInformation::Update(const ConsentRequestParameters& request, ConsentCallback done) {
  // The region and any error are fixed at the time of the call, and only the state change waits
  // for the answer. An unreachable network is reported ahead of a configured error.
  ConsentSettings settings = CurrentSettings();
  bool region = ConsentRegion(request, settings);
  {
    std::lock_guard lock(S().mutex);
    ++S().stats.updates;
  }
  std::optional<FormError> error;
  if (Application::internetReachability() == NetworkReachability::NotReachable)
    error = FormError{kNetworkError, "Error making request: the network is unreachable"};
  else if (!settings.updateError.empty())
    error = FormError{kInternalError, settings.updateError};
  // The status changes when the answer arrives, as with the real service.
  Deliver(settings.updateSeconds, std::move(done), error, [region, failed = error.has_value()] {
    // A failed update leaves the earlier status alone, so consent kept from a previous run still
    // allows ads.
    if (failed) return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.updated = true;
    s.consentRegion = region;
    // Inside the region a choice already made survives. Outside it is replaced: Obtained becomes
    // NotRequired after an update for NotEEA, and a later one for EEA gives Required, so the form
    // is due again.
    if (!region)
      s.status = ConsentStatus::NotRequired;
    else if (s.status != ConsentStatus::Obtained)
      s.status = ConsentStatus::Required;
    SaveStatus(s);
  });
}

ConsentStatus ConsentInformation::GetConsentStatus() {
  EnsureConfigured();
  std::lock_guard lock(S().mutex);
  return S().status;
}

// Unknown and Required both refuse. A status loaded from the file can allow ads before any update
// of this session.
bool ConsentInformation::CanRequestAds() {
  ConsentStatus status = GetConsentStatus();
  return status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained;
}

PrivacyOptionsRequirementStatus ConsentInformation::GetPrivacyOptionsRequirementStatus() {
  EnsureConfigured();
  std::lock_guard lock(S().mutex);
  const State& s = S();
  // Either a successful update or a kept status is enough to answer from consentRegion.
  if (!s.updated && s.status == ConsentStatus::Unknown) return PrivacyOptionsRequirementStatus::Unknown;
  return s.consentRegion ? PrivacyOptionsRequirementStatus::Required : PrivacyOptionsRequirementStatus::NotRequired;
}

// Does not raise the session number, so an update already under way can still set the status
// afterwards. ResetSession drops such updates.
void ConsentInformation::Reset() {
  EnsureConfigured();
  State& s = S();
  std::lock_guard lock(s.mutex);
  ++s.stats.resets;
  s.status = ConsentStatus::Unknown;
  s.updated = false;
  s.consentRegion = false;
  s.personalised = true;
  SaveStatus(s);
}

bool ConsentInformation::PersonalisedAdsAllowed() {
  EnsureConfigured();
  std::lock_guard lock(S().mutex);
  const State& s = S();
  // False only after an explicit refusal. It is also true before any choice, so CanRequestAds has
  // to be asked separately.
  return s.status != ConsentStatus::Obtained || s.personalised;
}

// ---- forms -------------------------------------------------------------------------------------

void ConsentForm::LoadAndShowConsentFormIfRequired(ConsentCallback done) {
  ConsentSettings settings = CurrentSettings();
  // Covers Unknown as well: without an update the form is skipped and the caller gets an answer
  // with no error.
  if (ConsentInformation::GetConsentStatus() != ConsentStatus::Required) {
    Deliver(0, std::move(done), std::nullopt);
    return;
  }
  {
    std::lock_guard lock(S().mutex);
    // Counted before the policy is looked at, so forms that end in an error or in no answer are
    // included.
    ++S().stats.formsShown;
  }
  if (UseDialog(settings)) {
    // The dialog is made on the main thread; the answer goes out on the callback thread.
    std::uint64_t session = S().session.load();
    Services::After(0, [session, done = std::move(done)]() mutable {
      // Checked again because a new configuration or a reset may come between the request and the
      // main thread's turn.
      if (S().session.load() != session) return;
      OpenDialog("We value your privacy",
                 "This game and our partners use data from your device to show ads and to measure and improve "
                 "them. You can change your choice at any time in the privacy options.",
                 "Consent", "Do not consent", [done = std::move(done)](bool consent) {
                   // The choice is stored before the answer is scheduled, so the callback finds
                   // the status Obtained.
                   MarkObtained(consent);
                   Deliver(0, done, std::nullopt);
                 });
    });
    return;
  }
  // Simulates a form the user leaves open: `done` is not called at all.
  if (settings.formPolicy == "NoAnswer") return;
  if (settings.formPolicy == "Error") {
    Deliver(settings.formSeconds, std::move(done), FormError{kInternalError, settings.formError});
    return;
  }
  // Any remaining policy word counts as a refusal, which still ends in Obtained but without
  // personalised ads.
  bool consent = settings.formPolicy == "Consent";
  Deliver(settings.formSeconds, std::move(done), std::nullopt, [consent] { MarkObtained(consent); });
}

void ConsentForm::ShowPrivacyOptionsForm(ConsentCallback done) {
  ConsentSettings settings = CurrentSettings();
  // Unlike the consent form, a form that is not required is an error here. An Unknown requirement
  // ends here too.
  if (ConsentInformation::GetPrivacyOptionsRequirementStatus() != PrivacyOptionsRequirementStatus::Required) {
    Deliver(0, std::move(done), FormError{kUnavailable, "Privacy options form is not required"});
    return;
  }
  {
    std::lock_guard lock(S().mutex);
    ++S().stats.privacyFormsShown;
  }
  if (UseDialog(settings)) {
    std::uint64_t session = S().session.load();
    Services::After(0, [session, done = std::move(done)]() mutable {
      if (S().session.load() != session) return;
      OpenDialog("Privacy options", "Your choice about the use of your data for ads is kept on this device.",
                 "Close", "", [done = std::move(done)](bool) {
                   // The button's value is ignored and no choice is passed on, so a refusal made
                   // earlier stays a refusal when this form closes.
                   MarkObtained(std::nullopt);
                   Deliver(0, done, std::nullopt);
                 });
    });
    return;
  }
  if (settings.privacyOptionsPolicy == "Error") {
    Deliver(settings.formSeconds, std::move(done), FormError{kInternalError, settings.privacyOptionsError});
    return;
  }
  Deliver(settings.formSeconds, std::move(done), std::nullopt, [] { MarkObtained(std::nullopt); });
}

// ---- configuration and test access -------------------------------------------------------------

const ConsentSettings& ConsentService::Configure(const std::string& dataDir, const std::string& servicesFile) {
  std::string path = Services::SettingsPath(dataDir, servicesFile);
  ConsentSettings loaded;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
      std::vector<std::string> problems;
      loaded = ConsentSettings::FromServicesJson(json::parse(text.str()), problems);
      Services::ReportProblems(path, problems);
    } catch (const json::exception& e) {
      Log::Error(std::string(kTag) + "The consent section of " + path + " does not parse: " +
                 Services::ParseErrorText(e) + "; using the defaults.");
    }
  }
  State& s = S();
  // From here on, answers scheduled under the previous configuration are stale and will be
  // dropped.
  s.session.fetch_add(1);
  std::lock_guard lock(s.mutex);
  s.configured = true;
  s.settings = loaded;
  s.dataDir = dataDir;
  s.stats = Stats{};
  // Must follow the assignments above, since LoadStatus reads the folder and the persist setting
  // from the state.
  LoadStatus(s);
  return s.settings;
}

// This is the route EnsureConfigured takes on first use, so nothing called from here may call
// EnsureConfigured: the configured flag is set only near the end.
const ConsentSettings& ConsentService::ConfigureFromServices() {
  std::vector<std::string> problems;
  ConsentSettings loaded = ConsentSettings::FromSection(Services::Section("consent"), problems);
  Services::ReportProblems(Services::settingsFile(), problems);
  State& s = S();
  s.session.fetch_add(1);
  std::lock_guard lock(s.mutex);
  s.configured = true;
  s.settings = loaded;
  s.dataDir = Services::dataDir();
  s.stats = Stats{};
  LoadStatus(s);
  return s.settings;
}

// Gives a reference to the shared settings, so later changes show through it; CurrentSettings
// makes a copy instead.
const ConsentSettings& ConsentService::settings() {
  EnsureConfigured();
  return S().settings;
}

void ConsentService::SetSettings(const ConsentSettings& settings) {
  // Without this, the first call that needs the configuration would load it over the settings
  // given here. The session goes on, and answers already scheduled keep their delay and thread.
  EnsureConfigured();
  std::lock_guard lock(S().mutex);
  S().settings = settings;
}

// Goes further than Reset: it also drops answers still due, clears the counters and closes the
// dialog, which ties it to the main thread. The settings and the folder stay.
void ConsentService::ResetSession() {
  EnsureConfigured();
  State& s = S();
  s.session.fetch_add(1);
  {
    std::lock_guard lock(s.mutex);
    s.status = ConsentStatus::Unknown;
    s.updated = false;
    s.consentRegion = false;
    s.personalised = true;
    s.stats = Stats{};
    SaveStatus(s);
  }
  CloseDialog();
}

ConsentService::Stats ConsentService::stats() {
  std::lock_guard lock(S().mutex);
  return S().stats;
}

bool ConsentService::IsDialogShowing() { return TheDialog().root.get() != nullptr; }

bool ConsentService::AnswerDialog(bool consent) {
  Dialog& d = TheDialog();
  if (!d.root.get() || !d.answer) return false;
  // Moved out first because CloseDialog clears it. Closing before the call means a dialog opened
  // by the answer would not be closed again, and a second click finds nothing to answer and gets
  // false.
  auto answer = std::move(d.answer);
  CloseDialog();
  answer(consent);
  return true;
}
