/*
 * Turns the consent section of the services settings into a ConsentSettings value and back.
 * FromServicesJson finds the section and hands it to FromSection, which starts from the defaults
 * and lets a SettingsReader overwrite them field by field. ToJson writes the same keys, so its
 * result can be read again as a section.
 */
#include "platform/sim/ConsentSettings.h"

#include "platform/sim/SettingsReader.h"

using nlohmann::json;

ConsentSettings ConsentSettings::FromSection(const json* section, std::vector<std::string>& problems) {
  ConsentSettings s;
  SettingsReader r(section, "consent", problems);
  r.OneOf("region", s.region, {"EEA", "NotEEA"});
  r.Number("updateSeconds", s.updateSeconds, 0, 600);
  r.Text("updateError", s.updateError);
  r.OneOf("form", s.form, {"auto", "dialog", "policy"});
  r.OneOf("formPolicy", s.formPolicy, {"Consent", "Decline", "Error", "NoAnswer"});
  r.Number("formSeconds", s.formSeconds, 0, 600);
  r.Text("formError", s.formError);
  r.OneOf("privacyOptionsPolicy", s.privacyOptionsPolicy, {"Dismiss", "Error"});
  r.Text("privacyOptionsError", s.privacyOptionsError);
  r.OneOf("callbackThread", s.callbackThread, {"worker", "main"});
  r.Flag("persist", s.persist);
  return s;
}

// A root that is not an object gives the defaults without a line in `problems`. A missing section
// goes on as null, which FromSection passes to the reader.
ConsentSettings ConsentSettings::FromServicesJson(const json& root, std::vector<std::string>& problems) {
  if (!root.is_object()) return {};
  auto it = root.find("consent");
  return FromSection(it == root.end() ? nullptr : &*it, problems);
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
