// libFuzzer target for the services settings reader (every section, the ad network's and the
// consent service's included).
//
// Any input must end in settings or in a reason, never in an exception. Settings that were read
// must survive the way back: written out again they read with no problem and as the same
// settings, so no value outside its range got through. No problem and no parse error may quote a
// text value of the input (a key may have been put in the wrong field).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/AdNetworkSettings.h"
#include "platform/sim/ConsentSettings.h"
#include "platform/sim/ServicesSettings.h"

using nlohmann::json;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "services_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// Runs of letters and digits that hold both, at least 12 long: what a key looks like, and what
// the readers' own words never are.
std::vector<std::string> KeyLikeRuns(const std::string& text) {
  std::vector<std::string> runs;
  std::string run;
  auto flush = [&] {
    bool letter = false, digit = false;
    for (unsigned char c : run) (std::isdigit(c) ? digit : letter) = true;
    if (run.size() >= 12 && letter && digit) runs.push_back(run);
    run.clear();
  };
  for (unsigned char c : text) {
    if (std::isalnum(c)) run += static_cast<char>(c);
    else flush();
  }
  flush();
  return runs;
}

void CollectTexts(const json& j, std::set<std::string>& values, std::set<std::string>& keys) {
  if (j.is_string()) values.insert(j.get<std::string>());
  if (j.is_object())
    for (auto& [key, value] : j.items()) {
      keys.insert(key);
      CollectTexts(value, values, keys);
    }
  if (j.is_array())
    for (const json& value : j) CollectTexts(value, values, keys);
}

void ExpectNoQuote(const std::vector<std::string>& lines, const json& root) {
  std::set<std::string> values, keys;
  CollectTexts(root, values, keys);
  for (const std::string& value : values)
    for (const std::string& run : KeyLikeRuns(value)) {
      bool alsoAKey = false;
      for (const std::string& key : keys) alsoAKey |= key.find(run) != std::string::npos;
      if (alsoAKey) continue;
      for (const std::string& line : lines)
        if (line.find(run) != std::string::npos) Fail("a problem quotes a text value", line);
    }
}

void ExpectRoundTrip(const ServicesSettings& s, const AdNetworkSettings& ads, const ConsentSettings& consent) {
  json again = Services::ToJson(s);
  again["ads"] = ads.ToJson();
  again["consent"] = consent.ToJson();
  std::string error;
  std::vector<std::string> problems;
  auto reread = Services::FromJson(again, error, &problems);
  if (!reread) Fail("written settings do not read", error);
  AdNetworkSettings adsAgain = AdNetworkSettings::FromServicesJson(again, problems);
  ConsentSettings consentAgain = ConsentSettings::FromServicesJson(again, problems);
  if (!problems.empty()) Fail("written settings have a problem", problems.front());
  if (Services::ToJson(*reread) != Services::ToJson(s)) Fail("services settings differ", again.dump());
  if (adsAgain.ToJson() != ads.ToJson()) Fail("ads settings differ", again.dump());
  if (consentAgain.ToJson() != consent.ToJson()) Fail("consent settings differ", again.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::vector<std::string> problems;
  std::optional<ServicesSettings> settings = Services::Parse(text, error, &problems);
  if (!settings) {
    if (error.empty()) Fail("no settings and no reason", text);
    for (const std::string& run : KeyLikeRuns(text))
      if (error.find(run) != std::string::npos) Fail("a parse error quotes the text", error);
    return 0;
  }
  json root = json::parse(text);
  AdNetworkSettings ads = AdNetworkSettings::FromServicesJson(root, problems);
  ConsentSettings consent = ConsentSettings::FromServicesJson(root, problems);
  ExpectNoQuote(problems, root);
  ExpectRoundTrip(*settings, ads, consent);
  return 0;
}
