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

std::vector<std::string> ServicesSettings::Secrets() const {
  std::vector<std::string> out;
  for (const std::string* s : {&platform.apiKey, &platform.appId, &attribution.devKey, &inGameAds.apiKey,
                               &inGameAds.androidKey, &inGameAds.iphoneKey})
    if (!s->empty()) out.push_back(*s);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Settings file

namespace {

const char* kTag = "[Services] ";

struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Sections of the same file that other simulations read for themselves (Services::Section).
bool OwnedElsewhere(const std::string& key) { return key == "ads" || key == "consent"; }

// Reads the fields of one JSON object, naming the field in every error, and notes the keys that
// no field asked for.
class Section {
 public:
  Section(const json& root, std::string path, std::vector<std::string>* unknown)
      : path_(std::move(path)), unknown_(unknown) {
    if (!root.is_object()) throw FieldError(Name() + "must be an object");
    object_ = &root;
  }
  ~Section() {
    if (!unknown_) return;
    for (auto& [key, value] : object_->items())
      if (!seen_.count(key) && !(path_.empty() && OwnedElsewhere(key)))
        unknown_->push_back(path_.empty() ? key : path_ + "." + key);
  }

  const json* Find(const std::string& key) {
    seen_.insert(key);
    auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
  }
  Section Child(const std::string& key) {
    static const json empty = json::object();
    const json* v = Find(key);
    return Section(v ? *v : empty, Path(key), v ? unknown_ : nullptr);
  }
  void Text(const std::string& key, std::string& out) {
    if (const json* v = Find(key)) {
      if (!v->is_string()) throw FieldError(Path(key) + ": must be a text");
      out = v->get<std::string>();
    }
  }
  void Number(const std::string& key, double& out) {
    if (const json* v = Find(key)) {
      if (!v->is_number()) throw FieldError(Path(key) + ": must be a number");
      out = v->get<double>();
      if (out < 0) throw FieldError(Path(key) + ": must not be negative");
    }
  }
  void Integer(const std::string& key, int& out) {
    if (const json* v = Find(key)) {
      if (!v->is_number_integer()) throw FieldError(Path(key) + ": must be a whole number");
      out = v->get<int>();
    }
  }
  void Flag(const std::string& key, bool& out) {
    if (const json* v = Find(key)) {
      if (!v->is_boolean()) throw FieldError(Path(key) + ": must be true or false");
      out = v->get<bool>();
    }
  }
  void OneOf(const std::string& key, std::string& out, std::initializer_list<const char*> allowed) {
    std::string value = out;
    Text(key, value);
    for (const char* a : allowed)
      if (value == a) {
        out = value;
        return;
      }
    std::string list;
    for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    throw FieldError(Path(key) + ": \"" + value + "\" is not one of " + list);
  }
  const json& object() const { return *object_; }
  std::string Path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

 private:
  std::string Name() const { return path_.empty() ? "the settings " : path_ + " "; }
  const json* object_ = nullptr;
  std::string path_;
  std::vector<std::string>* unknown_;
  std::set<std::string> seen_;
};


// Published values are texts to the service; numbers and flags keep their JSON spelling.
std::string PublishedText(const std::string& path, const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) throw FieldError(path + ": a published value must not be null");
  return v.dump();
}

NetworkReachability ParseReachability(const std::string& path, const std::string& text) {
  if (text == "NotReachable") return NetworkReachability::NotReachable;
  if (text == "CarrierDataNetwork" || text == "ReachableViaCarrierDataNetwork")
    return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (text == "LocalAreaNetwork" || text == "ReachableViaLocalAreaNetwork")
    return NetworkReachability::ReachableViaLocalAreaNetwork;
  throw FieldError(path + ": \"" + text + "\" is not one of NotReachable, CarrierDataNetwork, LocalAreaNetwork");
}

const char* ReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "CarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "LocalAreaNetwork";
  }
  return "LocalAreaNetwork";
}

ServicesSettings Read(const json& root, std::vector<std::string>* unknown) {
  ServicesSettings s;
  Section top(root, "", unknown);
  {
    Section n = top.Child("network");
    std::string reach = ReachabilityName(s.network.reachability);
    n.Text("reachability", reach);
    s.network.reachability = ParseReachability(n.Path("reachability"), reach);
  }
  {
    Section p = top.Child("platform");
    p.Text("apiKey", s.platform.apiKey);
    p.Text("appId", s.platform.appId);
    p.Text("projectId", s.platform.projectId);
    p.OneOf("dependencyStatus", s.platform.dependencyStatus,
            {"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavailableMissing",
             "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther",
             "None"});
    p.Number("dependencyCheckSeconds", s.platform.dependencyCheckSeconds);
    p.Text("analyticsError", s.platform.analyticsError);
  }
  {
    Section r = top.Child("remoteConfig");
    if (const json* published = r.Find("published")) {
      if (!published->is_object()) throw FieldError("remoteConfig.published: must be an object");
      for (auto& [key, value] : published->items())
        s.remoteConfig.published[key] = PublishedText("remoteConfig.published." + key, value);
    }
    r.Number("defaultsSeconds", s.remoteConfig.defaultsSeconds);
    r.OneOf("defaultsOutcome", s.remoteConfig.defaultsOutcome, {"Completed", "Canceled", "Faulted", "Pending"});
    r.Number("fetchSeconds", s.remoteConfig.fetchSeconds);
    r.OneOf("fetchOutcome", s.remoteConfig.fetchOutcome,
            {"Success", "Error", "Invalid", "Pending", "Faulted", "Canceled", "ServiceException", "Exception"});
    r.Flag("throttled", s.remoteConfig.throttled);
    r.Integer("throttleMaxFetches", s.remoteConfig.throttleMaxFetches);
    r.Number("throttleWindowMinutes", s.remoteConfig.throttleWindowMinutes);
  }
  {
    Section c = top.Child("crash");
    c.Flag("collectionEnabled", s.crash.collectionEnabled);
  }
  {
    Section a = top.Child("attribution");
    a.Text("devKey", s.attribution.devKey);
    a.Text("appleAppId", s.attribution.appleAppId);
    a.Text("appsFlyerId", s.attribution.appsFlyerId);
    a.Number("conversionSeconds", s.attribution.conversionSeconds);
    a.Flag("conversionSucceeds", s.attribution.conversionSucceeds);
    a.Text("conversionError", s.attribution.conversionError);
    if (const json* data = a.Find("conversionData")) {
      if (!data->is_object()) throw FieldError("attribution.conversionData: must be an object");
      s.attribution.conversionData = *data;
    }
  }
  {
    Section g = top.Child("inGameAds");
    g.Text("apiKey", s.inGameAds.apiKey);
    g.Text("androidKey", s.inGameAds.androidKey);
    g.Text("iphoneKey", s.inGameAds.iphoneKey);
  }
  return s;
}

}  // namespace

// A parse error says where the text broke, never what it held there: a key may sit at that
// place. The parser quotes the token it was reading after "; last read:".
std::string Services::ParseErrorText(const nlohmann::json::exception& e) {
  std::string what = e.what();
  std::size_t at = what.find("; last read:");
  if (at == std::string::npos) return what;
  std::size_t expected = what.rfind("; expected ");
  std::string tail = expected != std::string::npos && expected > at ? what.substr(expected) : std::string();
  return what.substr(0, at) + tail;
}

std::optional<ServicesSettings> Services::Parse(const std::string& text, std::string& error) {
  try {
    return Read(json::parse(text), nullptr);
  } catch (const json::exception& e) {
    error = Services::ParseErrorText(e);
  } catch (const FieldError& e) {
    error = e.what();
  }
  return std::nullopt;
}

namespace {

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
  std::vector<std::string> unknown;
  try {
    out.root = json::parse(text.str());
    out.settings = Read(*out.root, &unknown);
    for (const std::string& key : unknown)
      Log::Warning(std::string(kTag) + path + ": unknown setting " + key + " is ignored.");
  } catch (const json::exception& e) {
    Log::Error(std::string(kTag) + "The services settings file " + path + " does not parse: " + Services::ParseErrorText(e) +
               "; using the defaults.");
  } catch (const FieldError& e) {
    Log::Error(std::string(kTag) + "The services settings file " + path + " does not parse: " + e.what() +
               "; using the defaults.");
  }
  return out;
}

}  // namespace

std::optional<ServicesSettings> Services::LoadFile(const std::string& path) { return ReadFile(path).settings; }

json Services::ToJson(const ServicesSettings& s) {
  json published = json::object();
  for (auto& [key, value] : s.remoteConfig.published) published[key] = value;
  return {
      {"network", {{"reachability", ReachabilityName(s.network.reachability)}}},
      {"platform",
       {{"apiKey", s.platform.apiKey},
        {"appId", s.platform.appId},
        {"projectId", s.platform.projectId},
        {"dependencyStatus", s.platform.dependencyStatus},
        {"dependencyCheckSeconds", s.platform.dependencyCheckSeconds},
        {"analyticsError", s.platform.analyticsError}}},
      {"remoteConfig",
       {{"published", published},
        {"defaultsSeconds", s.remoteConfig.defaultsSeconds},
        {"defaultsOutcome", s.remoteConfig.defaultsOutcome},
        {"fetchSeconds", s.remoteConfig.fetchSeconds},
        {"fetchOutcome", s.remoteConfig.fetchOutcome},
        {"throttled", s.remoteConfig.throttled},
        {"throttleMaxFetches", s.remoteConfig.throttleMaxFetches},
        {"throttleWindowMinutes", s.remoteConfig.throttleWindowMinutes}}},
      {"crash", {{"collectionEnabled", s.crash.collectionEnabled}}},
      {"attribution",
       {{"devKey", s.attribution.devKey},
        {"appleAppId", s.attribution.appleAppId},
        {"appsFlyerId", s.attribution.appsFlyerId},
        {"conversionSeconds", s.attribution.conversionSeconds},
        {"conversionSucceeds", s.attribution.conversionSucceeds},
        {"conversionError", s.attribution.conversionError},
        {"conversionData", s.attribution.conversionData}}},
      {"inGameAds",
       {{"apiKey", s.inGameAds.apiKey}, {"androidKey", s.inGameAds.androidKey}, {"iphoneKey", s.inGameAds.iphoneKey}}},
  };
}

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

const ServicesSettings& Services::Configure(const std::string& dataDir, const std::string& servicesFile) {
  Shutdown();
  std::string path = servicesFile;
  if (path.empty() && !dataDir.empty()) {
    std::string inDataDir = (std::filesystem::path(dataDir) / "services.json").string();
    std::error_code ec;
    if (std::filesystem::exists(inDataDir, ec)) path = inDataDir;
  }
  FileContents loaded;
  if (!path.empty()) loaded = ReadFile(path);
  Session& s = TheSession();
  {
    std::lock_guard lock(s.mutex);
    s.settings = loaded.settings ? *loaded.settings : ServicesSettings{};
    s.dataDir = dataDir;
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

const nlohmann::json* Services::Section(const std::string& name) {
  const json& root = TheSession().root;
  auto it = root.find(name);
  return it == root.end() ? nullptr : &*it;
}

const std::string& Services::settingsFile() { return TheSession().file; }

const ServicesSettings& Services::settings() { return TheSession().settings; }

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

struct Worker {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable cv;
  bool go = false;
  bool cancel = false;

  void Release(bool run) {
    {
      std::lock_guard lock(mutex);
      (run ? go : cancel) = true;
    }
    cv.notify_one();
    if (thread.joinable()) thread.join();
  }
};

struct Pending {
  double due;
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
  double now = Time::realtimeSinceStartup() + 1e-9;
  std::vector<Pending> due;
  {
    std::lock_guard lock(s.mutex);
    auto split = std::stable_partition(s.pending.begin(), s.pending.end(),
                                       [now](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(s.pending.end()));
    s.pending.erase(split, s.pending.end());
  }
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (Pending& p : due) {
    if (p.worker) {
      p.worker->Release(true);
      continue;
    }
    try {
      p.work();
    } catch (const std::exception& e) {
      Log::Exception(e, "Simulated service");
    }
  }
}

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
  Worker* w = worker.get();
  worker->thread = std::thread([w, work = std::move(work)] {
    std::unique_lock lock(w->mutex);
    w->cv.wait(lock, [w] { return w->go || w->cancel; });
    bool run = w->go;
    lock.unlock();
    if (!run) return;
    try {
      work();
    } catch (const std::exception& e) {
      Log::Exception(e, "Simulated service worker");
    }
  });
  Add(seconds, {}, std::move(worker));
}

void Services::CancelPending() { TheSchedule().DropAll(); }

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

void Services::SetClock(std::function<std::int64_t()> clock) { TheSchedule().clock = std::move(clock); }
