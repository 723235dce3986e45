/*
 * Links the attribution service to the game: StartSDK hands over the keys and this object as
 * receiver, and the service answers later through the callbacks. Conversion data and conversion
 * failure both lead to StartAdRevenue, which a flag limits to one start, while the app-open
 * callbacks only log and parse.
 */
#include "services/AppsFlyerHelper.h"

#include "Base/AdsSettings.h"
#include "platform/core/Log.h"
#include "platform/sim/ServicesSettings.h"

// The ads settings record holds the keys; the services settings may supply them where the
// record leaves them empty (a tester's local key).
std::string AppsFlyerHelper::devKey() {
  AdsSettings* ads = AdsSettings::Instance();
  if (ads && !ads->AppsFlyerDevKey.empty()) return ads->AppsFlyerDevKey;
  return Services::settings().attribution.devKey;
}

std::string AppsFlyerHelper::appID() {
  AdsSettings* ads = AdsSettings::Instance();
  if (ads && !ads->AppleAppId.empty()) return ads->AppleAppId;
  return Services::settings().attribution.appleAppId;
}

void AppsFlyerHelper::Start() { AttributionService::waitForATTUserAuthorizationWithTimeoutInterval(60); }

// The service may hold a pointer to this object from StartSDK and must drop it before the object
// goes.
void AppsFlyerHelper::OnDestroy() { AttributionService::Forget(this); }

void AppsFlyerHelper::StartSDK() {
  AttributionService::setIsDebug(isDebug);
  // With getConversionData off the service gets no receiver, so no conversion answer arrives to
  // start the ad revenue.
  AttributionService::initSDK(devKey(), appID(), getConversionData ? this : nullptr);
  AttributionService::startSDK();
  if (isDebug) AttributionService::AFLog("[AppsFlyer] StartSDK", appID());
}

Routine AppsFlyerHelper::RequestAuthorization() {
  Log::Info("[AppsFlyer] RequestAuthorization...");
  co_await WaitForSeconds(0.1);
}

void AppsFlyerHelper::onConversionDataSuccess(const std::string& data) {
  AttributionService::AFLog("[AppsFlyer] onConversionDataSuccess", data);
  // Parsed as the service hands it over; nothing in the game reads it yet.
  (void)AttributionService::CallbackStringToDictionary(data);
  StartAdRevenue();
}

void AppsFlyerHelper::onConversionDataFail(const std::string& error) {
  Log::Error("[AppsFlyer] onConversionDataFail: " + error);
  StartAdRevenue();
}

void AppsFlyerHelper::onAppOpenAttribution(const std::string& data) {
  AttributionService::AFLog("[AppsFlyer] onAppOpenAttribution", data);
  (void)AttributionService::CallbackStringToDictionary(data);
}

void AppsFlyerHelper::onAppOpenAttributionFailure(const std::string& error) {
  Log::Error("[AppsFlyer] onAppOpenAttributionFailure: " + error);
}

void AppsFlyerHelper::StartAdRevenue() {
  if (isAppsFlyerAdRevenueStarted) return;
  // Set before the service calls, so a second answer stops at the check above.
  isAppsFlyerAdRevenueStarted = true;
  AttributionService::setAdRevenueDebug(isDebug);
  AttributionService::startAdRevenue();
  Log::Info("[AppsFlyer] AdRevenue started");
}
