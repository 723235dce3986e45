#pragma once
// The simulated attribution service: start with a developer key, conversion data (success or
// failure, as the settings say) delivered to a receiver on the main thread `conversionSeconds`
// after the start, in-app events and ad revenue.
//
// Everything the service records goes to memory and, when the session has a data folder, to
// `attribution.jsonl` there (kept to the "sinks" size limit, JsonlFile.h), one JSON object per line:
//   {"type":"start","appId":"","debug":false,"timestamp":0.2,"frame":12}
//   {"type":"conversion","success":true,"data":{...},"timestamp":1.2,"frame":72}
//   {"type":"event","name":"af_inters_displayed","values":{"placement":"complete"},...}
//   {"type":"ad_revenue","network":"googleadmob","mediation":"GoogleAdMob","revenue":0.0012,
//    "currency":"USD","extra":{...},...}
// The developer key is never written there, nor to the console. The service's own id is made
// up once and kept in `attribution_state.json`.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Receives the conversion and app-open attribution answers.
class IConversionDataReceiver {
 public:
  virtual ~IConversionDataReceiver() = default;
  virtual void onConversionDataSuccess(const std::string& data) = 0;
  virtual void onConversionDataFail(const std::string& error) = 0;
  virtual void onAppOpenAttribution(const std::string& data) = 0;
  virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

// The mediation kinds the service knows for ad revenue.
enum class MediationNetwork {
  GoogleAdMob = 1,
  IronSource = 2,
  ApplovinMax = 3,
  Custom = 13,
  DirectMonetization = 14,
};

const char* ToString(MediationNetwork network);

struct AttributionRecord {
  nlohmann::ordered_json line;  // as written to the file
};

class AttributionService {
 public:
  static void setIsDebug(bool debug);
  static bool isDebug();
  static void waitForATTUserAuthorizationWithTimeoutInterval(int seconds);
  // `receiver` may be null: no conversion answers are delivered.
  static void initSDK(const std::string& devKey, const std::string& appId, IConversionDataReceiver* receiver);
  static void startSDK();
  static bool isStarted();
  // The receiver is going away; answers still due are not delivered to it.
  static void Forget(IConversionDataReceiver* receiver);

  // In-app events; dropped (with a warning) before the start.
  static void sendEvent(const std::string& name, const std::map<std::string, std::string>& values);
  static std::string getAppsFlyerId();

  // Ad revenue: reported once the reporting has been started.
  static void setAdRevenueDebug(bool debug);
  static void startAdRevenue();
  static int adRevenueStartCount();
  static void logAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediation, double revenue,
                           const std::string& currency, const std::map<std::string, std::string>& extra);

  // The service's debug log: written only while debug is on.
  static void AFLog(const std::string& method, const std::string& text);
  // Conversion data as a flat map of texts (nested values keep their JSON text).
  static std::map<std::string, std::string> CallbackStringToDictionary(const std::string& json);

  static std::vector<AttributionRecord> Records();
  static std::vector<AttributionRecord> Records(const std::string& type);
  static bool devKeyLooksValid();  // 22 letters and digits

  static void Open();
  static void Close();
};
