/*
 * Keeps the analytics records of a session in one shared state, both in memory and as JSON lines
 * in a file. LogEvent and SetUserProperty each build a record and pass it to Record, which stamps
 * it, writes it and stores it under the state's mutex. Open attaches the file at the start of a
 * session, and Close detaches it and resets the state. The dependency check stands apart: it turns
 * a configured name into a status and reports it later from a worker thread.
 */
#include "platform/sim/Analytics.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Time.h"
#include "platform/sim/JsonlFile.h"
#include "platform/sim/ServicesSettings.h"

namespace {

// Record adds one record at a time, so dropping one is enough to hold this limit: the 10001st
// pushes out the first.
constexpr std::size_t kMaxKept = 10000;

struct State {
  std::mutex mutex;
  bool collection = true;
  std::vector<AnalyticsRecord> records;
  JsonlFile file;
};

State& TheState() {
  static State state;
  return state;
}

// The ordered JSON type keeps keys in the order they are set here. If two parameters share a name,
// the later value is written, while Param finds the earlier one.
nlohmann::ordered_json ToJson(const AnalyticsRecord& r) {
  nlohmann::ordered_json line;
  line["type"] = r.type;
  line["name"] = r.name;
  // Every line has "params", so a reader can treat all lines alike; a user property has none.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const AnalyticsParameter& p : r.params) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  line["params"] = params;
  if (r.type != "event") line["value"] = r.value;
  line["timestamp"] = r.timestamp;
  line["frame"] = r.frame;
  return line;
}

// Takes the mutex itself, which is not recursive, so callers must not hold it.
void Record(AnalyticsRecord record) {
  record.timestamp = Time::realtimeSinceStartup();
  record.frame = Time::frameCount();
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  // The text is made before the record is moved away on the next line.
  s.file.Append(ToJson(record).dump());
  s.records.push_back(std::move(record));
  // A long run keeps only the latest records in memory; the file has them all.
  if (s.records.size() > kMaxKept) s.records.erase(s.records.begin());
}

}  // namespace

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// Walks the enum from 0 up, so its values must stay without gaps and UnavailableOther must stay
// last. The match is exact: "UnavailableInvalid" gives 2, an unknown name gives nothing.
std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name) {
  for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i)
    if (name == ToString(static_cast<DependencyStatus>(i))) return static_cast<DependencyStatus>(i);
  return std::nullopt;
}

void PlatformServices::CheckAndFixDependenciesAsync(std::function<void(std::optional<DependencyStatus>)> done) {
  const ServicesSettings::Platform& p = Services::settings().platform;
  // Resolved now and captured by value, so a later change of the settings does not alter an answer
  // already due.
  std::optional<DependencyStatus> result = DependencyStatusFromName(p.dependencyStatus);
  Services::OnWorkerAfter(p.dependencyCheckSeconds, [done = std::move(done), result] {
    if (done) done(result);
  });
}

// The pointer leads into this record's own list and is valid only while that list is unchanged.
const AnalyticsParameterValue* AnalyticsRecord::Param(const std::string& key) const {
  for (const AnalyticsParameter& p : params)
    if (p.name == key) return &p.value;
  return nullptr;
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
  const std::string& error = Services::settings().platform.analyticsError;
  // Thrown before the flag is touched, so a refused switch-on leaves collection as it was.
  // Switching off ignores the configured error.
  if (enabled && !error.empty()) throw std::runtime_error(error);
  std::lock_guard lock(TheState().mutex);
  TheState().collection = enabled;
}

bool AnalyticsService::collectionEnabled() {
  std::lock_guard lock(TheState().mutex);
  return TheState().collection;
}

void AnalyticsService::LogEvent(const std::string& name, std::vector<AnalyticsParameter> params) {
  if (!collectionEnabled()) return;
  AnalyticsRecord r;
  r.type = "event";
  r.name = name;
  r.params = std::move(params);
  Record(std::move(r));
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
  if (!collectionEnabled()) return;
  AnalyticsRecord r;
  r.type = "user_property";
  r.name = name;
  r.value = value;
  Record(std::move(r));
}

std::vector<AnalyticsRecord> AnalyticsService::Records() {
  std::lock_guard lock(TheState().mutex);
  return TheState().records;
}

// Records() returns a copy, so moving matches out of it leaves the kept records intact.
std::vector<AnalyticsRecord> AnalyticsService::Events(const std::string& name) {
  std::vector<AnalyticsRecord> out;
  for (AnalyticsRecord& r : Records())
    if (r.type == "event" && r.name == name) out.push_back(std::move(r));
  return out;
}

void AnalyticsService::ClearRecords() {
  std::lock_guard lock(TheState().mutex);
  TheState().records.clear();
}

void AnalyticsService::Open() {
  std::string path = Services::DataFile("analytics.jsonl");
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  if (!path.empty()) s.file.Open(path, Services::settings().sinks.rotateAtBytes);
}

// Collection goes back on, so a session that switched it off does not silence the next one.
void AnalyticsService::Close() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.file.Close();
  s.records.clear();
  s.collection = true;
}
