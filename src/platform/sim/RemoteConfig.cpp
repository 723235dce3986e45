/*
 * Answers remote-configuration requests from the services settings instead of a server. FetchAsync
 * fills the fetched snapshot, ActivateAsync copies it into the activated one, and GetValue looks
 * there before it turns to the defaults. One mutex guards these tables. Both snapshots and the
 * throttle history are kept in a JSON cache file that Open loads. Values are held as text and
 * converted only when a ConfigValue is asked for a type.
 */
#include "platform/sim/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/sim/ServicesSettings.h"

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Names

const char* ToString(ValueSource v) {
  switch (v) {
    case ValueSource::StaticValue: return "StaticValue";
    case ValueSource::RemoteValue: return "RemoteValue";
    case ValueSource::DefaultValue: return "DefaultValue";
  }
  return "StaticValue";
}

const char* ToString(LastFetchStatus v) {
  switch (v) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "Pending";
}

const char* ToString(FetchFailureReason v) {
  switch (v) {
    case FetchFailureReason::Invalid: return "Invalid";
    case FetchFailureReason::Throttled: return "Throttled";
    case FetchFailureReason::Error: return "Error";
  }
  return "Invalid";
}

const char* ToString(TaskStatus v) {
  switch (v) {
    case TaskStatus::Completed: return "Completed";
    case TaskStatus::Canceled: return "Canceled";
    case TaskStatus::Faulted: return "Faulted";
    case TaskStatus::Pending: return "Pending";
  }
  return "Pending";
}

std::string FormatTimeMs(std::int64_t ms) {
  // Whole seconds only: 1500 ms gives 1970-01-01 00:00:01, in UTC. gmtime_r fills the local tm, so
  // concurrent calls share no buffer.
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// Value conversions

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char matters, because std::tolower is undefined for most negative values
  // and char may be signed.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Checks the grammar by hand and leaves only the conversion to from_chars. The sign is kept apart
// until the end, since from_chars takes no leading plus. With thousands allowed, "-1,234.5e2" is
// rebuilt as "1234.5e2" and returns -123450. Text left over after the number gives nullopt.
std::optional<double> ParseDecimalNumber(std::string_view text, bool allowThousands) {
  std::string_view t = Trim(text);
  std::size_t k = 0;
  bool negative = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
  std::string_view rest = t.substr(k);
  if (EqualsIgnoreCase(rest, "Infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (EqualsIgnoreCase(rest, "NaN")) return std::numeric_limits<double>::quiet_NaN();

  std::string digits;  // mantissa without separators
  bool integral = false, fraction = false;
  while (k < t.size()) {
    if (IsDigit(t[k])) {
      digits += t[k++];
      integral = true;
    } else if (t[k] == ',' && allowThousands && integral) {
      // Separators are dropped wherever they stand after the first digit, whatever the group size,
      // so "1,2" reads as 12.
      ++k;
    } else {
      break;
    }
  }
  if (k < t.size() && t[k] == '.') {
    digits += t[k++];
    while (k < t.size() && IsDigit(t[k])) {
      digits += t[k++];
      fraction = true;
    }
  }
  if (!integral && !fraction) return std::nullopt;
  std::string exponent;
  if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
    ++k;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) exponent += t[k++];
    bool any = false;
    while (k < t.size() && IsDigit(t[k])) {
      exponent += t[k++];
      any = true;
    }
    if (!any) return std::nullopt;
  }
  if (k != t.size()) return std::nullopt;

  std::string number = digits + (exponent.empty() ? "" : "e" + exponent);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as an infinity, too small as zero.
    bool small = !exponent.empty() && exponent[0] == '-';
    value = small ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// Accepts surrounding blanks, one sign and decimal digits, nothing else, so "1,000" and "1.0"
// throw here although DoubleValue reads them.
long long ConfigValue::LongValue() const {
  std::string_view t = Trim(data_);
  std::size_t k = 0;
  bool negative = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
  std::string_view digits = t.substr(k);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
    throw ConfigValueError("'" + data_ + "' is not a whole number");
  // Accumulate negatively so that the smallest 64-bit value fits.
  long long value = 0;
  const long long min = std::numeric_limits<long long>::min();
  for (char c : digits) {
    int d = c - '0';
    // Tests before multiplying, because signed overflow is undefined. With value at
    // -922337203685477580, a digit 8 gives the bound -922337203685477580 and passes, reaching min
    // exactly, while a 9 gives -922337203685477579 and throws.
    if (value < (min + d) / 10) throw ConfigValueError("'" + data_ + "' does not fit a 64-bit whole number");
    value = value * 10 - d;
  }
  if (!negative) {
    // The smallest value has no positive counterpart in 64 bits, so 9223372036854775808 without a
    // minus is refused here.
    if (value == min) throw ConfigValueError("'" + data_ + "' does not fit a 64-bit whole number");
    value = -value;
  }
  return value;
}

double ConfigValue::DoubleValue() const {
  if (auto v = ParseDecimalNumber(data_, true)) return *v;
  throw ConfigValueError("'" + data_ + "' is not a number");
}

// Compares the whole text without trimming, unlike the number conversions, so " true" with a
// leading blank throws.
bool ConfigValue::BooleanValue() const {
  for (const char* yes : {"1", "true", "t", "yes", "y", "on"})
    if (EqualsIgnoreCase(data_, yes)) return true;
  for (const char* no : {"0", "false", "f", "no", "n", "off", ""})
    if (EqualsIgnoreCase(data_, no)) return false;
  throw ConfigValueError("'" + data_ + "' is not a boolean value");
}

// ---------------------------------------------------------------------------------------------
// Service state

namespace {

const char* kTag = "[RemoteConfig] ";

struct Snapshot {
  std::int64_t fetchTimeMs = 0;
  std::map<std::string, std::string> values;
  bool present = false;
};

// The mutex is not recursive: helpers that take a State expect the caller to hold it, and the
// callers' callbacks run after it is released.
struct State {
  std::mutex mutex;
  std::map<std::string, std::string> defaults;
  Snapshot fetched;    // the last values a network fetch delivered
  Snapshot activated;  // the values in force
  std::vector<std::int64_t> networkFetchesMs;
  ConfigInfo info;
  std::string cachePath;
};

State& TheState() {
  static State state;
  return state;
}

std::string ShortestText(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

// A float needs its own overload to stay short: widened to double, 0.1f would be written as
// 0.10000000149011612.
std::string ShortestText(float v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

// std::visit picks the overload for the held type, so a bool becomes "true" or "false". Every
// default ends as text, which ConfigValue then parses in the same way as a remote value.
std::string DefaultText(const RemoteConfigService::DefaultValue& v) {
  struct {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(long long n) const { return std::to_string(n); }
    std::string operator()(float f) const { return ShortestText(f); }
    std::string operator()(double d) const { return ShortestText(d); }
    std::string operator()(const std::string& s) const { return s; }
  } text;
  return std::visit(text, v);
}

json SnapshotJson(const Snapshot& s) {
  json values = json::object();
  for (auto& [k, v] : s.values) values[k] = v;
  return {{"fetchTimeMs", s.fetchTimeMs}, {"values", values}};
}

Snapshot SnapshotFrom(const json& j) {
  Snapshot s;
  s.present = true;
  s.fetchTimeMs = j.at("fetchTimeMs").get<std::int64_t>();
  for (auto& [k, v] : j.at("values").items()) s.values[k] = v.get<std::string>();
  return s;
}

// Caller holds the lock.
void SaveCache(State& s) {
  if (s.cachePath.empty()) return;
  json root = json::object();
  if (s.fetched.present) root["fetched"] = SnapshotJson(s.fetched);
  if (s.activated.present) root["activated"] = SnapshotJson(s.activated);
  // Throttling is saved with the values, so a restart does not open a new window.
  root["networkFetchesMs"] = s.networkFetchesMs;
  root["throttledEndTimeMs"] = s.info.throttledEndTimeMs;
  // Written beside and renamed, so a crash leaves the old cache or the new one.
  std::string temp = s.cachePath + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << root.dump(2) << '\n';
    if (!out) {
      Log::Error(std::string(kTag) + "Cannot write the cache file " + s.cachePath);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, s.cachePath, ec);
  if (ec) Log::Error(std::string(kTag) + "Cannot write the cache file " + s.cachePath + ": " + ec.message());
}

void LoadCache(State& s) {
  std::ifstream in(s.cachePath);
  if (!in) return;
  try {
    json root = json::parse(in);
    if (root.contains("fetched")) s.fetched = SnapshotFrom(root.at("fetched"));
    if (root.contains("activated")) s.activated = SnapshotFrom(root.at("activated"));
    if (root.contains("networkFetchesMs")) s.networkFetchesMs = root.at("networkFetchesMs").get<std::vector<std::int64_t>>();
    if (root.contains("throttledEndTimeMs")) s.info.throttledEndTimeMs = root.at("throttledEndTimeMs").get<std::int64_t>();
    if (s.fetched.present) s.info.fetchTimeMs = s.fetched.fetchTimeMs;
  } catch (const json::exception& e) {
    Log::Error(std::string(kTag) + "The cache file " + s.cachePath + " is damaged (" + e.what() +
               "); starting without cached values.");
    // The exception can come after some parts were read, so everything taken from the cache is
    // cleared, not only the damaged part.
    s.fetched = {};
    s.activated = {};
    s.networkFetchesMs.clear();
    s.info = {};
  }
}

// One network fetch, answered now. Caller holds the lock.
ServiceTask NetworkFetch(State& s, const ServicesSettings::RemoteConfig& settings) {
  // The order of the checks decides which answer wins: Faulted, Canceled and Pending come before
  // reachability, then throttling, then Error and Invalid. Only a fetch that passes them all is
  // added to networkFetchesMs, so failures use up no quota. A failure also leaves the fetched
  // snapshot as it was.
  const std::string& outcome = settings.fetchOutcome;
  std::int64_t now = Services::NowMs();
  auto fail = [&](FetchFailureReason reason) {
    s.info.lastFetchStatus = LastFetchStatus::Failure;
    s.info.lastFetchFailureReason = reason;
    return ServiceTask{};
  };
  if (outcome == "Faulted" || outcome == "Canceled") {
    s.info.lastFetchStatus = LastFetchStatus::Failure;
    s.info.lastFetchFailureReason = FetchFailureReason::Error;
    TaskStatus status = outcome == "Faulted" ? TaskStatus::Faulted : TaskStatus::Canceled;
    return ServiceTask{status, {{true, 8003, "The fetch request was " + std::string(ToString(status))}}};
  }
  if (outcome == "Pending") {
    s.info.lastFetchStatus = LastFetchStatus::Pending;
    return ServiceTask{};
  }
  if (Application::internetReachability() == NetworkReachability::NotReachable) return fail(FetchFailureReason::Error);

  // Throttling: too many network fetches in the window, or an operator who says so.
  const std::int64_t window = static_cast<std::int64_t>(settings.throttleWindowMinutes * 60000.0);
  // Entries exactly one window old are dropped too, so a fetch at the announced end time is let
  // through. With a 60-minute window, a limit of 3 and fetches at minutes 0, 10 and 20, a fetch at
  // 30 is throttled until 60.
  std::erase_if(s.networkFetchesMs, [&](std::int64_t t) { return t <= now - window; });
  if (settings.throttled) {
    s.info.throttledEndTimeMs = now + window;
    return fail(FetchFailureReason::Throttled);
  }
  if (static_cast<int>(s.networkFetchesMs.size()) >= std::max(0, settings.throttleMaxFetches)) {
    // The first entry is the next to leave the window. The list is empty here only when the limit
    // is 0 or less, and then the end is a full window from now.
    s.info.throttledEndTimeMs = s.networkFetchesMs.empty() ? now + window : s.networkFetchesMs.front() + window;
    return fail(FetchFailureReason::Throttled);
  }
  if (outcome == "Error") return fail(FetchFailureReason::Error);
  if (outcome == "Invalid") return fail(FetchFailureReason::Invalid);

  s.networkFetchesMs.push_back(now);
  s.fetched.present = true;
  s.fetched.fetchTimeMs = now;
  s.fetched.values = settings.published;
  s.info.lastFetchStatus = LastFetchStatus::Success;
  s.info.fetchTimeMs = now;
  return ServiceTask{};
}

}  // namespace

// The outcome is copied and the values turned to text during the call, so later changes of the
// settings do not alter this answer. The new table replaces the former defaults as a whole and is
// not merged with them.
void RemoteConfigService::SetDefaultsAsync(Defaults defaults, std::function<void(const ServiceTask&)> done) {
  const ServicesSettings::RemoteConfig& settings = Services::settings().remoteConfig;
  std::string outcome = settings.defaultsOutcome;
  std::map<std::string, std::string> table;
  for (auto& [key, value] : defaults) table[key] = DefaultText(value);
  Services::After(settings.defaultsSeconds, [outcome, table = std::move(table), done = std::move(done)] {
    ServiceTask task;
    if (outcome == "Canceled") {
      task.status = TaskStatus::Canceled;
    } else if (outcome == "Faulted") {
      task.status = TaskStatus::Faulted;
      task.errors.push_back({true, 8001, "The defaults could not be stored"});
    } else if (outcome == "Pending") {
      task.status = TaskStatus::Pending;
    } else {
      // The guard ends with this branch, so done runs unlocked and may call GetValue.
      std::lock_guard lock(TheState().mutex);
      TheState().defaults = table;
    }
    if (done) done(task);
  });
}

// Two outcomes throw straight from the call, and done is then not run. Otherwise the choice
// between cache and network is made now, while a network answer is worked out when it is due, from
// the settings in force then.
void RemoteConfigService::FetchAsync(double cacheExpirationSeconds, std::function<void(const ServiceTask&)> done) {
  const ServicesSettings::RemoteConfig& settings = Services::settings().remoteConfig;
  if (settings.fetchOutcome == "ServiceException")
    throw RemoteConfigServiceError(8002, "The remote configuration service is not available");
  if (settings.fetchOutcome == "Exception") throw std::runtime_error("The fetch request could not be sent");

  State& s = TheState();
  bool fromCache = false;
  {
    std::lock_guard lock(s.mutex);
    std::int64_t age = Services::NowMs() - s.fetched.fetchTimeMs;
    // A negative age means the clock was set back, and the snapshot then does not count as fresh.
    // With an expiration of 3600 seconds, an age of 1,800,000 ms is under 3,600,000 and uses the
    // cache; an expiration of 0 goes to the network.
    fromCache = s.fetched.present && age >= 0 && static_cast<double>(age) < cacheExpirationSeconds * 1000.0;
  }
  double latency = fromCache ? 0.0 : settings.fetchSeconds;
  Services::After(latency, [fromCache, done = std::move(done)] {
    State& st = TheState();
    ServiceTask task;
    {
      std::lock_guard lock(st.mutex);
      // A cached answer counts as a successful fetch but touches neither the throttle history nor
      // the cache file.
      if (fromCache) {
        st.info.lastFetchStatus = LastFetchStatus::Success;
        st.info.fetchTimeMs = st.fetched.fetchTimeMs;
      } else {
        task = NetworkFetch(st, Services::settings().remoteConfig);
        SaveCache(st);
      }
    }
    if (done) done(task);
  });
}

// Calls done before returning, not through Services::After. It gets false when nothing was fetched
// since the last activation; a newer fetch time alone counts as a change, even with equal values.
void RemoteConfigService::ActivateAsync(std::function<void(bool)> done) {
  State& s = TheState();
  bool changed = false;
  {
    std::lock_guard lock(s.mutex);
    if (s.fetched.present && (!s.activated.present || s.activated.fetchTimeMs != s.fetched.fetchTimeMs ||
                              s.activated.values != s.fetched.values)) {
      s.activated = s.fetched;
      changed = true;
      SaveCache(s);
    }
  }
  if (done) done(changed);
}

ConfigInfo RemoteConfigService::Info() {
  std::lock_guard lock(TheState().mutex);
  return TheState().info;
}

// A value that was fetched but not yet activated is not seen. If fetched holds speed=3, activated
// speed=2 and the defaults speed=1, the answer is 2 as RemoteValue. An unknown key gives the
// StaticValue source, not an error.
ConfigValue RemoteConfigService::GetValue(const std::string& key) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  if (auto it = s.activated.values.find(key); it != s.activated.values.end())
    return ConfigValue(it->second, ValueSource::RemoteValue);
  if (auto it = s.defaults.find(key); it != s.defaults.end()) return ConfigValue(it->second, ValueSource::DefaultValue);
  return ConfigValue("", ValueSource::StaticValue);
}

std::vector<std::string> RemoteConfigService::Keys() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  std::set<std::string> keys;
  for (auto& [k, v] : s.defaults) keys.insert(k);
  for (auto& [k, v] : s.activated.values) keys.insert(k);
  return {keys.begin(), keys.end()};
}

bool RemoteConfigService::HasKey(const std::string& key) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.defaults.count(key) || s.activated.values.count(key);
}

void RemoteConfigService::Open() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.cachePath = Services::DataFile("remote_config.json");
  // LoadCache sets only what the file contains, so a new session relies on Close having emptied
  // the state.
  if (!s.cachePath.empty()) LoadCache(s);
}

void RemoteConfigService::Close() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.defaults.clear();
  s.fetched = {};
  s.activated = {};
  s.networkFetchesMs.clear();
  s.info = {};
  // With the path cleared, a later SaveCache returns at once and cannot write to the closed
  // session's file.
  s.cachePath.clear();
}
