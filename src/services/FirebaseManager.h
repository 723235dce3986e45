#pragma once
// The game's one front to analytics, remote configuration and crash reports. All operations
// are static so that any part of the game can log without holding a reference; calls made
// before analytics is ready are dropped, so logging never fails the caller.
//
// One persistent object: the first becomes `instance` and survives scene loads, a later one
// destroys itself. Each service has a readiness status; the platform-services status belongs
// to the instance. Information and warning lines of the client are written only while the
// debug mode is on; errors always are. While the debug mode is on no event is sent and the
// remote fetch ignores its cache.
//
// Threads: the platform dependency check completes on a worker thread and only writes the
// instance's status (atomically); the main-thread routine polls it once per frame. Everything
// else runs on the main thread.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "services/FirebaseEvent.h"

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

  // ---- Wiring set by the game's data side (empty: not available) ----------------------------
  // The live configuration as a JSON object of its stored fields, for LogStatus.
  static inline std::function<std::string()> configurationJson;
  // Whether a player profile exists, for SetUserId.
  static inline std::function<bool()> hasProfile;

  // ---- State ------------------------------------------------------------------------------
  static FirebaseManager* instance();
  // The platform-services status; Faulted when there is no instance.
  static FirebaseStatus Status();
  static FirebaseStatus AnalyticStatus() { return analyticStatus_; }
  static FirebaseStatus RemoteStatus() { return remoteStatus_; }
  static FirebaseStatus MessageStatus() { return messageStatus_; }
  // The defaults last registered.
  static const RemoteDefaults& DefaultRemoteConfig() { return defaultRemoteConfig_; }

  // ---- Operations used by the game ----------------------------------------------------------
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

  // ---- Framework operations (not called by the game) ----------------------------------------
  // These reach the services directly: no event-name normalisation, no debug-mode drop. With no
  // instance or analytics not ready they warn and do nothing.
  template <typename Item>
  static void LogItem(const std::string& eventName, const Item& itemData) {
    if (!ReadyForFramework()) return;
    LogEvent(eventName, {{"itemDd", itemData.id}, {"isOwner", itemData.isOwner}, {"isUnlocked", itemData.isUnlocked}});
  }
  static void LogEarnVirtualCurrency(long long value, const std::string& name);
  static void LogSpendVirtualCurrency(long long value, const std::string& name);
  static void LogTutorial(int step, bool complete, int totalStep);
  static void LogLevelUp(long long level, const std::string& levelName, const std::string& characterId,
                         const std::string& gameMode);
  static void LogLevelStart(long long index, const std::string& levelName);
  static void LogLevelEnd(long long index, const std::string& levelName);
  static void LogException(const std::exception& ex);
  static void LogATTrackingStatus();
  static void SetUserId();
  static std::optional<std::vector<std::uint8_t>> RemoteGetValueArray(const std::string& title);
  // True when the device reaches the internet through a carrier or a local network.
  static bool IsConnected();

  // ---- Normalisation (exposed for tests and for callers that build names) --------------------
  // At most 32 characters, lower case, "ı" as "i", "." as "_".
  static std::string NormalizeEventName(const std::string& eventName);
  // The parameter key lower-cased.
  static std::string NormalizeParameterName(const std::string& key);
  // Without "_": "_" before every capital A-Z inside a word, then lower case; "ı" as "i".
  static std::string NormalizeTextValue(const std::string& value);

  void Awake() override;
  void OnDestroy() override;

 private:
  static bool ReadyForFramework();
  static void SetStatus(FirebaseStatus status);
  // Asks the service for a fetch; `status` gets the outcome on the main thread, or never when a
  // late success is dropped.
  static void FetchAsync(std::function<void(FirebaseStatus)> status, int cacheExpirationHours);
  static void ResetServiceStates();

  std::atomic<FirebaseStatus> status_{FirebaseStatus::UnAvailable};

  static inline std::atomic<FirebaseManager*> instance_{nullptr};
  static inline FirebaseStatus analyticStatus_ = FirebaseStatus::Initialing;
  static inline FirebaseStatus remoteStatus_ = FirebaseStatus::Initialing;
  static inline FirebaseStatus messageStatus_ = FirebaseStatus::Initialing;
  static inline RemoteDefaults defaultRemoteConfig_;
};
