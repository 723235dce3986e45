#include "platform/sim/ConsentSettings.h"

#include <initializer_list>
#include <stdexcept>

using nlohmann::json;

namespace {

struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Path(const std::string& key) { return "consent." + key; }

void Text(const json& s, const std::string& key, std::string& out) {
  auto it = s.find(key);
  if (it == s.end()) return;
  if (!it->is_string()) throw FieldError(Path(key) + ": must be a text");
  out = it->get<std::string>();
}

void Number(const json& s, const std::string& key, double& out) {
  auto it = s.find(key);
  if (it == s.end()) return;
  if (!it->is_number()) throw FieldError(Path(key) + ": must be a number");
  double v = it->get<double>();
  if (v < 0) throw FieldError(Path(key) + ": must not be negative");
  out = v;
}

void Flag(const json& s, const std::string& key, bool& out) {
  auto it = s.find(key);
  if (it == s.end()) return;
  if (!it->is_boolean()) throw FieldError(Path(key) + ": must be true or false");
  out = it->get<bool>();
}

void OneOf(const json& s, const std::string& key, std::string& out, std::initializer_list<const char*> allowed) {
  std::string value = out;
  Text(s, key, value);
  std::string list;
  for (const char* a : allowed) {
    if (value == a) {
      out = value;
      return;
    }
    list += (list.empty() ? "" : ", ") + std::string(a);
  }
  throw FieldError(Path(key) + ": \"" + value + "\" is not one of " + list);
}

}  // namespace

std::optional<ConsentSettings> ConsentSettings::FromSection(const json& section, std::string& error) {
  try {
    if (!section.is_object()) throw FieldError("consent: must be an object");
    ConsentSettings s;
    OneOf(section, "region", s.region, {"EEA", "NotEEA"});
    Number(section, "updateSeconds", s.updateSeconds);
    Text(section, "updateError", s.updateError);
    OneOf(section, "form", s.form, {"auto", "dialog", "policy"});
    OneOf(section, "formPolicy", s.formPolicy, {"Consent", "Error", "NoAnswer"});
    Number(section, "formSeconds", s.formSeconds);
    Text(section, "formError", s.formError);
    OneOf(section, "privacyOptionsPolicy", s.privacyOptionsPolicy, {"Dismiss", "Error"});
    Text(section, "privacyOptionsError", s.privacyOptionsError);
    OneOf(section, "callbackThread", s.callbackThread, {"worker", "main"});
    Flag(section, "persist", s.persist);
    return s;
  } catch (const FieldError& e) {
    error = e.what();
  }
  return std::nullopt;
}

std::optional<ConsentSettings> ConsentSettings::FromServicesJson(const json& root, std::string& error) {
  if (!root.is_object()) {
    error = "the settings must be an object";
    return std::nullopt;
  }
  auto it = root.find("consent");
  if (it == root.end()) return ConsentSettings{};
  return FromSection(*it, error);
}

json ConsentSettings::ToJson() const {
  return {{"region", region},
          {"updateSeconds", updateSeconds},
          {"updateError", updateError},
          {"form", form},
          {"formPolicy", formPolicy},
          {"formSeconds", formSeconds},
          {"formError", formError},
          {"privacyOptionsPolicy", privacyOptionsPolicy},
          {"privacyOptionsError", privacyOptionsError},
          {"callbackThread", callbackThread},
          {"persist", persist}};
}
