#pragma once
// The simulated remote-configuration service.
//
// The "console" is the services settings' `remoteConfig.published` table. A fetch goes to the
// network unless the last fetched values are younger than the requested cache lifetime; it
// takes `fetchSeconds` on the frame clock, fails without a connection, and is throttled after
// `throttleMaxFetches` network fetches within `throttleWindowMinutes`. Fetched values take
// effect only when activated. The fetched and the activated values, their fetch times and the
// recent network fetches are kept in `remote_config.json` in the data folder, so the cache
// and the throttling survive restarts, as on a device. Defaults are registered per run.
//
// Every value is a text to the service; the typed reads convert it with the service's rules
// (see ConfigValue). Completions run on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

enum class ValueSource { StaticValue = 0, RemoteValue = 1, DefaultValue = 2 };
enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };
enum class TaskStatus { Completed = 0, Canceled = 1, Faulted = 2, Pending = 3 };

const char* ToString(ValueSource v);
const char* ToString(LastFetchStatus v);
const char* ToString(FetchFailureReason v);
const char* ToString(TaskStatus v);

// A value that does not convert to the type asked for.
struct ConfigValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A failure reported by the service itself, with its error code.
struct RemoteConfigServiceError : std::runtime_error {
  RemoteConfigServiceError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;
};

struct ServiceError {
  bool fromService = false;
  int code = 0;
  std::string message;
};

// How an asynchronous request ended. Completed covers a fetch that the service answered,
// whether the fetch itself succeeded or not (ConfigInfo tells).
struct ServiceTask {
  TaskStatus status = TaskStatus::Completed;
  std::vector<ServiceError> errors;
  bool finished() const { return status == TaskStatus::Completed; }
};

struct ConfigInfo {
  std::int64_t fetchTimeMs = 0;  // of the values the last fetch delivered
  LastFetchStatus lastFetchStatus = LastFetchStatus::Success;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::int64_t throttledEndTimeMs = 0;
};

// "yyyy-MM-dd HH:mm:ss" in UTC.
std::string FormatTimeMs(std::int64_t ms);

// A decimal number in the invariant ("en-US") format: optional blanks around it, an optional
// sign, digits with an optional decimal point, an optional exponent; "Infinity" and "NaN".
// With `allowThousands`, "," may separate digits before the decimal point. Values beyond the
// range of a double read as an infinity.
std::optional<double> ParseDecimalNumber(std::string_view text, bool allowThousands);

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string data, ValueSource source) : data_(std::move(data)), source_(source) {}

  ValueSource source() const { return source_; }
  const std::string& StringValue() const { return data_; }
  // Whole number with optional blanks and sign; ConfigValueError when it is none or does not
  // fit 64 bits.
  long long LongValue() const;
  // Decimal number, "," allowed as a thousands separator; ConfigValueError otherwise.
  double DoubleValue() const;
  // 1, true, t, yes, y, on / 0, false, f, no, n, off or empty (any case); ConfigValueError
  // otherwise.
  bool BooleanValue() const;
  std::vector<std::uint8_t> ByteArrayValue() const { return {data_.begin(), data_.end()}; }

 private:
  std::string data_;
  ValueSource source_ = ValueSource::StaticValue;
};

class RemoteConfigService {
 public:
  using DefaultValue = std::variant<bool, long long, float, double, std::string>;
  using Defaults = std::vector<std::pair<std::string, DefaultValue>>;

  // Registers the defaults; `done` runs on the main thread when the install is due, with the
  // outcome the settings give (the defaults are in force only after Completed).
  static void SetDefaultsAsync(Defaults defaults, std::function<void(const ServiceTask&)> done);
  // Fetches with a cache lifetime; `done` runs on the main thread. Throws at once when the
  // settings make the service fail (RemoteConfigServiceError or std::runtime_error).
  static void FetchAsync(double cacheExpirationSeconds, std::function<void(const ServiceTask&)> done);
  // Puts the last fetched values in force; `done` gets whether anything changed.
  static void ActivateAsync(std::function<void(bool)> done);

  static ConfigInfo Info();
  static ConfigValue GetValue(const std::string& key);
  // Keys with a default or an activated value, sorted.
  static std::vector<std::string> Keys();
  static bool HasKey(const std::string& key);

  static void Open();
  static void Close();
};
