// Attribution start, conversion answers and the single ad-revenue start; the in-game ad hooks.
#include <memory>
#include <string>

#include "Base/AdsSettings.h"
#include "Base/GameStateManager.h"
#include "data/DataManager.h"
#include "platform/sim/Attribution.h"
#include "services/AdvertyGO.h"
#include "services/AdvertyHelper.h"
#include "services/AppsFlyerHelper.h"
#include "services/ServicesTestSupport.h"

namespace {

// Drives the attribution helper and the in-game ad helper against simulated services, moving time
// on with Frames and Seconds. StartSDK starts the service, a conversion answer arrives some time
// later, and either kind of answer starts ad revenue, which must happen once. Results are read
// from the service's records and counters and from captured log lines. The ad hook tests check
// that initialisation waits for the saved data and that a destroyed helper leaves no instance
// behind.
class AttributionFrontTest : public ServicesTest {
 protected:
  AppsFlyerHelper* MakeHelper() { return GameObject::Create("ATTHelper")->AddComponent<AppsFlyerHelper>(); }
};

TEST_F(AttributionFrontTest, ConversionAnswerStartsAdRevenueOnce) {
  AppsFlyerHelper* helper = MakeHelper();
  Frames(1);
  helper->StartSDK();
  EXPECT_TRUE(AttributionService::isStarted());
  // Starting the SDK is not enough: ad revenue waits for the conversion answer, which does not
  // come until time moves on.
  EXPECT_FALSE(helper->isAppsFlyerAdRevenueStarted);
  Seconds(1.1f);
  EXPECT_TRUE(helper->isAppsFlyerAdRevenueStarted);
  EXPECT_EQ(AttributionService::adRevenueStartCount(), 1);
  ASSERT_EQ(AttributionService::Records("conversion").size(), 1u);
  // A second answer of either kind starts nothing more.
  helper->onConversionDataSuccess(R"({"af_status":"Non-organic"})");
  helper->onConversionDataFail("timeout");
  EXPECT_EQ(AttributionService::adRevenueStartCount(), 1);
}

TEST_F(AttributionFrontTest, FailedConversionStillStartsAdRevenue) {
  Settings([](ServicesSettings& s) {
    s.attribution.conversionSucceeds = false;
    s.attribution.conversionError = "no network";
  });
  AppsFlyerHelper* helper = MakeHelper();
  LogCapture log;
  helper->StartSDK();
  Seconds(1.1f);
  // The failure is logged with its reason and then leads to ad revenue just as a success does.
  EXPECT_TRUE(log.ContainsExact("[AppsFlyer] onConversionDataFail: no network"));
  EXPECT_TRUE(log.ContainsExact("[AppsFlyer] AdRevenue started"));
  EXPECT_EQ(AttributionService::adRevenueStartCount(), 1);
}

TEST_F(AttributionFrontTest, WithoutConversionDataNoAnswerArrives) {
  AppsFlyerHelper* helper = MakeHelper();
  helper->getConversionData = false;
  helper->StartSDK();
  // Three seconds is well past the 1.1 in which the answer came in the tests above, so an empty
  // list means that none was asked for.
  Seconds(3);
  EXPECT_TRUE(AttributionService::Records("conversion").empty());
  EXPECT_EQ(AttributionService::adRevenueStartCount(), 0);
}

TEST_F(AttributionFrontTest, AnswerForADestroyedHelperIsNotDelivered) {
  AppsFlyerHelper* helper = MakeHelper();
  helper->StartSDK();
  // The helper goes while its answer is still on the way. The pointer must not be used from here
  // on, so only the service's counter is read.
  GameObject::Destroy(helper->gameObject());
  Seconds(2);
  EXPECT_EQ(AttributionService::adRevenueStartCount(), 0);
}

TEST_F(AttributionFrontTest, FirstUpdateWaitsForTrackingAuthorisation) {
  MakeHelper();
  Frames(1);
  // The service is started directly and not through the helper, so the 60 seconds in the start
  // record must have been set by the helper in its first frame.
  AttributionService::startSDK();
  auto starts = AttributionService::Records("start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].line["attWaitSeconds"], 60);
}

TEST_F(AttributionFrontTest, DebugStartLogsTheAppIdButNeverTheKey) {
  Settings([](ServicesSettings& s) {
    s.attribution.devKey = "Zq8kP2mW7xR4tY9bN3vL5c";
    s.attribution.appleAppId = "id1234567890";
  });
  AppsFlyerHelper* helper = MakeHelper();
  // Debug mode makes the helper print its start lines with the app id, which is where the key
  // could slip out as well.
  helper->isDebug = true;
  LogCapture log;
  helper->StartSDK();
  Seconds(1.1f);
  EXPECT_TRUE(log.Contains("[AppsFlyer] StartSDK"));
  EXPECT_TRUE(log.Contains("id1234567890"));
  EXPECT_TRUE(log.Contains("[AppsFlyer] onConversionDataSuccess"));
  EXPECT_FALSE(log.Contains("Zq8kP2mW7xR4tY9bN3vL5c"));
  // Shows that the key did reach the service, so its absence from the log does not come from its
  // having been lost.
  EXPECT_TRUE(AttributionService::devKeyLooksValid());
}

TEST_F(AttributionFrontTest, KeysComeFromTheAdsSettingsRecordFirst) {
  Settings([](ServicesSettings& s) {
    s.attribution.devKey = "LocalTesterKey00000000";
    s.attribution.appleAppId = "id0000000001";
  });
  auto ads = std::make_shared<AdsSettings>();
  AdsSettings::SetInstance(ads);
  // An empty record leaves the services settings' keys in force.
  EXPECT_EQ(AppsFlyerHelper::devKey(), "LocalTesterKey00000000");
  EXPECT_EQ(AppsFlyerHelper::appID(), "id0000000001");

  // The record is filled in after it was set as the instance, and the new values count at once.
  // The keys are therefore looked up at each call and not copied when the record is set.
  ads->AppsFlyerDevKey = "Ab3dEf6hIj9kLm2nOp5qRs";
  ads->AppleAppId = "id9876543210";
  EXPECT_EQ(AppsFlyerHelper::devKey(), "Ab3dEf6hIj9kLm2nOp5qRs");
  AppsFlyerHelper* helper = MakeHelper();
  helper->isDebug = true;
  DebugModeOn(true);
  LogCapture log;
  helper->StartSDK();
  Seconds(1.1f);
  AdsSettings::Reload();
  EXPECT_TRUE(AttributionService::devKeyLooksValid());
  EXPECT_TRUE(log.Contains("id9876543210"));
  // The key could leak through the log or through the attribution records, so both are searched in
  // full.
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("Ab3dEf6hIj9kLm2nOp5qRs"), std::string::npos) << line;
  for (const AttributionRecord& r : AttributionService::Records())
    EXPECT_EQ(r.line.dump().find("Ab3dEf6hIj9kLm2nOp5qRs"), std::string::npos) << r.line.dump();
  EXPECT_EQ(AttributionService::Records("start").at(0).line["appId"], "id9876543210");
}

TEST_F(AttributionFrontTest, RequestAuthorizationLogsAndWaits) {
  AppsFlyerHelper* helper = MakeHelper();
  LogCapture log;
  RoutineHandle h = helper->StartCoroutine(helper->RequestAuthorization());
  // The line is there before a frame has passed, so the routine runs up to its first wait inside
  // StartCoroutine; the rest takes about six frames.
  EXPECT_TRUE(log.ContainsExact("[AppsFlyer] RequestAuthorization..."));
  EXPECT_NEAR(FramesToEnd(h), 6, 1);
}

// ---- in-game ad hooks -------------------------------------------------------------------------

class AdvertyTest : public ServicesTest {
 protected:
  std::string savedPath;
  void SetUp() override {
    ServicesTest::SetUp();
    DataManager::ResetStatics();
    // The data path belongs to the whole process, so the old one is kept for TearDown while the
    // test loads from its own folder.
    savedPath = Application::persistentDataPath();
    Application::SetPersistentDataPath(dir->str());
  }
  void TearDown() override {
    // IsInit is static and the first test below sets it. Left true, it would let DOInit skip the
    // wait in a later test.
    AdvertyHelper::IsInit = false;
    ServicesTest::TearDown();
    DataManager::ResetStatics();
    Application::SetPersistentDataPath(savedPath);
  }
};

TEST_F(AdvertyTest, InitWaitsForTheSavedData) {
  EXPECT_EQ(FramesToEnd(Run(AdvertyHelper::DOInit())), 0);  // no instance: at once

  auto* data = GameObject::Create("DataManager")->AddComponent<DataManager>();
  // Loading at start is turned off so that the data stays unloaded until DOLoad is run below;
  // otherwise the 30 frames could not show that init waits.
  data->loadOnStart = false;
  GameObject::Create("Adverty")->AddComponent<AdvertyHelper>();
  ASSERT_NE(AdvertyHelper::instance(), nullptr);
  RoutineHandle init = Run(AdvertyHelper::DOInit());
  Frames(30);
  EXPECT_TRUE(init.IsRunning());
  RoutineHandle load = Run(DataManager::DOLoad());
  ASSERT_GE(FramesToEnd(load), 0);
  ASSERT_TRUE(DataManager::IsLoaded());
  // The waiting routine may need one more frame to notice that the data is there.
  EXPECT_LE(FramesToEnd(init), 1);

  // Once initialised it no longer waits, even for data that is not there.
  DataManager::ResetStatics();
  AdvertyHelper::IsInit = true;
  EXPECT_EQ(FramesToEnd(Run(AdvertyHelper::DOInit())), 0);
}

TEST_F(AdvertyTest, KeysComeFromTheSettingsAndStateChangesDoNothing) {
  Settings([](ServicesSettings& s) { s.inGameAds.androidKey = "adv-android-key"; });
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  auto* helper = GameObject::Create("Adverty")->AddComponent<AdvertyHelper>();
  EXPECT_EQ(helper->androidKey, "adv-android-key");
  // The settings fill the helper's own androidKey; the static apiKey keeps its built-in text.
  EXPECT_EQ(AdvertyHelper::apiKey, "YOUR_KEY");
  // Play changes the state while the helper lives and Main after it is gone, when a listener still
  // registered would be called on a destroyed object.
  GameStateManager::Play();
  AdvertyHelper::UpdateCamera(nullptr);
  GameObject::Destroy(helper->gameObject());
  Frames(1);
  EXPECT_EQ(AdvertyHelper::instance(), nullptr);
  GameStateManager::Main();  // no listener left behind
}

TEST_F(AdvertyTest, MarkedSurfaceRemovesItselfWhenEnabled) {
  GameObject* surface = GameObject::Create("Billboard");
  // Switched off before the component is added, so that the component exists without having been
  // enabled; passing true to the search finds it on the inactive object.
  surface->SetActive(false);
  surface->AddComponent<AdvertyGO>();
  Frames(1);
  EXPECT_EQ(GameObject::FindObjectsOfType<AdvertyGO>(true).size(), 1u);
  surface->SetActive(true);
  Frames(1);
  EXPECT_TRUE(GameObject::FindObjectsOfType<AdvertyGO>(true).empty());
}

}  // namespace
