/*
 * Puts analytics, remote configuration and crash reports behind static calls that other code can
 * make at any time. DoCheckStatus comes first: it waits for the dependency check, turns analytics
 * on and installs the remote defaults, which DoFetchRemoteData needs before it can ask for new
 * values. LogEvent normalises names and text values before sending, while the framework events
 * further down go out as given. The overall status lives in the instance and may be written from a
 * worker thread; the analytics, remote and message states are static and are reset when the
 * instance goes.
 */
#include "services/FirebaseManager.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "Base/DebugMode.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8.h"
#include "platform/sim/Analytics.h"
#include "platform/sim/Attribution.h"
#include "platform/sim/CrashReports.h"
#include "platform/sim/RemoteConfig.h"

// These names also become part of analytics events: DoFetchRemoteData_TimeOut is sent as
// dofetchremotedata_timeout. Changing a spelling here, even that of UnkownError, would start a new
// event name.
const char* ToString(FirebaseStatus status) {
  switch (status) {
    case FirebaseStatus::UnAvailable: return "UnAvailable";
    case FirebaseStatus::Checking: return "Checking";
    case FirebaseStatus::Available: return "Available";
    case FirebaseStatus::Initialing: return "Initialing";
    case FirebaseStatus::Initialized: return "Initialized";
    case FirebaseStatus::Getting: return "Getting";
    case FirebaseStatus::Completed: return "Completed";
    case FirebaseStatus::Faulted: return "Faulted";
    case FirebaseStatus::Canceled: return "Canceled";
    case FirebaseStatus::TimeOut: return "TimeOut";
    case FirebaseStatus::NoInternet: return "NoInternet";
    case FirebaseStatus::UnkownError: return "UnkownError";
    case FirebaseStatus::Success: return "Success";
    case FirebaseStatus::Fetching: return "Fetching";
    case FirebaseStatus::Pending: return "Pending";
  }
  return "UnAvailable";
}

namespace {

// ---- debug mode and the client's quiet logging -----------------------------------------------

bool DebugModeIsOn() { return DebugMode::IsOn(); }

// The client's information and warning lines show only in debug mode; errors always do.
void Info(const std::string& text) {
  if (DebugModeIsOn()) Log::Info(text);
}
void Warn(const std::string& text) {
  if (DebugModeIsOn()) Log::Warning(text);
}

std::string Name(FirebaseStatus s) { return ToString(s); }

// C++ exceptions carry no stack trace; name the operation that caught it instead.
std::string Trace(const char* where) { return std::string("  at FirebaseManager::") + where; }

// Without a precision, to_chars writes the shortest text that reads back as the same value, so
// 0.1f gives 0.1 where to_string gives 0.100000. to_string is only the fallback for a value that
// does not fit the buffer.
template <typename T>
std::string Shortest(T v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

std::string OneDecimal(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// ---- normalisation ------------------------------------------------------------------------------

// Texts are UTF-8. Bytes that do not decode are carried through unchanged, as code points
// 0xDC80..0xDCFF (which valid UTF-8 cannot hold).
std::u32string Decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0
    // gives 4. Length 0 marks a byte that cannot start a character, such as a stray continuation
    // byte from 0x80 to 0xBF.
    std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the string is invalid, and the test also keeps the loop
    // below from reading past the end.
    bool valid = length > 0 && i + length <= s.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      valid = (c & 0xC0) == 0x80;
      // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 0xE9, which is é.
      cp = (cp << 6) | (c & 0x3F);
    }
    if (valid && length > 1) {
      static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
      // Refuses overlong forms, surrogates and values past the Unicode limit. For example, 0xC0
      // 0xAF decodes to 0x2F, which is below the 0x80 that two bytes must reach. Refusing
      // surrogates also keeps 0xDC80 to 0xDCFF free for the bytes that did not decode.
      valid = cp >= smallest[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!valid) {
      // Only bytes from 0x80 up can fail, so the sum stays within 0xDC80 to 0xDCFF; 0xFF becomes
      // 0xDCFF. Just one byte is consumed, and decoding picks up again at the very next one.
      out += static_cast<char32_t>(0xDC00 + b);
      ++i;
      continue;
    }
    out += cp;
    i += length;
  }
  return out;
}

// Reverses Decode: text that passes through both without a change in between comes out byte for
// byte the same, broken sequences included.
std::string Encode(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp >= 0xDC80 && cp <= 0xDCFF)
      out += static_cast<char>(cp - 0xDC00);  // a byte that was not UTF-8 goes back as it came
    else
      AppendUtf8(out, cp);
  }
  return out;
}

// Lower case for the scripts that player-facing names use: Latin (with the Turkish capital
// dotted I becoming a plain i), Greek and Cyrillic. Other characters stay as they are.
char32_t ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  // Latin-1 capitals lie 32 below their small letters, as 0xC9 does below 0xE9. The multiplication
  // sign 0xD7 sits among them and has no small form.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  // Must come before the pair rule below: 0x130 is even and inside its range, so it would
  // otherwise turn into 0x131, the dotless i.
  if (c == 0x130) return U'i';
  if (c == 0x178) return 0xFF;
  // Here a capital and its small letter are neighbours with the capital on the even code, so 0x100
  // becomes 0x101 and 0x101 stays.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
  // In these two ranges the capital has the odd code instead: 0x141 becomes 0x142. 0x138, 0x149
  // and 0x17F fall between the ranges and stay as they are.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  // 0x3A2 is left out because no letter is assigned to it.
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
  // This first Cyrillic row lies 80 below its small letters, so 0x401 becomes 0x451; the main
  // alphabet on the next line uses 32.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  return c;
}

// Lower-casing under some cultures turns "I" into the dotless "ı"; the data wants "i".
constexpr char32_t kDotlessI = 0x131;

std::u32string Lower(std::u32string text) {
  for (char32_t& c : text) c = ToLower(c);
  return text;
}

std::u32string DotlessToI(std::u32string text) {
  for (char32_t& c : text)
    if (c == kDotlessI) c = U'i';
  return text;
}

std::string LowerText(const std::string& s) { return Encode(Lower(Decode(s))); }

// A word character for the "\B" of "\B[A-Z]": letters, digits and "_"; outside ASCII every
// character but punctuation, symbols and spaces.
bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  if (c >= 0xDC80 && c <= 0xDCFF) return false;  // a byte that did not decode
  // Between 0x80 and 0xBF only the two ordinal signs and the micro sign count as letters.
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  // The multiplication and division signs sit among the accented Latin letters.
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFE30 && c <= 0xFE4F) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;
  return true;
}

// Reduces a value to text, a 64-bit integer or a double. A flag becomes the text True or False and
// keeps its capital, because only real strings go through NormalizeTextValue.
AnalyticsParameterValue ParameterOf(const AnalyticsValue& value) {
  struct {
    AnalyticsParameterValue operator()(bool b) const { return std::string(b ? "True" : "False"); }
    AnalyticsParameterValue operator()(int n) const { return static_cast<long long>(n); }
    AnalyticsParameterValue operator()(long long n) const { return n; }
    AnalyticsParameterValue operator()(float f) const { return static_cast<double>(f); }
    AnalyticsParameterValue operator()(double d) const { return d; }
    AnalyticsParameterValue operator()(const std::string& s) const { return FirebaseManager::NormalizeTextValue(s); }
  } convert;
  // std::visit picks the overload by the type held. A type added to AnalyticsValue needs its own
  // overload here and in DefaultOf, or it may be converted silently or fail to compile.
  return std::visit(convert, value);
}

// Unlike ParameterOf, this keeps flags as flags and leaves text untouched, since a default should
// read back exactly as it was given.
RemoteConfigService::DefaultValue DefaultOf(const AnalyticsValue& value) {
  struct {
    RemoteConfigService::DefaultValue operator()(bool b) const { return b; }
    RemoteConfigService::DefaultValue operator()(int n) const { return static_cast<long long>(n); }
    RemoteConfigService::DefaultValue operator()(long long n) const { return n; }
    RemoteConfigService::DefaultValue operator()(float f) const { return f; }
    RemoteConfigService::DefaultValue operator()(double d) const { return d; }
    RemoteConfigService::DefaultValue operator()(const std::string& s) const { return s; }
  } convert;
  return std::visit(convert, value);
}

// The code is written only for errors that came from the service, as in "Error.5: message";
// otherwise the message stands alone.
std::string ErrorLine(const ServiceError& e) {
  return (e.fromService ? "Error." + std::to_string(e.code) + ": " : std::string()) + e.message;
}

// The outcome of installing the defaults.
void OnDefaultsInstalled(const ServiceTask& task, FirebaseStatus& remoteStatus) {
  // Writes the outcome into the status that DoCheckStatus polls. Pending keeps it at Initialing,
  // so that wait goes on; the other outcomes end it, and only Completed lets DoFetchRemoteData
  // start.
  const std::string operation = FirebaseManager::TAG + "RemoteConfig SetDefaultsAsync";
  switch (task.status) {
    case TaskStatus::Canceled:
      remoteStatus = FirebaseStatus::Canceled;
      Info(operation + " Canceled");
      return;
    case TaskStatus::Faulted:
      remoteStatus = FirebaseStatus::Faulted;
      Log::Error(operation + " Encounted an error");
      for (const ServiceError& e : task.errors) Log::Error(ErrorLine(e));
      return;
    case TaskStatus::Pending:
      remoteStatus = FirebaseStatus::Initialing;
      return;
    case TaskStatus::Completed:
      remoteStatus = FirebaseStatus::Completed;
      Info(operation + " Completed");
      return;
  }
}

}  // namespace

// ---- lifecycle --------------------------------------------------------------------------------

FirebaseManager* FirebaseManager::instance() { return instance_.load(); }

void FirebaseManager::Awake() {
  try {
    FirebaseManager* current = instance_.load();
    // The first client keeps its place. A later one removes its own object and leaves before it
    // can touch the shared pointer.
    if (current && current != this) {
      GameObject::Destroy(gameObject());
      return;
    }
    instance_.store(this);
    GameObject::DontDestroyOnLoad(gameObject());
  } catch (const std::exception& e) {
    Log::Error(TAG + "Exception: " + e.what());
  }
}

void FirebaseManager::OnDestroy() {
  FirebaseManager* self = this;
  // Clears the slot only when it still holds this object, so a duplicate removed by Awake leaves
  // the live client and its states alone. The local copy is needed because a failed exchange
  // writes the value it found into its first argument.
  if (instance_.compare_exchange_strong(self, nullptr)) ResetServiceStates();
}

// The service states belong to the client's lifetime: a new client starts from scratch.
void FirebaseManager::ResetServiceStates() {
  analyticStatus_ = FirebaseStatus::Initialing;
  remoteStatus_ = FirebaseStatus::Initialing;
  messageStatus_ = FirebaseStatus::Initialing;
  defaultRemoteConfig_.clear();
}

FirebaseStatus FirebaseManager::Status() {
  FirebaseManager* i = instance_.load();
  // Without a client the answer is Faulted, so the wait in DoCheckStatus ends if the client is
  // destroyed meanwhile.
  return i ? i->status_.load() : FirebaseStatus::Faulted;
}

// Any thread.
void FirebaseManager::SetStatus(FirebaseStatus status) {
  if (FirebaseManager* i = instance_.load()) i->status_.store(status);
}

bool FirebaseManager::IsConnected() {
  NetworkReachability r = Application::internetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork || r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

// ---- status check ---------------------------------------------------------------------------

Routine FirebaseManager::DoCheckStatus(RemoteDefaults remoteDefaultConfig, float timeOut) {
  if (!instance()) {
    Log::Error(TAG + "NULL");
    co_return;
  }
  if (Status() == FirebaseStatus::Available && analyticStatus_ == FirebaseStatus::Initialized &&
      remoteStatus_ == FirebaseStatus::Initialized && messageStatus_ == FirebaseStatus::Initialized)
    co_return;

  // Set before the request, because the wait below lasts only while the status is Checking and an
  // answer must not be overwritten by a later reset.
  SetStatus(FirebaseStatus::Checking);
  Info(TAG + "CheckDependencies: Checking");
  // The answer arrives on a worker thread: it only writes the status and logs.
  const bool loud = DebugModeIsOn();
  // The debug flag is captured by value, so the worker thread does not read it. An empty or
  // unavailable answer is only logged and leaves the status at Checking, in which case the wait
  // below runs until timeOut.
  PlatformServices::CheckAndFixDependenciesAsync([loud](std::optional<DependencyStatus> result) {
    if (!result) {
      Log::Error(TAG + "CheckDependencies: task NULL");
      return;
    }
    if (*result != DependencyStatus::Available) {
      Log::Error(TAG + "CheckDependencies: " + ToString(*result));
      return;
    }
    SetStatus(FirebaseStatus::Available);
    if (loud) Log::Info(TAG + "CheckDependencies: " + ToString(*result));
  });

  double elapsed = 0;
  while (Status() == FirebaseStatus::Checking && elapsed < timeOut) {
    co_await NextFrame();
    elapsed += Time::unscaledDeltaTime();
  }
  // An answer that comes after the wait can still set Available, but this run has ended by then;
  // turning analytics on takes another call.
  if (Status() != FirebaseStatus::Available) co_return;

  analyticStatus_ = FirebaseStatus::Initialing;
  Info(TAG + "Analytics Initialing");
  try {
    AnalyticsService::SetAnalyticsCollectionEnabled(true);
    analyticStatus_ = FirebaseStatus::Initialized;
    Info(TAG + "Analytics Initialized");
  } catch (const std::exception& e) {
    Log::Error(TAG + "Analytics Initialized " + e.what() + "\n" + Trace("DoCheckStatus"));
    // A failure here does not stop the remote configuration below. LogEvent and the framework
    // calls stay off, since they require Initialized.
    analyticStatus_ = FirebaseStatus::UnkownError;
  }

  // Without defaults the remote part is skipped. On a fresh client remoteStatus_ then stays at
  // Initialing, and DoFetchRemoteData reports Faulted.
  if (remoteDefaultConfig.empty()) co_return;
  defaultRemoteConfig_ = remoteDefaultConfig;
  // The second wait gets a full timeOut of its own, so the whole check can take about twice that
  // time.
  elapsed = 0;
  remoteStatus_ = FirebaseStatus::Initialing;
  Info(TAG + "RemoteConfig Initialing");
  try {
    RemoteConfigService::Defaults defaults;
    for (auto& [key, value] : remoteDefaultConfig) defaults.emplace_back(key, DefaultOf(value));
    RemoteConfigService::SetDefaultsAsync(std::move(defaults),
                                          [](const ServiceTask& task) { OnDefaultsInstalled(task, remoteStatus_); });
  } catch (const std::exception& e) {
    remoteStatus_ = FirebaseStatus::Faulted;
    Log::Error(TAG + "RemoteConfig Initialized " + e.what() + "\n" + Trace("DoCheckStatus"));
  }
  while (remoteStatus_ == FirebaseStatus::Initialing && elapsed < timeOut) {
    co_await NextFrame();
    elapsed += Time::unscaledDeltaTime();
  }
}

// ---- remote fetch ---------------------------------------------------------------------------

Routine FirebaseManager::DoFetchRemoteData(std::function<void(FirebaseStatus)> status, int cacheExpirationHours,
                                           float timeOut) {
  // Captures the parameter by reference, which holds as long as this coroutine's frame exists. The
  // service callback below can outlive the frame, so it gets its own shared copy instead.
  auto report = [&status](FirebaseStatus s) {
    if (status) status(s);
  };
  const std::string event = "DoFetchRemoteData_";
  Info(TAG + "DoFetchRemoteData");
  // Only Completed, the result of installed defaults, is accepted. No fetch outcome sets it again,
  // so a further fetch first needs DoCheckStatus to install the defaults once more.
  if (!instance() || remoteStatus_ != FirebaseStatus::Completed) {
    Log::Error(TAG + "NULL");
    report(FirebaseStatus::Faulted);
    co_return;
  }
  LogEvent(event + Name(FirebaseStatus::Checking));
  if (!IsConnected()) {
    Log::Error(TAG + "DoFetchRemoteData NoInternet");
    remoteStatus_ = FirebaseStatus::NoInternet;
    report(FirebaseStatus::NoInternet);
    LogEvent(event + Name(FirebaseStatus::NoInternet));
    co_return;
  }

  double elapsed = 0;
  remoteStatus_ = FirebaseStatus::Fetching;
  LogEvent(event + Name(FirebaseStatus::Fetching));
  // Only an answer that arrives while still fetching counts; a late one is dropped.
  auto outer = std::make_shared<std::function<void(FirebaseStatus)>>(status);
  FetchAsync(
      [outer, event](FirebaseStatus outcome) {
        if (remoteStatus_ == FirebaseStatus::Fetching) {
          remoteStatus_ = outcome;
          if (*outer) (*outer)(outcome);
        }
        // Logs the state that now holds. For an answer that came too late, that is the one already
        // set, such as TimeOut.
        LogEvent(event + Name(remoteStatus_));
      },
      cacheExpirationHours);

  while (elapsed < timeOut && remoteStatus_ == FirebaseStatus::Fetching) {
    co_await NextFrame();
    elapsed += Time::unscaledDeltaTime();
  }
  // Still Fetching means the loop ran out of time. Moving to TimeOut is also what makes the
  // callback above ignore a later answer.
  if (remoteStatus_ == FirebaseStatus::Fetching) {
    Log::Error(TAG + "DoFetchRemoteData TimeOut " + OneDecimal(elapsed));
    remoteStatus_ = FirebaseStatus::TimeOut;
    report(FirebaseStatus::TimeOut);
    LogEvent(event + Name(FirebaseStatus::TimeOut));
  }
}

// Translates the service's result into one of the status values and passes it on. A success that
// arrives after the wait has ended is the one branch that reports nothing.
void FirebaseManager::FetchAsync(std::function<void(FirebaseStatus)> status, int cacheExpirationHours) {
  const std::string prefix = TAG + "DoFetchRemoteData ";
  auto pass = [status](FirebaseStatus s) {
    if (status) status(s);
  };
  // The debug mode always asks the network.
  const int hours = DebugModeIsOn() ? 0 : cacheExpirationHours;
  auto finished = [pass, prefix](const ServiceTask& task) {
    ConfigInfo info = RemoteConfigService::Info();
    if (!task.finished()) {
      for (const ServiceError& e : task.errors) Log::Error(ErrorLine(e));
      std::string message = task.errors.empty() ? std::string() : task.errors.front().message;
      Log::Error(prefix + "Fetch " + ToString(task.status) + " " + message);
      pass(FirebaseStatus::Faulted);
      return;
    }
    switch (info.lastFetchStatus) {
      case LastFetchStatus::Success:
        Info(prefix + "Fetch completed successfully!");
        if (remoteStatus_ != FirebaseStatus::Fetching) return;  // too late: nothing is activated
        // Success is passed on only from inside the activation callback, so a caller that reads
        // values on hearing it gets the activated ones.
        RemoteConfigService::ActivateAsync([pass, prefix, info](bool) {
          Info(prefix + "Remote data loaded and ready (last fetch time " + FormatTimeMs(info.fetchTimeMs) + ").");
          std::string dump = TAG + "DoFetchRemoteData";
          for (const std::string& key : RemoteConfigService::Keys())
            dump += "\n" + key + ": " + RemoteConfigService::GetValue(key).StringValue();
          Info(dump);
          pass(FirebaseStatus::Success);
        });
        return;
      case LastFetchStatus::Failure:
        switch (info.lastFetchFailureReason) {
          case FetchFailureReason::Throttled:
            Log::Error(prefix + "LastFetchStatus.Failure: Throttled -> until " + FormatTimeMs(info.throttledEndTimeMs));
            // Throttling is reported with the same status as a fetch that got no answer in time;
            // the moment it ends appears only in the log.
            pass(FirebaseStatus::TimeOut);
            return;
          case FetchFailureReason::Error:
            Log::Error(prefix + "LastFetchStatus.Failure:  Error -> Unknown reason");
            pass(FirebaseStatus::UnkownError);
            return;
          default:
            Log::Error(prefix + "LastFetchStatus.Failure: " + ToString(info.lastFetchFailureReason));
            pass(FirebaseStatus::UnAvailable);
            return;
        }
      case LastFetchStatus::Pending:
        Log::Error(prefix + "Latest Fetch call still pending.");
        pass(FirebaseStatus::Pending);
        return;
    }
    // Reached when the service reports a status that none of the cases names.
    Log::Error(prefix + "Unkown " + ToString(info.lastFetchStatus));
    pass(FirebaseStatus::UnAvailable);
  };
  try {
    // The service takes the cache age in seconds: 12 hours become 43200.
    RemoteConfigService::FetchAsync(hours * 3600.0, finished);
  } catch (const RemoteConfigServiceError& e) {
    Log::Error(prefix + "FirebaseException: " + e.what());
    pass(FirebaseStatus::UnkownError);
  } catch (const std::exception& e) {
    Log::Error(prefix + "Exception: " + e.what());
    pass(FirebaseStatus::UnkownError);
  }
}

// ---- typed remote reads -----------------------------------------------------------------------

namespace {

std::string RemotePrefix() { return "-------> " + FirebaseManager::TAG + "Remote: "; }

// Lets the typed reads tell a missing key from one whose value is empty or zero. Only the missing
// key falls back to the caller's default here; an empty text that exists is returned as it is.
bool Known(const std::string& title) {
  if (RemoteConfigService::HasKey(title)) return true;
  Warn(RemotePrefix() + title + " NOT FOUND");
  return false;
}

}  // namespace

std::string FirebaseManager::RemoteGetValueString(const std::string& title, const std::string& defaultValue) {
  try {
    if (!Known(title)) return defaultValue;
    std::string value = RemoteConfigService::GetValue(title).StringValue();
    Info(RemotePrefix() + title + " | " + value);
    return value;
  } catch (const std::exception& e) {
    Log::Error(title + " Exception: " + e.what());
    Log::Exception(e, TAG + "RemoteGetValueString");
    return defaultValue;
  }
}

int FirebaseManager::RemoteGetValueInt(const std::string& title, int defaultValue) {
  try {
    if (!Known(title)) return defaultValue;
    // A value outside the int range wraps instead of being clamped: 4294967297 becomes 1 and
    // 2147483648 becomes -2147483648.
    long long wide = RemoteConfigService::GetValue(title).LongValue();
    // Keeps the low 32 bits, as a narrowing cast of the 64-bit value does.
    int value = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
    Info(RemotePrefix() + title + " | " + std::to_string(value));
    return value;
  } catch (const std::exception& e) {
    Log::Error(title + " Exception: " + e.what());
    Log::Exception(e, TAG + "RemoteGetValueInt");
    return defaultValue;
  }
}

bool FirebaseManager::RemoteGetValueBoolean(const std::string& title, bool defaultValue) {
  try {
    if (!Known(title)) return defaultValue;
    bool value = RemoteConfigService::GetValue(title).BooleanValue();
    Info(RemotePrefix() + title + " | " + (value ? "True" : "False"));
    return value;
  } catch (const std::exception& e) {
    Log::Error(RemotePrefix() + title + " Exception: " + e.what());
    Log::Exception(e, TAG + "RemoteGetValueBoolean");
    return defaultValue;
  }
}

float FirebaseManager::RemoteGetValueFloat(const std::string& title, float defaultValue) {
  try {
    if (!Known(title)) return defaultValue;
    // Kept in a local, because the text reference on the next line may point into it.
    ConfigValue v = RemoteConfigService::GetValue(title);
    const std::string& text = v.StringValue();
    // The "en-US" number format first; the service's own double conversion when that fails.
    std::optional<double> parsed = ParseDecimalNumber(text, false);
    float value = static_cast<float>(parsed ? *parsed : v.DoubleValue());
    Info(RemotePrefix() + title + "   " + text + "  |  " + Shortest(value) + " DoubleValue: " + Shortest(v.DoubleValue()));
    return value;
  } catch (const std::exception& e) {
    Log::Error(RemotePrefix() + title + " Exception: " + e.what());
    Log::Exception(e, TAG + "RemoteGetValueFloat");
    return defaultValue;
  }
}

// Differs from the other reads: there is no default, and nullopt stands for both a client that is
// not ready and an unknown key. Exceptions from the service are not caught here and reach the
// caller.
std::optional<std::vector<std::uint8_t>> FirebaseManager::RemoteGetValueArray(const std::string& title) {
  if (!ReadyForFramework()) return std::nullopt;
  if (!RemoteConfigService::HasKey(title)) return std::nullopt;
  return RemoteConfigService::GetValue(title).ByteArrayValue();
}

// ---- events -----------------------------------------------------------------------------------

std::string FirebaseManager::NormalizeEventName(const std::string& eventName) {
  // Works on code points, so the cut at 32 cannot split a multi-byte character. Lower-casing maps
  // one character to one character, so the length still holds afterwards. "Level.Start" becomes
  // "level_start".
  std::u32string name = Decode(eventName);
  if (name.size() > 32) name.resize(32);  // characters, not bytes
  name = DotlessToI(Lower(std::move(name)));
  for (char32_t& c : name)
    if (c == U'.') c = U'_';
  return Encode(name);
}

// Keys are only lower-cased: they are not shortened, and dots and a dotless ı stay in them.
std::string FirebaseManager::NormalizeParameterName(const std::string& key) { return LowerText(key); }

std::string FirebaseManager::NormalizeTextValue(const std::string& value) {
  std::u32string text = Decode(value);
  // Text that already holds an underscore keeps its capitals: "Main_Menu" stays as it is, while
  // "MainMenu" becomes "main_menu".
  if (text.find(U'_') != std::u32string::npos) return Encode(DotlessToI(std::move(text)));
  // "\B[A-Z]" -> "_" before a capital that follows a word character.
  std::u32string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Looks at the original text and not at the output, so an inserted underscore does not affect
    // the next test. Each capital in a run gets its own separator: "HTTP" becomes "h_t_t_p", while
    // "Main Menu" only becomes "main menu", because a space is no word character.
    if (c >= U'A' && c <= U'Z' && i > 0 && IsWordChar(text[i - 1])) out += U'_';
    out += c;
  }
  return Encode(DotlessToI(Lower(std::move(out))));
}

// Events are not queued: one logged before analytics is Initialized is dropped, with a warning in
// debug mode. Exceptions end here, so a failing service does not disturb the code that logs.
void FirebaseManager::LogEvent(const std::string& eventName, const AnalyticsParams& params) {
  try {
    if (!instance()) {
      Warn(TAG + "NULL");
      return;
    }
    if (analyticStatus_ != FirebaseStatus::Initialized) {
      Warn(TAG + "AnalyticStatus: " + Name(analyticStatus_) + " " + eventName);
      return;
    }
    if (eventName.empty()) {
      Warn("eventName IsNullOrEmpty");
      return;
    }
    // In debug mode the event stops here, after the checks above have had their chance to warn,
    // which keeps it out of the statistics. The framework calls further down have no such stop.
    if (DebugModeIsOn()) return;
    std::string name = NormalizeEventName(eventName);
    std::vector<AnalyticsParameter> parameters;
    for (const auto& [key, value] : params) {
      // A parameter without a name is left out, and the rest of the event is still sent.
      if (key.empty()) continue;
      parameters.push_back({NormalizeParameterName(key), ParameterOf(value)});
    }
    AnalyticsService::LogEvent(name, std::move(parameters));
    Info(TAG + "LogEvent: " + name);
  } catch (const std::exception& e) {
    Log::Exception(e, TAG + "LogEvent");
  }
}

void FirebaseManager::SetUser(const std::string& title, const std::string& property) {
  if (!instance()) {
    Warn(TAG + "NULL");
    return;
  }
  if (analyticStatus_ != FirebaseStatus::Initialized) {
    Warn(TAG + "AnalyticStatus: " + Name(analyticStatus_));
    return;
  }
  try {
    // Both texts go out as given, without the normalisation that LogEvent applies.
    AnalyticsService::SetUserProperty(title, property);
    Info(TAG + "SetUser: " + title + " property: " + property);
  } catch (const std::exception& e) {
    Log::Error(TAG + "SetUser: " + e.what());
  }
}

void FirebaseManager::LogStatus() {
  std::string line = "------------------";
  line += "\nFirebase Status: " + Name(Status());
  line += "\nAnalytic Status: " + Name(analyticStatus_);
  line += "\nRemote Status: " + Name(remoteStatus_);
  line += "\nMessage Status: " + Name(messageStatus_);
  line += "\n";
  // The configuration text comes from an optional hook. If it throws, only that part is missing
  // and the status lines are still logged.
  if (configurationJson) {
    try {
      line += configurationJson();
    } catch (const std::exception& e) {
      Log::Exception(e, TAG + "LogStatus");
    }
  }
  Info(line);
}

// ---- framework operations ---------------------------------------------------------------------

bool FirebaseManager::ReadyForFramework() {
  // The shared gate of the calls below and of RemoteGetValueArray. Reading a byte array therefore
  // also depends on analytics being Initialized, although it asks only the remote configuration.
  if (!instance()) {
    Warn(TAG + "NULL");
    return false;
  }
  if (analyticStatus_ != FirebaseStatus::Initialized) {
    Warn(TAG + "AnalyticStatus: " + Name(analyticStatus_));
    return false;
  }
  return true;
}

// Goes straight to the service instead of through LogEvent, so the currency name keeps its
// capitals and is not split by underscores. LogSpendVirtualCurrency does the same for spending.
void FirebaseManager::LogEarnVirtualCurrency(long long value, const std::string& name) {
  if (!ReadyForFramework()) return;
  AnalyticsService::LogEvent(AnalyticsService::EventEarnVirtualCurrency,
                             {{AnalyticsService::ParameterValue, value},
                              {AnalyticsService::ParameterVirtualCurrencyName, name}});
}

void FirebaseManager::LogSpendVirtualCurrency(long long value, const std::string& name) {
  if (!ReadyForFramework()) return;
  AnalyticsService::LogEvent(AnalyticsService::EventSpendVirtualCurrency,
                             {{AnalyticsService::ParameterValue, value},
                              {AnalyticsService::ParameterVirtualCurrencyName, name}});
}

// The numbered event is sent on every call, next to the standard begin or complete event. Step 0
// of 5, not complete, sends the begin event and tutotial_0_5; step 4 with complete set sends the
// complete event and tutotial_4_5. The spelling is part of the recorded name.
void FirebaseManager::LogTutorial(int step, bool complete, int totalStep) {
  if (!ReadyForFramework()) return;
  if (step == 0 && !complete) AnalyticsService::LogEvent(AnalyticsService::EventTutorialBegin);
  if (complete) AnalyticsService::LogEvent(AnalyticsService::EventTutorialComplete);
  AnalyticsService::LogEvent("tutotial_" + std::to_string(step) + "_" + std::to_string(totalStep));
}

void FirebaseManager::LogLevelUp(long long level, const std::string& levelName, const std::string& characterId,
                                 const std::string& gameMode) {
  if (!ReadyForFramework()) return;
  // The game mode travels in the general content parameter.
  AnalyticsService::LogEvent(AnalyticsService::EventLevelUp, {{AnalyticsService::ParameterLevel, level},
                                                              {AnalyticsService::ParameterLevelName, levelName},
                                                              {AnalyticsService::ParameterContent, gameMode},
                                                              {AnalyticsService::ParameterCharacter, characterId}});
}

// Uses the same two parameters as LogLevelEnd, so the start and end of a level can be matched by
// number and name.
void FirebaseManager::LogLevelStart(long long index, const std::string& levelName) {
  if (!ReadyForFramework()) return;
  AnalyticsService::LogEvent(AnalyticsService::EventLevelStart, {{AnalyticsService::ParameterLevel, index},
                                                                 {AnalyticsService::ParameterLevelName, levelName}});
}

void FirebaseManager::LogLevelEnd(long long index, const std::string& levelName) {
  if (!ReadyForFramework()) return;
  AnalyticsService::LogEvent(AnalyticsService::EventLevelEnd, {{AnalyticsService::ParameterLevel, index},
                                                               {AnalyticsService::ParameterLevelName, levelName}});
}

void FirebaseManager::LogException(const std::exception& ex) {
  // Crash reports wait for analytics too: before it is Initialized the exception is not passed on.
  if (!ReadyForFramework()) return;
  CrashReports::LogException(ex);
}

// No tracking-permission prompt exists on this platform.
void FirebaseManager::LogATTrackingStatus() { ReadyForFramework(); }

void FirebaseManager::SetUserId() {
  if (!ReadyForFramework()) return;
  // Without the hasProfile hook, or while it returns false, no identifiers are sent. Nothing here
  // retries, so the caller has to call again once a profile exists.
  if (!hasProfile || !hasProfile()) return;
  const std::string userId = Application::deviceUniqueIdentifier();
  const std::string appsflyerId = AttributionService::getAppsFlyerId();
  AnalyticsService::SetUserProperty("user_id", userId);
  AnalyticsService::SetUserProperty("appsflyer_id", appsflyerId);
  // Repeats the two ids as an event, in addition to the user properties set just above. It
  // bypasses LogEvent, so the ids are not lower-cased or split by underscores.
  AnalyticsService::LogEvent("set_user_property", {{"user_id", userId},
                                                   {"appsflyer_id", appsflyerId},
                                                   {"advertising_id", std::string()},
                                                   {"ironSource_id", std::string()}});
  Info("SetUserId: user_id: " + userId + " appsflyer_id: " + appsflyerId + " advertising_id: " + " ironSource_id: ");
}
