#pragma once
// How the simulated consent service behaves. Read from the "consent" section of the services
// settings file (the same file as the other simulated services); every field is optional, and
// a bad field falls back to its default alone, with a warning naming it (seconds: 0 to 600).
//
//   "consent": {
//     "region": "EEA",              // EEA: consent is required; NotEEA: it is not
//     "updateSeconds": 0.3,         // answer time of a consent-information update
//     "updateError": "",            // not empty: every update fails with this text
//     "form": "auto",               // auto (dialog on the desktop, policy headless), dialog or policy
//     "formPolicy": "Consent",      // headless answer of the consent form: Consent, Decline, Error
//                                   // or NoAnswer
//     "formSeconds": 1.0,           // headless: time from the request to the user's answer
//     "formError": "Consent form could not be loaded",
//     "privacyOptionsPolicy": "Dismiss",  // headless privacy-options form: Dismiss or Error
//     "privacyOptionsError": "Privacy options form could not be loaded",
//     "callbackThread": "worker",   // worker (as the real service) or main
//     "persist": true               // keep the consent status in the data folder between runs
//   }
//
// Without a network (services "network.reachability" NotReachable) every update fails.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ConsentSettings {
  std::string region = "EEA";
  double updateSeconds = 0.3;
  std::string updateError;
  std::string form = "auto";
  std::string formPolicy = "Consent";
  double formSeconds = 1.0;
  std::string formError = "Consent form could not be loaded";
  std::string privacyOptionsPolicy = "Dismiss";
  std::string privacyOptionsError = "Privacy options form could not be loaded";
  std::string callbackThread = "worker";
  bool persist = true;

  // Reads the "consent" section of a services settings text (`section` null: absent). A bad
  // field keeps its default, with a line in `problems` naming it; the others still apply.
  static ConsentSettings FromServicesJson(const nlohmann::json& root, std::vector<std::string>& problems);
  static ConsentSettings FromSection(const nlohmann::json* section, std::vector<std::string>& problems);
  nlohmann::json ToJson() const;
};
