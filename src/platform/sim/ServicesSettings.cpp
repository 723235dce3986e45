/*
 * Loads the services settings into one process-wide session and delivers the simulated services'
 * delayed answers on the frame clock. Configure ends the previous session, reads the file, stores
 * the result under the session lock and only then opens the services, so that they find the new
 * settings and data folder in place. Answers wait in a separate schedule: After and OnWorkerAfter
 * add entries, and Pump, hooked to the engine's input event, takes out the due ones and runs them.
 * Shutdown goes the other way, dropping answers before it closes the services and clears the
 * session.
 */
#include "platform/sim/ServicesSettings.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sim/AdNetwork.h"
#include "platform/sim/Analytics.h"
#include "platform/sim/Attribution.h"
#include "platform/sim/ConsentService.h"
#include "platform/sim/CrashReports.h"
#include "platform/sim/RemoteConfig.h"

using nlohmann::json;

namespace {

const char* kTag = "[Services] ";

// The two parts can differ: a text such as [1] is JSON, so root is set, but it is no object, so
// settings stays empty.
struct FileContents {
  std::optional<ServicesSettings> settings;  // nothing: the defaults are used
  std::optional<json> root;                  // the whole text, when it is JSON at all
};

FileContents ReadFile(const std::string& path) {
  FileContents out;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error(std::string(kTag) + "Cannot read the services settings file " + path + "; using the defaults.");
    return out;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    out.root = json::parse(text.str());
  } catch (const json::exception& e) {
    Log::Error(std::string(kTag) + "The services settings file " + path + " does not parse: " +
               Services::ParseErrorText(e) + "; using the defaults.");
    return out;
  }
  std::string error;
  std::vector<std::string> problems;
  out.settings = Services::FromJson(*out.root, error, &problems);
  if (!out.settings)
    Log::Error(std::string(kTag) + "The services settings file " + path + " does not parse: " + error +
               "; using the defaults.");
  Services::ReportProblems(path, problems);
  return out;
}

}  // namespace

// The full stop is added here, so the problem texts must come without one.
void Services::ReportProblems(const std::string& path, const std::vector<std::string>& problems) {
  for (const std::string& p : problems) Log::Warning(std::string(kTag) + path + ": " + p + ".");
}

std::optional<ServicesSettings> Services::LoadFile(const std::string& path) { return ReadFile(path).settings; }

// ---------------------------------------------------------------------------------------------
// Session

namespace {

struct Session {
  std::mutex mutex;
  ServicesSettings settings;
  std::string dataDir;
  json root = json::object();  // the settings file as read; empty without one
  std::string file;            // the settings file in force; empty without one
};

Session& TheSession() {
  static Session session;
  return session;
}

}  // namespace

std::string Services::SettingsPath(const std::string& dataDir, const std::string& servicesFile) {
  // A file named by the caller wins even if it does not exist; ReadFile then reports it instead of
  // quietly falling back to services.json.
  if (!servicesFile.empty() || dataDir.empty()) return servicesFile;
  std::string inDataDir = (std::filesystem::path(dataDir) / "services.json").string();
  std::error_code ec;
  // With the error_code overload, a folder that cannot be examined counts as having no file
  // instead of throwing.
  return std::filesystem::exists(inDataDir, ec) ? inDataDir : std::string();
}

const ServicesSettings& Services::Configure(const std::string& dataDir, const std::string& servicesFile) {
  Shutdown();
  std::string path = Services::SettingsPath(dataDir, servicesFile);
  FileContents loaded;
  if (!path.empty()) loaded = ReadFile(path);
  Session& s = TheSession();
  {
    // The lock ends before the services open below. The mutex is not recursive, so a call to
    // SetSettings made while it was held would deadlock.
    std::lock_guard lock(s.mutex);
    s.settings = loaded.settings ? *loaded.settings : ServicesSettings{};
    s.dataDir = dataDir;
    // Any JSON that is not an object is replaced by an empty one, so rawSettings() can be relied
    // on to be an object.
    s.root = loaded.root && loaded.root->is_object() ? *loaded.root : json::object();
    s.file = loaded.root ? path : std::string();
  }
  if (!dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
  }
  Application::SetInternetReachability(s.settings.network.reachability);
  AnalyticsService::Open();
  CrashReports::Open();
  RemoteConfigService::Open();
  AttributionService::Open();
  // The ad network and the consent service read their own sections of the same file. A file
  // that is not JSON has been reported once already; they then start from their defaults.
  AdNetwork::Configure("", s.file);
  ConsentService::ConfigureFromServices();
  Log::Info(std::string(kTag) + "Simulated services configured from " +
            (loaded.settings ? path : std::string("built-in defaults")));
  return s.settings;
}

void Services::Shutdown() {
  // Pending answers go first, so no worker thread is left when the services close. The session is
  // cleared last, so a Close that asks for the data folder still gets it.
  CancelPending();
  AttributionService::Close();
  RemoteConfigService::Close();
  CrashReports::Close();
  AnalyticsService::Close();
  Session& s = TheSession();
  std::lock_guard lock(s.mutex);
  s.dataDir.clear();
  s.settings = ServicesSettings{};
  s.root = json::object();
  s.file.clear();
}

const nlohmann::json& Services::rawSettings() { return TheSession().root; }

// The pointer leads into the session's own root. Configure and Shutdown assign a new root, so it
// must not be kept across either.
const nlohmann::json* Services::Section(const std::string& name) {
  const json& root = TheSession().root;
  auto it = root.find(name);
  return it == root.end() ? nullptr : &*it;
}

const std::string& Services::settingsFile() { return TheSession().file; }

const ServicesSettings& Services::settings() { return TheSession().settings; }

// Only the typed settings change: Section() still shows the file as read, and the reachability
// given to Application by Configure is not updated.
void Services::SetSettings(const ServicesSettings& settings) {
  Session& s = TheSession();
  std::lock_guard lock(s.mutex);
  s.settings = settings;
}

const std::string& Services::dataDir() { return TheSession().dataDir; }

std::string Services::DataFile(const std::string& name) {
  const std::string& dir = dataDir();
  if (dir.empty()) return "";
  return (std::filesystem::path(dir) / name).string();
}

// ---------------------------------------------------------------------------------------------
// Answers due on the frame clock

namespace {

// A thread that sleeps until it is told to run its work or to give up. It must be joined before
// this object goes, because destroying a joinable std::thread ends the program.
struct Worker {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable cv;
  bool go = false;
  bool cancel = false;

  void Release(bool run) {
    {
      // The flag is set under the mutex so that the thread cannot miss the wake-up between testing
      // its condition and falling asleep.
      std::lock_guard lock(mutex);
      (run ? go : cancel) = true;
    }
    cv.notify_one();
    if (thread.joinable()) thread.join();
  }
};

struct Pending {
  double due;
  // Order of asking, which breaks ties between equal due times.
  std::uint64_t seq;
  std::function<void()> work;
  std::shared_ptr<Worker> worker;  // set: the work runs on that thread
};

struct Schedule {
  std::mutex mutex;
  std::vector<Pending> pending;
  std::uint64_t nextSeq = 1;
  bool hooked = false;
  std::function<std::int64_t()> clock;

  // No worker thread may outlive the program.
  ~Schedule() { DropAll(); }

  // Entries are swapped out under the lock and released after it, so no thread is joined while the
  // schedule is locked. A second call finds an empty list.
  void DropAll() {
    std::vector<Pending> dropped;
    {
      std::lock_guard lock(mutex);
      dropped.swap(pending);
    }
    for (Pending& p : dropped)
      if (p.worker) p.worker->Release(false);
  }
};

Schedule& TheSchedule() {
  static Schedule schedule;
  return schedule;
}

void Pump() {
  Schedule& s = TheSchedule();
  // The small slack absorbs rounding. An answer asked for at 0.1 with a delay of 0.2 is due at
  // 0.30000000000000004, which a clock reading of 0.3 would otherwise miss by a frame.
  double now = Time::realtimeSinceStartup() + 1e-9;
  std::vector<Pending> due;
  {
    std::lock_guard lock(s.mutex);
    // Entries still waiting move to the front in their old order; those from split onward are due
    // and leave the list.
    auto split = std::stable_partition(s.pending.begin(), s.pending.end(),
                                       [now](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(s.pending.end()));
    s.pending.erase(split, s.pending.end());
  }
  // The earlier due time runs first and the order of asking only decides ties. In a frame at 1.0,
  // an answer due at 0.5 runs before one due at 0.9 even if it was asked for later.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  // The lock is no longer held, so work may itself call After. What it adds goes to the pending
  // list, not to this batch, so even a delay of 0 waits for the next Pump.
  for (Pending& p : due) {
    if (p.worker) {
      p.worker->Release(true);
      continue;
    }
    // Caught per answer, so that one failing callback does not keep the rest of the batch from
    // running.
    try {
      p.work();
    } catch (const std::exception& e) {
      Log::Exception(e, "Simulated service");
    }
  }
}

// Handlers are added on the first request only. The flag is not reset by Shutdown, since a second
// subscription would pump twice per frame.
void EnsureHooked() {
  Schedule& s = TheSchedule();
  if (s.hooked) return;
  s.hooked = true;
  Engine::onInput.Add([] { Pump(); });
  // A reset destroys the objects that pending answers would reach.
  Engine::onReset.Add([] { Services::CancelPending(); });
}

void Add(double seconds, std::function<void()> work, std::shared_ptr<Worker> worker) {
  EnsureHooked();
  Schedule& s = TheSchedule();
  std::lock_guard lock(s.mutex);
  s.pending.push_back({Time::realtimeSinceStartup() + std::max(0.0, seconds), s.nextSeq++, std::move(work),
                       std::move(worker)});
}

}  // namespace

void Services::After(double seconds, std::function<void()> work) { Add(seconds, std::move(work), nullptr); }

void Services::OnWorkerAfter(double seconds, std::function<void()> work) {
  auto worker = std::make_shared<Worker>();
  // The thread gets a plain pointer, not a share in the ownership. The pending entry keeps the
  // worker alive until Release has joined the thread.
  Worker* w = worker.get();
  worker->thread = std::thread([w, work = std::move(work)] {
    std::unique_lock lock(w->mutex);
    w->cv.wait(lock, [w] { return w->go || w->cancel; });
    bool run = w->go;
    lock.unlock();
    if (!run) return;
    // An exception that left the thread function would end the whole program.
    try {
      work();
    } catch (const std::exception& e) {
      Log::Exception(e, "Simulated service worker");
    }
  });
  Add(seconds, {}, std::move(worker));
}

void Services::CancelPending() { TheSchedule().DropAll(); }

// Counts waiting answers only; those Pump has already taken out for the current frame are not
// included.
int Services::PendingCount() {
  Schedule& s = TheSchedule();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.pending.size());
}

std::int64_t Services::NowMs() {
  Schedule& s = TheSchedule();
  if (s.clock) return s.clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The clock lives in the schedule, not in the session, and Shutdown does not clear it, so a test
// has to restore it itself.
void Services::SetClock(std::function<std::int64_t()> clock) { TheSchedule().clock = std::move(clock); }
