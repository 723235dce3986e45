// The services settings file: reading it field by field, and the defaults as JSON.
#include "platform/sim/ServicesSettings.h"
#include "platform/sim/SettingsReader.h"

using nlohmann::json;

// Empty fields are left out because an empty text is found in every string, which would make any
// search for leaks succeed. The untouched placeholder of the in-game ad key is not empty and so is
// listed. A new key field must be added to this list by hand.
std::vector<std::string> ServicesSettings::Secrets() const {
  std::vector<std::string> out;
  for (const std::string* s : {&platform.apiKey, &platform.appId, &attribution.devKey, &inGameAds.apiKey,
                               &inGameAds.androidKey, &inGameAds.iphoneKey})
    if (!s->empty()) out.push_back(*s);
  return out;
}

namespace {

// Sane ranges: a latency beyond ten minutes is a mistake, not a test.
constexpr double kMaxSeconds = 600;

// Gives the short names, which ReadReachability accepts, so what ToJson writes can be read back.
const char* ReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "CarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "LocalAreaNetwork";
  }
  // Reached only by a number outside the enum, which then counts as the local network, the same as
  // the default.
  return "LocalAreaNetwork";
}

void ReadReachability(SettingsReader& n, NetworkReachability& out) {
  // Starts from the current value, so that a missing or refused entry maps back to what was
  // already set.
  std::string name = ReachabilityName(out);
  // The platform's long names are accepted too.
  n.OneOf("reachability", name,
          {"NotReachable", "CarrierDataNetwork", "LocalAreaNetwork", "ReachableViaCarrierDataNetwork",
           "ReachableViaLocalAreaNetwork"});
  // The search by part covers both the short and the long carrier name. Whatever is left is taken
  // as the local network, so a newly accepted name needs its own branch here.
  if (name == "NotReachable") out = NetworkReachability::NotReachable;
  else if (name.find("CarrierDataNetwork") != std::string::npos) out = NetworkReachability::ReachableViaCarrierDataNetwork;
  else out = NetworkReachability::ReachableViaLocalAreaNetwork;
}

// Published values are texts to the service; numbers and flags keep their JSON spelling. A
// null value is left out.
void ReadPublished(SettingsReader& r, std::map<std::string, std::string>& out) {
  // A missing table is no problem and simply leaves nothing published.
  const json* published = r.Find("published");
  if (!published) return;
  if (!published->is_object()) return r.Problem("published", "must be an object; no value is published");
  for (auto& [key, value] : published->items()) {
    if (value.is_null()) {
      r.Problem("published." + key, "must not be null; it is not published");
      continue;
    }
    // Texts are taken as they are, because dump() would put quotes around them. Other values are
    // printed from their parsed form: true gives "true", 5 gives "5", 1.50 gives "1.5", and an
    // object or array becomes compact JSON text.
    out[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
}

// Starts from the compiled-in defaults and hands each field to a reader as both default and
// target, so a bad entry costs only that field. The key names here must match those in ToJson.
ServicesSettings Read(const json& root, std::vector<std::string>& problems) {
  ServicesSettings s;
  SettingsReader top(&root, "", problems);
  top.Skip("ads");      // read by the ad network
  top.Skip("consent");  // read by the consent service
  {
    SettingsReader n = top.Child("network");
    ReadReachability(n, s.network.reachability);
  }
  {
    SettingsReader p = top.Child("platform");
    p.Text("apiKey", s.platform.apiKey);
    p.Text("appId", s.platform.appId);
    p.Text("projectId", s.platform.projectId);
    p.OneOf("dependencyStatus", s.platform.dependencyStatus,
            {"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavailableMissing",
             "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther",
             "None"});
    // The range is 0 to 600 seconds: 601 is refused and leaves 0.1 in force.
    p.Number("dependencyCheckSeconds", s.platform.dependencyCheckSeconds, 0, kMaxSeconds);
    p.Text("analyticsError", s.platform.analyticsError);
  }
  {
    SettingsReader r = top.Child("remoteConfig");
    ReadPublished(r, s.remoteConfig.published);
    r.Number("defaultsSeconds", s.remoteConfig.defaultsSeconds, 0, kMaxSeconds);
    r.OneOf("defaultsOutcome", s.remoteConfig.defaultsOutcome, {"Completed", "Canceled", "Faulted", "Pending"});
    r.Number("fetchSeconds", s.remoteConfig.fetchSeconds, 0, kMaxSeconds);
    r.OneOf("fetchOutcome", s.remoteConfig.fetchOutcome,
            {"Success", "Error", "Invalid", "Pending", "Faulted", "Canceled", "ServiceException", "Exception"});
    r.Flag("throttled", s.remoteConfig.throttled);
    r.Integer("throttleMaxFetches", s.remoteConfig.throttleMaxFetches, 0, 1000);
    // The upper bound is 1440 minutes, one day.
    r.Number("throttleWindowMinutes", s.remoteConfig.throttleWindowMinutes, 0, 24 * 60);
  }
  {
    SettingsReader c = top.Child("crash");
    c.Flag("collectionEnabled", s.crash.collectionEnabled);
  }
  {
    SettingsReader a = top.Child("attribution");
    a.Text("devKey", s.attribution.devKey);
    a.Text("appleAppId", s.attribution.appleAppId);
    a.Text("appsFlyerId", s.attribution.appsFlyerId);
    a.Number("conversionSeconds", s.attribution.conversionSeconds, 0, kMaxSeconds);
    a.Flag("conversionSucceeds", s.attribution.conversionSucceeds);
    a.Text("conversionError", s.attribution.conversionError);
    // An object replaces the default data as a whole and is not merged with it: {"af_status":
    // "Non-organic"} alone leaves no af_message.
    if (const json* data = a.Find("conversionData")) {
      if (data->is_object())
        s.attribution.conversionData = *data;
      else
        a.Problem("conversionData", "must be an object; the default is used");
    }
  }
  {
    SettingsReader g = top.Child("inGameAds");
    g.Text("apiKey", s.inGameAds.apiKey);
    g.Text("androidKey", s.inGameAds.androidKey);
    g.Text("iphoneKey", s.inGameAds.iphoneKey);
  }
  {
    SettingsReader k = top.Child("sinks");
    // Accepts 1024 bytes up to 1 GiB (1073741824); the default of 4194304 lies well inside.
    k.Integer("rotateAtBytes", s.sinks.rotateAtBytes, ServicesSettings::Sinks::kMinRotateBytes,
              ServicesSettings::Sinks::kMaxRotateBytes);
  }
  return s;
}

}  // namespace

std::string Services::ParseErrorText(const nlohmann::json::exception& e) { return SettingsParseErrorText(e); }

// Fails on text that is not JSON, and through FromJson on JSON that is not an object. Bad fields
// do not make it fail; they only add to the problems.
std::optional<ServicesSettings> Services::Parse(const std::string& text, std::string& error,
                                                std::vector<std::string>* problems) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // The library's own message can quote the last text it read, which might be a key, so what()
    // must not be used here.
    error = SettingsParseErrorText(e);
    return std::nullopt;
  }
  return FromJson(root, error, problems);
}

std::optional<ServicesSettings> Services::FromJson(const nlohmann::json& root, std::string& error,
                                                   std::vector<std::string>* problems) {
  if (!root.is_object()) {
    error = "the settings must be an object";
    return std::nullopt;
  }
  // Collected locally because Read needs a list even when the caller passes none. The lines are
  // then appended, so entries the caller already had stay.
  std::vector<std::string> found;
  ServicesSettings s = Read(root, found);
  if (problems) problems->insert(problems->end(), found.begin(), found.end());
  return s;
}

// Writes every section that Read fills, under the same names, so the result can serve as a
// settings file. The "ads" and "consent" sections are not part of these settings and do not
// appear. Keys are written in plain text, so the result must not go to a log.
json Services::ToJson(const ServicesSettings& s) {
  // Made an object explicitly: a default json is null, so an empty table would otherwise be
  // written as null instead of {}.
  json published = json::object();
  for (auto& [key, value] : s.remoteConfig.published) published[key] = value;
  // The library turns a braced list into an object only if each element is a pair that starts with
  // a string. One entry of another shape would make that whole level an array.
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
      {"sinks", {{"rotateAtBytes", s.sinks.rotateAtBytes}}},
  };
}
