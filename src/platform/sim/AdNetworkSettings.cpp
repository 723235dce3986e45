#include "platform/sim/AdNetworkSettings.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/sim/ServicesSettings.h"

using nlohmann::json;

namespace {

struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  Reader(const json& o, std::string path) : o_(o), path_(std::move(path)) {
    if (!o_.is_object()) throw FieldError(path_ + ": must be an object");
  }
  const json* Find(const char* key) const {
    auto it = o_.find(key);
    return it == o_.end() ? nullptr : &*it;
  }
  std::string Path(const char* key) const { return path_ + "." + key; }
  void Number(const char* key, double& out, double min = 0) const {
    if (const json* v = Find(key)) {
      if (!v->is_number()) throw FieldError(Path(key) + ": must be a number");
      out = v->get<double>();
      if (out < min) throw FieldError(Path(key) + ": must not be below " + std::to_string(min));
    }
  }
  void Flag(const char* key, bool& out) const {
    if (const json* v = Find(key)) {
      if (!v->is_boolean()) throw FieldError(Path(key) + ": must be true or false");
      out = v->get<bool>();
    }
  }
  void Text(const char* key, std::string& out, std::initializer_list<const char*> allowed = {}) const {
    if (const json* v = Find(key)) {
      if (!v->is_string()) throw FieldError(Path(key) + ": must be a text");
      std::string value = v->get<std::string>();
      if (allowed.size() && std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; })) {
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        throw FieldError(Path(key) + ": \"" + value + "\" is not one of " + list);
      }
      out = value;
    }
  }
  template <typename I>
  void Integer(const char* key, I& out) const {
    if (const json* v = Find(key)) {
      if (!v->is_number_integer()) throw FieldError(Path(key) + ": must be a whole number");
      out = v->get<I>();
    }
  }

 private:
  const json& o_;
  std::string path_;
};

}  // namespace

const std::vector<std::string>& AdNetworkSettings::PublishedTestUnits() {
  static const std::vector<std::string> units = {
      "ca-app-pub-3940256099942544/9257395921", "ca-app-pub-3940256099942544/5575463023",
      "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/2934735716",
      "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/4411468910",
      "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/1712485313",
      "ca-app-pub-3940256099942544/5354046379", "ca-app-pub-3940256099942544/6978759866",
      "ca-app-pub-3940256099942544/2247696110", "ca-app-pub-3940256099942544/3986624511",
  };
  return units;
}

bool AdNetworkSettings::IsTestUnit(const std::string& unit) const {
  const auto& units = PublishedTestUnits();
  return std::find(units.begin(), units.end(), unit) != units.end();
}

std::optional<AdNetworkSettings> AdNetworkSettings::FromServicesJson(const json& root, std::string& error) {
  if (!root.is_object()) {
    error = "the settings must be an object";
    return std::nullopt;
  }
  auto it = root.find("ads");
  if (it == root.end()) return AdNetworkSettings{};
  return FromSection(*it, error);
}

std::optional<AdNetworkSettings> AdNetworkSettings::FromSection(const json& section, std::string& error) {
  try {
    AdNetworkSettings s;
    Reader r(section, "ads");
    r.Number("initSeconds", s.initSeconds);
    r.Flag("initSucceeds", s.initSucceeds);
    if (const json* a = r.Find("adapters")) {
      if (!a->is_object()) throw FieldError("ads.adapters: must be an object");
      s.adapters.clear();
      for (auto& [name, state] : a->items()) {
        if (!state.is_string() || (state != "Ready" && state != "NotReady"))
          throw FieldError("ads.adapters." + name + ": must be \"Ready\" or \"NotReady\"");
        s.adapters[name] = state == "Ready";
      }
    }
    r.Number("loadSeconds", s.loadSeconds);
    r.Number("fillRate", s.fillRate);
    if (s.fillRate > 1) throw FieldError("ads.fillRate: must be between 0 and 1");
    r.Flag("testUnitsFill", s.testUnitsFill);
    r.Integer("seed", s.seed);
    if (const json* units = r.Find("units")) {
      if (!units->is_object()) throw FieldError("ads.units: must be an object");
      for (auto& [unit, value] : units->items()) {
        Reader u(value, "ads.units." + unit);
        Unit entry;
        if (const json* f = u.Find("fill")) {
          if (!f->is_boolean()) throw FieldError(u.Path("fill") + ": must be true or false");
          entry.fill = f->get<bool>();
        }
        if (u.Find("loadSeconds")) {
          double seconds = 0;
          u.Number("loadSeconds", seconds);
          entry.loadSeconds = seconds;
        }
        u.Flag("noAnswer", entry.noAnswer);
        s.units[unit] = entry;
      }
    }
    r.Text("showPolicy", s.showPolicy, {"WatchToEnd", "CloseEarly", "FailToShow"});
    r.Number("adSeconds", s.adSeconds);
    r.Number("closeEarlySeconds", s.closeEarlySeconds);
    r.Number("openSeconds", s.openSeconds);
    if (const json* paid = r.Find("paid")) {
      Reader p(*paid, "ads.paid");
      p.Integer("micros", s.paidMicros);
      p.Text("currency", s.currency);
      p.Text("precision", s.precision, {"Unknown", "Estimated", "PublisherProvided", "Precise"});
    }
    r.Text("callbackThread", s.callbackThread, {"auto", "main", "worker"});
    r.Text("overlay", s.overlay, {"auto", "on", "off"});
    if (const json* faults = r.Find("faults")) {
      Reader f(*faults, "ads.faults");
      f.Flag("duplicate", s.faults.duplicate);
      f.Flag("dropClose", s.faults.dropClose);
      f.Flag("dropAll", s.faults.dropAll);
      f.Flag("rewardAfterClose", s.faults.rewardAfterClose);
      f.Number("lateSeconds", s.faults.lateSeconds);
    }
    r.Number("deviceScale", s.deviceScale);
    r.Number("deviceSafeWidth", s.deviceSafeWidth);
    return s;
  } catch (const FieldError& e) {
    error = e.what();
  } catch (const json::exception& e) {
    error = Services::ParseErrorText(e);
  }
  return std::nullopt;
}

json AdNetworkSettings::ToJson() const {
  json adaptersJson = json::object();
  for (auto& [name, ready] : adapters) adaptersJson[name] = ready ? "Ready" : "NotReady";
  json unitsJson = json::object();
  for (auto& [unit, u] : units) {
    json e = {{"noAnswer", u.noAnswer}};
    if (u.fill) e["fill"] = *u.fill;
    if (u.loadSeconds) e["loadSeconds"] = *u.loadSeconds;
    unitsJson[unit] = e;
  }
  return {{"initSeconds", initSeconds},
          {"initSucceeds", initSucceeds},
          {"adapters", adaptersJson},
          {"loadSeconds", loadSeconds},
          {"fillRate", fillRate},
          {"testUnitsFill", testUnitsFill},
          {"seed", seed},
          {"units", unitsJson},
          {"showPolicy", showPolicy},
          {"adSeconds", adSeconds},
          {"closeEarlySeconds", closeEarlySeconds},
          {"openSeconds", openSeconds},
          {"paid", {{"micros", paidMicros}, {"currency", currency}, {"precision", precision}}},
          {"callbackThread", callbackThread},
          {"overlay", overlay},
          {"faults",
           {{"duplicate", faults.duplicate},
            {"dropClose", faults.dropClose},
            {"dropAll", faults.dropAll},
            {"rewardAfterClose", faults.rewardAfterClose},
            {"lateSeconds", faults.lateSeconds}}},
          {"deviceScale", deviceScale},
          {"deviceSafeWidth", deviceSafeWidth}};
}
