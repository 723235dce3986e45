/*
 * Turns the "ads" section of a services settings document into an AdNetworkSettings value and back
 * into JSON. FromServicesJson finds the section and hands it to FromSection, which starts from the
 * struct's defaults and lets a SettingsReader overwrite them field by field; ReadUnit does the
 * same for each entry of "units". Complaints from every level go into the one problems list that
 * the caller passes in, so a bad field does not stop the rest from being read. ToJson writes the
 * same keys, so a field added to one side belongs in the other too.
 */
#include "platform/sim/AdNetworkSettings.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/sim/SettingsReader.h"

using nlohmann::json;

namespace {

// Sane ranges: a latency beyond ten minutes is a mistake, not a test; so is an ad of two.
constexpr double kMaxSeconds = 600;
constexpr double kMaxAdSeconds = 120;

// One entry of "units"; a bad field of it keeps that field unset (the unit follows the defaults).
void ReadUnit(SettingsReader& r, const std::string& unit, const json& value,
              std::map<std::string, AdNetworkSettings::Unit>& out, std::vector<std::string>& problems) {
  if (!value.is_object()) return r.Problem("units." + unit, "must be an object; it is left out");
  SettingsReader u(&value, r.Path("units." + unit), problems);
  AdNetworkSettings::Unit entry;
  if (const json* f = u.Find("fill")) {
    if (f->is_boolean()) entry.fill = f->get<bool>();
    else u.Problem("fill", "must be true or false; the unit follows the fill rate");
  }
  // Zero is a valid latency, so -1 marks "nothing usable was read". With 2 the unit gets its own
  // latency of 2 seconds; if seconds is still -1 afterwards, the optional stays empty.
  if (u.Find("loadSeconds")) {
    double seconds = -1;
    u.Number("loadSeconds", seconds, 0, kMaxSeconds);
    if (seconds >= 0) entry.loadSeconds = seconds;
  }
  u.Flag("noAnswer", entry.noAnswer);
  // Stored even when no field was usable, so the unit is still listed, with both optionals empty.
  out[unit] = entry;
}

}  // namespace

const std::vector<std::string>& AdNetworkSettings::PublishedTestUnits() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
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
  // Only the whole id matches, with case counting. The testUnitsFill setting plays no part in this
  // answer.
  const auto& units = PublishedTestUnits();
  return std::find(units.begin(), units.end(), unit) != units.end();
}

AdNetworkSettings AdNetworkSettings::FromServicesJson(const json& root, std::vector<std::string>& problems) {
  // A root that is not an object gives plain defaults and adds no line to problems.
  if (!root.is_object()) return {};
  auto it = root.find("ads");
  return FromSection(it == root.end() ? nullptr : &*it, problems);
}

AdNetworkSettings AdNetworkSettings::FromSection(const json* section, std::vector<std::string>& problems) {
  AdNetworkSettings s;
  SettingsReader r(section, "ads", problems);
  r.Number("initSeconds", s.initSeconds, 0, kMaxSeconds);
  r.Flag("initSucceeds", s.initSucceeds);
  if (const json* a = r.Find("adapters")) {
    if (!a->is_object()) {
      r.Problem("adapters", "must be an object; the default is used");
    } else {
      // Given adapters replace the default one instead of joining it. For example {"A": "Ready",
      // "B": "NotReady"} ends as A true and B false, and an empty object leaves no adapters at
      // all.
      s.adapters.clear();
      for (auto& [name, state] : a->items()) {
        // A value that is not a string, such as true, equals neither word and is therefore
        // reported as well.
        if (state != "Ready" && state != "NotReady") {
          r.Problem("adapters." + name, "must be Ready or NotReady; it is left out");
          continue;
        }
        s.adapters[name] = state == "Ready";
      }
    }
  }
  r.Number("loadSeconds", s.loadSeconds, 0, kMaxSeconds);
  r.Number("fillRate", s.fillRate, 0, 1);
  r.Flag("testUnitsFill", s.testUnitsFill);
  // The upper bound is the largest value a std::uint32_t holds, so an accepted seed fits its field
  // unchanged.
  r.Integer("seed", s.seed, 0, 4294967295ll);
  if (const json* units = r.Find("units")) {
    if (!units->is_object()) r.Problem("units", "must be an object; no unit is set");
    else
      for (auto& [unit, value] : units->items()) ReadUnit(r, unit, value, s.units, problems);
  }
  r.OneOf("showPolicy", s.showPolicy, {"WatchToEnd", "CloseEarly", "FailToShow"});
  r.Number("adSeconds", s.adSeconds, 0, kMaxAdSeconds);
  r.Number("closeEarlySeconds", s.closeEarlySeconds, 0, kMaxAdSeconds);
  r.Number("openSeconds", s.openSeconds, 0, 10);
  {
    SettingsReader p = r.Child("paid");
    // Micros are millionths of the currency unit: the default 1500 is 0.0015 USD, and the limit of
    // 10^10 is 10,000 USD. That limit does not fit in 32 bits, hence the ll suffix.
    p.Integer("micros", s.paidMicros, 0, 10'000'000'000ll);
    p.Text("currency", s.currency);
    p.OneOf("precision", s.precision, {"Unknown", "Estimated", "PublisherProvided", "Precise"});
  }
  r.OneOf("callbackThread", s.callbackThread, {"auto", "main", "worker"});
  r.OneOf("overlay", s.overlay, {"auto", "on", "off"});
  {
    SettingsReader f = r.Child("faults");
    f.Flag("duplicate", s.faults.duplicate);
    f.Flag("dropClose", s.faults.dropClose);
    f.Flag("dropAll", s.faults.dropAll);
    f.Flag("rewardAfterClose", s.faults.rewardAfterClose);
    f.Number("lateSeconds", s.faults.lateSeconds, 0, kMaxSeconds);
  }
  // The lower bound keeps the scale above zero, which matters because the safe width may be worked
  // out by dividing by it.
  r.Number("deviceScale", s.deviceScale, 0.5, 8);
  r.Number("deviceSafeWidth", s.deviceSafeWidth, 0, 10000);
  return s;
}

// The result is the section itself, without an "ads" key around it, so it can be read back with
// FromSection but not directly with FromServicesJson.
json AdNetworkSettings::ToJson() const {
  json adaptersJson = json::object();
  for (auto& [name, ready] : adapters) adaptersJson[name] = ready ? "Ready" : "NotReady";
  json unitsJson = json::object();
  for (auto& [unit, u] : units) {
    json e = {{"noAnswer", u.noAnswer}};
    // An unset optional is left out instead of written as a value, so that after reading it back
    // the unit still follows the general settings.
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
