#pragma once
// The simulated analytics service and the platform services' dependency check.
//
// Every event and user property is kept in memory (the latest 10000, for tests) and, when the session has a data
// folder, appended to `analytics.jsonl` there: one JSON object per line, what a debug view of
// the service would show. The file is kept to the "sinks" size limit (JsonlFile.h). Parameter types are kept: integers, floating-point numbers, texts.
//   {"type":"event","name":"level_win","params":{"level":"1_2","time":12.5,"stars":3},"timestamp":8.25,"frame":495}
//   {"type":"user_property","name":"ab_testing","params":{},"value":"B","timestamp":8.25,"frame":495}
// `timestamp` is the frame clock (seconds since start), so headless runs write the same file
// every time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Result of the platform services' dependency check.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdaterequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};

const char* ToString(DependencyStatus status);
std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name);

class PlatformServices {
 public:
  // Checks (and would fix) the services' dependencies. `done` runs on a worker thread when the
  // answer is due: with the configured status, or with nothing when the check gives no result.
  static void CheckAndFixDependenciesAsync(std::function<void(std::optional<DependencyStatus>)> done);
};

using AnalyticsParameterValue = std::variant<long long, double, std::string>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsParameterValue value;
};

struct AnalyticsRecord {
  std::string type;  // "event" or "user_property"
  std::string name;
  std::vector<AnalyticsParameter> params;  // events
  std::string value;                       // user properties
  double timestamp = 0;
  std::int64_t frame = 0;

  // The parameter called `name`, if the event has it.
  const AnalyticsParameterValue* Param(const std::string& name) const;
};

class AnalyticsService {
 public:
  // The service's predefined event and parameter names.
  static inline const std::string EventEarnVirtualCurrency = "earn_virtual_currency";
  static inline const std::string EventSpendVirtualCurrency = "spend_virtual_currency";
  static inline const std::string EventTutorialBegin = "tutorial_begin";
  static inline const std::string EventTutorialComplete = "tutorial_complete";
  static inline const std::string EventLevelUp = "level_up";
  static inline const std::string EventLevelStart = "level_start";
  static inline const std::string EventLevelEnd = "level_end";
  static inline const std::string EventAdImpression = "ad_impression";
  static inline const std::string ParameterValue = "value";
  static inline const std::string ParameterVirtualCurrencyName = "virtual_currency_name";
  static inline const std::string ParameterLevel = "level";
  static inline const std::string ParameterLevelName = "level_name";
  static inline const std::string ParameterContent = "content";
  static inline const std::string ParameterCharacter = "character";
  static inline const std::string ParameterCurrency = "currency";
  static inline const std::string ParameterAdPlatform = "ad_platform";
  static inline const std::string ParameterAdSource = "ad_source";
  static inline const std::string ParameterAdFormat = "ad_format";
  static inline const std::string ParameterAdUnitName = "ad_unit_name";

  // Collection is on unless switched off; switching it on fails when the settings say so.
  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool collectionEnabled();

  // Dropped while collection is off. Safe from any thread.
  static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> params = {});
  static void SetUserProperty(const std::string& name, const std::string& value);

  static std::vector<AnalyticsRecord> Records();
  static std::vector<AnalyticsRecord> Events(const std::string& name);
  static void ClearRecords();

  // Session start and end (Services::Configure / Shutdown).
  static void Open();
  static void Close();
};
