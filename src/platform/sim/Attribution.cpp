/*
 * Plays the part of an attribution service by recording what it is told and answering with
 * configured conversion data. Callers pass the receiver to initSDK, then startSDK records the
 * start and schedules DeliverConversion, which calls the receiver back. Calls that leave a trace
 * go through Record, into memory and the session's file. All state sits behind one mutex, and log
 * messages about dropped calls and receiver callbacks are issued after it is released. Open loads
 * or creates the id, and Close resets the state and raises the session number so that late answers
 * are discarded.
 */
#include "platform/sim/Attribution.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sim/JsonlFile.h"
#include "platform/sim/ServicesSettings.h"

using nlohmann::ordered_json;

const char* ToString(MediationNetwork network) {
  switch (network) {
    case MediationNetwork::GoogleAdMob: return "GoogleAdMob";
    case MediationNetwork::IronSource: return "IronSource";
    case MediationNetwork::ApplovinMax: return "ApplovinMax";
    case MediationNetwork::Custom: return "Custom";
    case MediationNetwork::DirectMonetization: return "DirectMonetization";
  }
  return "Custom";
}

namespace {

constexpr std::size_t kMaxKept = 10000;

const char* kTag = "[AppsFlyer] ";

struct State {
  std::mutex mutex;
  bool debug = false;
  bool adRevenueDebug = false;
  bool started = false;
  int adRevenueStarts = 0;
  int attWaitSeconds = 0;
  std::string devKey;  // memory only
  std::string appId;
  IConversionDataReceiver* receiver = nullptr;
  std::uint64_t session = 1;  // answers due from an older session are not delivered
  std::string id;
  bool firstLaunch = true;
  std::vector<AttributionRecord> records;
  JsonlFile file;
};

State& TheState() {
  static State state;
  return state;
}

// Caller holds the lock.
void Record(State& s, ordered_json line) {
  // Set last, so both stamps end the line: the ordered JSON type keeps keys in insertion order.
  line["timestamp"] = Time::realtimeSinceStartup();
  line["frame"] = Time::frameCount();
  s.file.Append(line.dump());
  s.records.push_back({std::move(line)});
  // A long run keeps only the latest records in memory; the file has them all.
  if (s.records.size() > kMaxKept) s.records.erase(s.records.begin());
}

// Starts from an explicit object so that an empty map is written as {} and not as null.
ordered_json MapJson(const std::map<std::string, std::string>& values) {
  ordered_json j = ordered_json::object();
  for (auto& [k, v] : values) j[k] = v;
  return j;
}

// Builds "<milliseconds>-<19 digits>" from the clock and a hash of the device id and the time. A
// 64-bit hash has up to 20 decimal digits, so short ones are padded on the left and long ones cut:
// 12345 becomes fourteen zeros followed by 12345.
std::string MakeId() {
  std::size_t h = std::hash<std::string>{}(Application::deviceUniqueIdentifier() + std::to_string(Services::NowMs()));
  std::string digits = std::to_string(h);
  while (digits.size() < 19) digits = "0" + digits;
  return std::to_string(Services::NowMs()) + "-" + digits.substr(0, 19);
}

// The id and the first-launch flag live in the data folder.
void LoadOrCreateIdentity(State& s) {
  const ServicesSettings::Attribution& a = Services::settings().attribution;
  std::string path = Services::DataFile("attribution_state.json");
  // Stays true unless a state file is read without an exception, so a damaged file counts as a
  // first launch.
  s.firstLaunch = true;
  s.id.clear();
  if (!path.empty()) {
    std::ifstream in(path);
    if (in) {
      try {
        nlohmann::json j = nlohmann::json::parse(in);
        s.id = j.value("id", "");
        // Comes after the id is read, because a wrongly typed id throws there and must leave the
        // flag true. A file with no id still counts as an earlier launch and gets a new id below.
        s.firstLaunch = false;
      } catch (const nlohmann::json::exception& e) {
        Log::Error(std::string(kTag) + "The state file " + path + " is damaged (" + e.what() + "); starting anew.");
      }
    }
  }
  // A configured id wins over the kept one and is also written to the file, so it remains in use
  // after the setting is emptied.
  if (!a.appsFlyerId.empty()) s.id = a.appsFlyerId;
  if (s.id.empty()) s.id = MakeId();
  if (!path.empty()) {
    // Besides keeping the id, the file's presence is what tells the next Open that this is not the
    // first launch.
    std::ofstream out(path, std::ios::trunc);
    out << nlohmann::json{{"id", s.id}}.dump() << '\n';
  }
}

// Chooses the receiver and payload under the lock but calls the receiver after releasing it, since
// a receiver that calls sendEvent or another method here would otherwise lock the same mutex
// twice.
void DeliverConversion(std::uint64_t session) {
  State& s = TheState();
  const ServicesSettings::Attribution& a = Services::settings().attribution;
  IConversionDataReceiver* receiver = nullptr;
  std::string payload;
  bool success = a.conversionSucceeds;
  {
    std::lock_guard lock(s.mutex);
    // An answer scheduled in session 1 finds session 2 after a Close and is dropped, even if a new
    // receiver is registered by then. After Forget the receiver is null, and no conversion is
    // recorded either.
    if (session != s.session || !s.receiver) return;
    receiver = s.receiver;
    ordered_json line{{"type", "conversion"}, {"success", success}};
    if (success) {
      // Works on a copy, so the flag added below does not end up in the settings. A value
      // configured there takes precedence over the real first-launch state.
      nlohmann::json data = a.conversionData;
      if (!data.contains("is_first_launch")) data["is_first_launch"] = s.firstLaunch;
      payload = data.dump();
      line["data"] = data;
    } else {
      payload = a.conversionError;
      line["error"] = payload;
    }
    Record(s, std::move(line));
  }
  if (success)
    receiver->onConversionDataSuccess(payload);
  else
    receiver->onConversionDataFail(payload);
}

}  // namespace

void AttributionService::setIsDebug(bool debug) {
  std::lock_guard lock(TheState().mutex);
  TheState().debug = debug;
}

bool AttributionService::isDebug() {
  std::lock_guard lock(TheState().mutex);
  return TheState().debug;
}

// The value is only reported in the start record and delays nothing, so it has to be set before
// startSDK to appear there.
void AttributionService::waitForATTUserAuthorizationWithTimeoutInterval(int seconds) {
  std::lock_guard lock(TheState().mutex);
  TheState().attWaitSeconds = seconds;
}

// The receiver is not owned and must stay alive until Forget or Close. It is looked up at delivery
// time, so calling this again before the answer is due redirects the answer to the new receiver.
void AttributionService::initSDK(const std::string& devKey, const std::string& appId,
                                 IConversionDataReceiver* receiver) {
  std::lock_guard lock(TheState().mutex);
  State& s = TheState();
  s.devKey = devKey;
  s.appId = appId;
  s.receiver = receiver;
}

void AttributionService::startSDK() {
  State& s = TheState();
  std::uint64_t session = 0;
  {
    std::lock_guard lock(s.mutex);
    // Only the first start of a session counts; Close makes another one possible.
    if (s.started) return;
    s.started = true;
    session = s.session;
    Record(s, {{"type", "start"}, {"appId", s.appId}, {"debug", s.debug}, {"attWaitSeconds", s.attWaitSeconds}});
    // With no receiver the service still counts as started, but no answer is scheduled, and a
    // receiver registered afterwards will not get one.
    if (!s.receiver) return;
  }
  Services::After(Services::settings().attribution.conversionSeconds, [session] { DeliverConversion(session); });
}

bool AttributionService::isStarted() {
  std::lock_guard lock(TheState().mutex);
  return TheState().started;
}

// Compares first, so an old receiver going away does not remove one that has since replaced it.
void AttributionService::Forget(IConversionDataReceiver* receiver) {
  std::lock_guard lock(TheState().mutex);
  if (TheState().receiver == receiver) TheState().receiver = nullptr;
}

void AttributionService::sendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  State& s = TheState();
  {
    std::lock_guard lock(s.mutex);
    if (s.started) {
      Record(s, {{"type", "event"}, {"name", name}, {"values", MapJson(values)}});
      return;
    }
  }
  // Logged outside the lock: a log sink may reach the service again.
  Log::Warning(std::string(kTag) + "sendEvent before the start; dropped: " + name);
}

std::string AttributionService::getAppsFlyerId() {
  std::lock_guard lock(TheState().mutex);
  // The id made here is repeated until Open, which clears it and loads or creates the session's
  // own.
  if (TheState().id.empty()) TheState().id = MakeId();  // no session: kept in memory only
  return TheState().id;
}

void AttributionService::setAdRevenueDebug(bool debug) {
  std::lock_guard lock(TheState().mutex);
  TheState().adRevenueDebug = debug;
}

// Each call counts and is recorded. A count above zero is what lets logAdRevenue through,
// independently of startSDK.
void AttributionService::startAdRevenue() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  ++s.adRevenueStarts;
  Record(s, {{"type", "ad_revenue_start"}, {"debug", s.adRevenueDebug}});
}

int AttributionService::adRevenueStartCount() {
  std::lock_guard lock(TheState().mutex);
  return TheState().adRevenueStarts;
}

void AttributionService::logAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediation,
                                      double revenue, const std::string& currency,
                                      const std::map<std::string, std::string>& extra) {
  State& s = TheState();
  {
    std::lock_guard lock(s.mutex);
    if (s.adRevenueStarts > 0) {
      Record(s, {{"type", "ad_revenue"},
                 {"network", monetizationNetwork},
                 {"mediation", ToString(mediation)},
                 {"revenue", revenue},
                 {"currency", currency},
                 {"extra", MapJson(extra)}});
      return;
    }
  }
  Log::Warning(std::string(kTag) + "logAdRevenue before the ad revenue start; dropped.");
}

void AttributionService::AFLog(const std::string& method, const std::string& text) {
  if (!isDebug()) return;
  // An empty text leaves the method name alone; "x" gives the name followed by " called with: x".
  Log::Info(method + (text.empty() ? "" : " called with: " + text));
}

// Texts lose their quotes and other values keep their JSON form: {"a":"x","b":true,"c":{"d":1}}
// gives x, true and {"d":1}. Malformed input is logged and gives an empty map; valid JSON that is
// not an object gives an empty map without a message.
std::map<std::string, std::string> AttributionService::CallbackStringToDictionary(const std::string& text) {
  std::map<std::string, std::string> out;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) return out;
    for (auto& [k, v] : j.items()) out[k] = v.is_string() ? v.get<std::string>() : v.dump();
  } catch (const nlohmann::json::exception& e) {
    Log::Error(std::string(kTag) + "CallbackStringToDictionary: " + e.what());
  }
  return out;
}

std::vector<AttributionRecord> AttributionService::Records() {
  std::lock_guard lock(TheState().mutex);
  return TheState().records;
}

std::vector<AttributionRecord> AttributionService::Records(const std::string& type) {
  std::vector<AttributionRecord> out;
  for (AttributionRecord& r : Records())
    if (r.line.value("type", "") == type) out.push_back(std::move(r));
  return out;
}

bool AttributionService::devKeyLooksValid() {
  std::lock_guard lock(TheState().mutex);
  const std::string& k = TheState().devKey;
  // The unsigned char parameter matters, because std::isalnum is undefined for negative values.
  return k.size() == 22 && std::all_of(k.begin(), k.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

void AttributionService::Open() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  std::string path = Services::DataFile("attribution.jsonl");
  if (!path.empty()) s.file.Open(path, Services::settings().sinks.rotateAtBytes);
  LoadOrCreateIdentity(s);
}

// Raising the session number under the lock is what makes a conversion still due recognise itself
// as stale.
void AttributionService::Close() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.file.Close();
  s.debug = s.adRevenueDebug = s.started = false;
  s.adRevenueStarts = 0;
  s.attWaitSeconds = 0;
  s.devKey.clear();
  s.appId.clear();
  s.receiver = nullptr;
  ++s.session;
  s.id.clear();
  s.records.clear();
}
