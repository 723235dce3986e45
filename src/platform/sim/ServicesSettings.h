#pragma once
// The simulated outside services: their settings file and the runtime they share.
//
// Settings come from a JSON file: the runner's `--services FILE`, else `<data dir>/services.json`
// when it exists, else the defaults compiled in here (content/services.json holds the same
// values, every section listed, for a tester to copy). A file that is not a JSON object is
// reported as an error naming the file and the reason (never the text it holds), and the defaults
// are used instead. Within a file that is, each field stands alone: a field of the wrong kind or
// outside its sane range keeps its default with a warning naming the field (and the range), and
// every other field still applies. Unknown keys are named in a warning too.
//
// Service keys (the attribution developer key, the platform API keys, the in-game ad keys) are
// settings like any other. They are never written to the console, the log file or the sinks.
//
// Timing: a service's answer is due a number of seconds later on the frame clock
// (`Time::realtimeSinceStartup()`), and is delivered at the start of the first frame at or past
// that moment. Nothing sleeps, so a headless run lands every answer in the same frame each time.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"

struct ServicesSettings {
  struct Network {
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  } network;

  // The platform services bundle: dependency check, analytics, remote configuration, crashes.
  struct Platform {
    std::string apiKey;
    std::string appId;
    std::string projectId;
    std::string dependencyStatus = "Available";  // a DependencyStatus name, or "None": no result
    double dependencyCheckSeconds = 0.1;
    std::string analyticsError;  // not empty: switching analytics collection on fails with it
  } platform;

  struct RemoteConfig {
    std::map<std::string, std::string> published;  // the console's values, as texts
    double defaultsSeconds = 0;
    std::string defaultsOutcome = "Completed";  // Completed, Canceled, Faulted or Pending
    double fetchSeconds = 0.4;
    // Success (the normal service), Error, Invalid, Pending, Faulted, Canceled,
    // ServiceException or Exception.
    std::string fetchOutcome = "Success";
    bool throttled = false;      // every network fetch is refused
    int throttleMaxFetches = 5;  // network fetches allowed per window
    double throttleWindowMinutes = 60;
  } remoteConfig;

  struct Crash {
    bool collectionEnabled = true;
  } crash;

  struct Attribution {
    std::string devKey;  // 22 letters and digits; set by the operator
    std::string appleAppId;
    std::string appsFlyerId;  // empty: made up once and kept in the data folder
    double conversionSeconds = 1.0;
    bool conversionSucceeds = true;
    std::string conversionError = "Network error: conversion data unavailable";
    nlohmann::json conversionData = {{"af_status", "Organic"}, {"af_message", "organic install"}};
  } attribution;

  struct InGameAds {
    std::string apiKey = "YOUR_KEY";  // placeholder until an operator sets a real key
    std::string androidKey;
    std::string iphoneKey;
  } inGameAds;

  // The JSON-lines files of the services (analytics, attribution, crash reports): one that
  // would pass the limit is moved aside to "<name>.1.jsonl" (replacing the previous one) and a
  // fresh file is started, so at most two files of each kind are kept.
  struct Sinks {
    static constexpr std::int64_t kMinRotateBytes = 1024;
    static constexpr std::int64_t kMaxRotateBytes = 1024ll * 1024 * 1024;
    std::int64_t rotateAtBytes = 4 * 1024 * 1024;
  } sinks;

  // Every value that is a key, for checks that none of them leaks.
  std::vector<std::string> Secrets() const;
};

namespace Services {

// The runner's one start-up call. Loads the settings, points the sinks at `dataDir` (empty:
// memory only) and starts a fresh session of every simulated service, the ad network and the
// consent service included (they read the "ads" and "consent" sections of the same file).
// Returns the settings in force.
const ServicesSettings& Configure(const std::string& dataDir, const std::string& servicesFile);
// Stops pending answers, joins worker threads, closes the sinks and forgets the session.
void Shutdown();

const ServicesSettings& settings();
// Replaces the settings in force (tests); the sinks and the session stay as they are.
void SetSettings(const ServicesSettings& settings);

// The settings file as read (an empty object without one, or when it is not JSON), and one
// top-level section of it (null when absent), for simulations that read their own section
// ("ads", "consent"); those sections are not reported as unknown settings.
const nlohmann::json& rawSettings();
const nlohmann::json* Section(const std::string& name);
// The settings file in force ("" for the built-in defaults or a file that is not JSON).
const std::string& settingsFile();
// The settings file a start names: `servicesFile`, else `<dataDir>/services.json` when it
// exists, else "" (the built-in defaults).
std::string SettingsPath(const std::string& dataDir, const std::string& servicesFile);

// A JSON error as a log may show it: where the text broke and why, never the text it held there
// (a key may sit at that place).
std::string ParseErrorText(const nlohmann::json::exception& e);

// Parses a settings text. Nothing when it is not a JSON object, with the reason in `error`;
// otherwise the settings, each bad field at its default and one line per problem added to
// `problems` ("remoteConfig.fetchSeconds: 1e+09 is out of range 0 to 600; the default 0.4 is
// used"). The "ads" and "consent" sections are left to their own readers.
std::optional<ServicesSettings> Parse(const std::string& text, std::string& error,
                                      std::vector<std::string>* problems = nullptr);
std::optional<ServicesSettings> FromJson(const nlohmann::json& root, std::string& error,
                                         std::vector<std::string>* problems = nullptr);
// Reads and parses a settings file: an unreadable file or one that is not a JSON object is
// reported as an error and gives nothing; each problem of a field is a warning.
std::optional<ServicesSettings> LoadFile(const std::string& path);
// Writes the problems of one section of `path` as warnings.
void ReportProblems(const std::string& path, const std::vector<std::string>& problems);
nlohmann::json ToJson(const ServicesSettings& settings);

// The data folder of the session, and a file in it ("" when there is none).
const std::string& dataDir();
std::string DataFile(const std::string& name);

// Runs `work` on the main thread at the start of the first frame at least `seconds` after now
// on the frame clock. Answers due in the same frame run in the order they were asked for.
void After(double seconds, std::function<void()> work);
// Runs `work` on a worker thread that is released when the answer is due; the frame waits for
// the thread to finish, so the answer lands in a fixed frame. `work` must not touch objects
// of the scene; it may write atomics, log, or post to the main-thread queue.
void OnWorkerAfter(double seconds, std::function<void()> work);
// Drops every pending answer and joins every worker thread without running its work.
void CancelPending();
int PendingCount();

// The wall clock of the services (cache ages, throttling), in milliseconds since 1970.
std::int64_t NowMs();
// Tests move the wall clock; an empty function restores the system clock.
void SetClock(std::function<std::int64_t()> clock);

}  // namespace Services
