#pragma once
// The game's one front to analytics, remote configuration and crash reports. All operations
// are static so that any part of the game can log without holding a reference; calls made
// before analytics is ready are dropped, so logging never fails the caller.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

enum class FirebaseStatus {
  UnAvailable = 0,
  Checking = 1,
  Available = 2,
  Initialing = 3,
  Initialized = 4,
  Getting = 5,
  Completed = 6,
  Faulted = 7,
  Canceled = 8,
  TimeOut = 9,
  NoInternet = 10,
  UnkownError = 11,
  Success = 12,
  Fetching = 13,
  Pending = 14,
};

const char* ToString(FirebaseStatus status);

// A value in an event's parameter table or in the remote defaults.
using AnalyticsValue = std::variant<bool, int, long long, float, double, std::string>;
// Ordered key-to-value tables: the order is the order of logging.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;
using RemoteDefaults = std::vector<std::pair<std::string, AnalyticsValue>>;

class FirebaseManager : public Component {
 public:
  static inline const std::string TAG = "Firebase ";

  static FirebaseManager* instance();
  static FirebaseStatus Status();

  // Timed routines run inside the caller's routine (co_await them).
  static Routine DoCheckStatus(RemoteDefaults remoteDefaultConfig, float timeOut);
  static Routine DoFetchRemoteData(std::function<void(FirebaseStatus)> status, int cacheExpirationHours,
                                   float timeOut);

  static std::string RemoteGetValueString(const std::string& title, const std::string& defaultValue);
  static int RemoteGetValueInt(const std::string& title, int defaultValue);
  static bool RemoteGetValueBoolean(const std::string& title, bool defaultValue);
  static float RemoteGetValueFloat(const std::string& title, float defaultValue);

  static void LogEvent(const std::string& eventName, const AnalyticsParams& params = {});
  static void SetUser(const std::string& title, const std::string& property);
  static void LogStatus();
};
