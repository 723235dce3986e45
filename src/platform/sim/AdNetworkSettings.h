#pragma once
// How the simulated ad network behaves: start-up, fill, latency, what happens when an ad is
// shown, and faults a tester can switch on. Read from the "ads" section of the services
// settings file (the same file as the other simulated services); every field is optional, and
// a bad field falls back to its default alone, with a warning naming it. Ranges: seconds 0 to
// 600 (adSeconds and closeEarlySeconds 0 to 120, openSeconds 0 to 10), fillRate 0 to 1, seed
// 0 to 4294967295, paid micros 0 to 10^10, deviceScale 0.5 to 8, deviceSafeWidth 0 to 10000.
//
//   "ads": {
//     "initSeconds": 0.3, "initSucceeds": true, "adapters": {"GADMobileAds": "Ready"},
//     "loadSeconds": 0.5, "fillRate": 0.9, "testUnitsFill": true, "seed": 1,
//     "units": {"ca-app-pub-1/2": {"fill": false, "loadSeconds": 2, "noAnswer": false}},
//     "showPolicy": "WatchToEnd", "adSeconds": 5, "closeEarlySeconds": 1, "openSeconds": 0.1,
//     "paid": {"micros": 1500, "currency": "USD", "precision": "Estimated"},
//     "callbackThread": "auto", "overlay": "auto",
//     "faults": {"duplicate": false, "dropClose": false, "dropAll": false, "rewardAfterClose": false,
//                "lateSeconds": 0},
//     "deviceScale": 1, "deviceSafeWidth": 0
//   }
//
// The published test units always fill (unless "testUnitsFill" is false); any other unit fills
// with the probability "fillRate", drawn from a generator seeded with "seed", so a run is the
// same every time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct AdNetworkSettings {
  // ---- start-up ----
  double initSeconds = 0.3;
  bool initSucceeds = true;  // false: the start-up answers without an adapter status map
  std::map<std::string, bool> adapters{{"com.google.android.gms.ads.MobileAds", true}};  // name -> ready

  // ---- loads ----
  double loadSeconds = 0.5;
  double fillRate = 0.9;
  bool testUnitsFill = true;
  std::uint32_t seed = 1;
  struct Unit {
    std::optional<bool> fill;
    std::optional<double> loadSeconds;
    bool noAnswer = false;  // the load never answers
  };
  std::map<std::string, Unit> units;

  // ---- shows (headless; on the desktop the overlay's close button decides) ----
  std::string showPolicy = "WatchToEnd";  // WatchToEnd, CloseEarly or FailToShow
  double adSeconds = 5;                   // length of an ad; a reward is earned at its end
  double closeEarlySeconds = 1;           // CloseEarly: the viewer closes after this long
  double openSeconds = 0.1;               // from Show to the ad covering the screen

  // ---- revenue of one impression ----
  std::int64_t paidMicros = 1500;
  std::string currency = "USD";
  std::string precision = "Estimated";  // Unknown, Estimated, PublisherProvided or Precise

  // ---- delivery ----
  std::string callbackThread = "auto";  // auto (as the app asked), main or worker
  std::string overlay = "auto";         // auto (desktop only), on or off

  // ---- faults, for testing the game against a misbehaving network ----
  struct Faults {
    bool duplicate = false;         // every show callback arrives twice
    bool dropClose = false;         // the dismissal never arrives
    bool dropAll = false;           // nothing at all arrives after Show
    bool rewardAfterClose = false;  // the reward arrives after the dismissal
    double lateSeconds = 0;         // every show callback arrives this much later
  } faults;

  // ---- device ----
  double deviceScale = 1;      // pixels per point
  double deviceSafeWidth = 0;  // points; 0: the safe area's width divided by the scale

  // The network's published test units (both platforms, every format).
  static const std::vector<std::string>& PublishedTestUnits();
  bool IsTestUnit(const std::string& unit) const;

  // Reads the "ads" section of a services settings text (`section` null: absent). A missing
  // field keeps its default; so does a bad one, with a line in `problems` naming it (and its
  // range), while the other fields still apply.
  static AdNetworkSettings FromServicesJson(const nlohmann::json& root, std::vector<std::string>& problems);
  static AdNetworkSettings FromSection(const nlohmann::json* section, std::vector<std::string>& problems);
  nlohmann::json ToJson() const;
};
