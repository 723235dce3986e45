/*
 * Collects exceptions as crash records in memory and, when there is a path for it, in a JSON-lines
 * file. Caught exceptions from LogException and exception lines from the log sink both end in
 * Report, which stamps them with time and frame. One mutex guards the records, the file and the
 * sink id.
 */
#include "platform/sim/CrashReports.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sim/JsonlFile.h"
#include "platform/sim/ServicesSettings.h"

namespace {

constexpr std::size_t kMaxKept = 10000;

struct State {
  std::mutex mutex;
  std::vector<CrashReport> reports;
  JsonlFile file;
  int sink = 0;
};

State& TheState() {
  static State state;
  return state;
}

// typeid of the reference gives the thrown object's own type, not std::exception. __cxa_demangle
// allocates with malloc, hence std::free; when it fails, the raw name is used.
std::string TypeName(const std::exception& e) {
  const char* raw = typeid(e).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : raw;
}

void Report(CrashReport report) {
  if (!Services::settings().crash.collectionEnabled) return;
  report.timestamp = Time::realtimeSinceStartup();
  report.frame = Time::frameCount();
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  if (s.file.isOpen()) {
    nlohmann::ordered_json line;
    line["kind"] = report.kind;
    line["type"] = report.type;
    line["message"] = report.message;
    line["timestamp"] = report.timestamp;
    line["frame"] = report.frame;
    s.file.Append(line.dump());
  }
  s.reports.push_back(std::move(report));
  // A long run keeps only the latest records in memory; the file has them all.
  if (s.reports.size() > kMaxKept) s.reports.erase(s.reports.begin());
}

}  // namespace

void CrashReports::LogException(const std::exception& e) { Report({"non_fatal", TypeName(e), e.what()}); }

std::vector<CrashReport> CrashReports::Reports() {
  std::lock_guard lock(TheState().mutex);
  return TheState().reports;
}

void CrashReports::Open() {
  State& s = TheState();
  std::string path = Services::DataFile("crash_reports.jsonl");
  {
    std::lock_guard lock(s.mutex);
    if (!path.empty()) s.file.Open(path, Services::settings().sinks.rotateAtBytes);
  }
  // The level filter also keeps out the warnings JsonlFile logs while Report holds the mutex,
  // which could otherwise lock it a second time.
  int sink = Log::AddSink([](const LogLine& line) {
    if (line.level == LogLevel::Exception) Report({"logged_exception", "exception", line.text});
  });
  std::lock_guard lock(s.mutex);
  s.sink = sink;
}

void CrashReports::Close() {
  State& s = TheState();
  int sink = 0;
  {
    std::lock_guard lock(s.mutex);
    // The id is taken and zeroed under the lock, so a second Close finds 0 and removes nothing.
    sink = s.sink;
    s.sink = 0;
    s.file.Close();
    s.reports.clear();
  }
  if (sink) Log::RemoveSink(sink);
}
