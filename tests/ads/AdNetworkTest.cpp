// The simulated ad network: start-up with an adapter map, fill and latency, the thread answers
// arrive on, the show sequence and its revenue, and its section of the services settings.
#include <atomic>
#include <thread>

#include "ads/AdsTestSupport.h"
#include "platform/ui/UiSystem.h"

namespace {

class SimAdNetwork : public AdsTest {};

TEST_F(SimAdNetwork, InitialisationAnswersWithTheAdapterMapAfterItsLatency) {
  Network([](AdNetworkSettings& s) {
    s.initSeconds = 0.5;
    s.adapters = {{"GADMobileAds", true}, {"Other", false}};
  });
  std::shared_ptr<AdNetwork::InitializationStatus> got;
  bool answered = false;
  // The callbacks below write plain locals; on a worker thread those writes would race with the
  // checks.
  AdNetwork::MobileAds::SetRaiseAdEventsOnMainThread(true);
  AdNetwork::MobileAds::Initialize([&](std::shared_ptr<AdNetwork::InitializationStatus> s) {
    got = s;
    answered = true;
  });
  // 0.4 s falls short of the 0.5 s latency and 0.4 + 0.2 = 0.6 s is past it, so the two waits
  // bracket the moment of the answer.
  Seconds(0.4f);
  EXPECT_FALSE(answered);
  EXPECT_FALSE(AdNetwork::MobileAds::IsInitialized());
  Seconds(0.2f);
  ASSERT_TRUE(answered);
  ASSERT_TRUE(got);
  auto map = got->getAdapterStatusMap();
  EXPECT_EQ(map.at("GADMobileAds").InitializationState, AdNetwork::AdapterState::Ready);
  EXPECT_EQ(map.at("Other").InitializationState, AdNetwork::AdapterState::NotReady);
  EXPECT_TRUE(AdNetwork::MobileAds::IsInitialized());

  Network([](AdNetworkSettings& s) { s.initSucceeds = false; });
  // The start-up above succeeded, so the session is reset before checking that a failed one leaves
  // the network uninitialised.
  AdNetwork::ResetSession();
  answered = false;
  AdNetwork::MobileAds::Initialize([&](std::shared_ptr<AdNetwork::InitializationStatus> s) {
    got = s;
    answered = true;
  });
  Seconds(1);
  EXPECT_TRUE(answered);
  // A failed start-up still calls back, with a null status. `got` held the first status until now,
  // so null also shows that it was overwritten.
  EXPECT_FALSE(got);
  EXPECT_FALSE(AdNetwork::MobileAds::IsInitialized());
}

TEST_F(SimAdNetwork, TestUnitsAlwaysFillOthersFollowTheRate) {
  // A rate of 0 refuses the ordinary unit, so the five fills expected below can come just from the
  // test unit.
  Network([](AdNetworkSettings& s) { s.fillRate = 0; });
  AdNetwork::MobileAds::SetRaiseAdEventsOnMainThread(true);
  int filled = 0, failed = 0;
  auto count = [&](std::shared_ptr<AdNetwork::InterstitialAd> ad, std::optional<AdNetwork::LoadAdError> e) {
    (ad && !e) ? ++filled : ++failed;
  };
  for (int i = 0; i < 5; ++i) AdNetwork::InterstitialAd::Load(kTestInter, {}, count);
  for (int i = 0; i < 5; ++i) AdNetwork::InterstitialAd::Load("ca-app-pub-1/99", {}, count);
  // The load latency is 0.5 s by default: nothing is due at 0.3 s, and the ten answers are in by
  // 0.6 s.
  Seconds(0.3f);
  EXPECT_EQ(filled + failed, 0);  // answers take their latency
  Seconds(0.3f);
  EXPECT_EQ(filled, 5);
  EXPECT_EQ(failed, 5);

  // Both switches are reversed: the ordinary unit now fills by its rate and the test unit loses
  // its exemption, giving one of each.
  Network([](AdNetworkSettings& s) {
    s.fillRate = 1;
    s.testUnitsFill = false;
  });
  filled = failed = 0;
  AdNetwork::InterstitialAd::Load(kTestInter, {}, count);
  AdNetwork::InterstitialAd::Load("ca-app-pub-1/99", {}, count);
  Seconds(1);
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(failed, 1);
}

TEST_F(SimAdNetwork, NoInternetFailsEveryLoad) {
  AdNetwork::MobileAds::SetRaiseAdEventsOnMainThread(true);
  Application::SetInternetReachability(NetworkReachability::NotReachable);
  bool failed = false;
  // Needs both a null ad and an error. As `failed` starts false, an answer that does not come
  // fails the test too.
  AdNetwork::RewardedAd::Load(kTestReward, {}, [&](auto ad, auto e) { failed = !ad && e.has_value(); });
  Seconds(1);
  EXPECT_TRUE(failed);
}

TEST_F(SimAdNetwork, AnswersComeOnAWorkerThreadUnlessTheAppAskedForTheMainThread) {
  const std::thread::id main = std::this_thread::get_id();
  for (bool onMain : {false, true}) {
    AdNetwork::ResetSession();
    AdNetwork::MobileAds::SetRaiseAdEventsOnMainThread(onMain);
    std::atomic<bool> done{false};
    std::thread::id where;
    AdNetwork::InterstitialAd::Load(kTestInter, {}, [&](auto, auto) {
      where = std::this_thread::get_id();
      // Stored after `where` is written: once the main thread sees `done`, the write to `where` is
      // visible to it without a lock.
      done = true;
    });
    ASSERT_TRUE(FramesUntil([&] { return done.load(); }, 120));
    // One comparison serves both passes: the ids must match when the main thread was asked for and
    // differ when it was not.
    EXPECT_EQ(where == main, onMain);
  }
}

TEST_F(SimAdNetwork, ShowSequenceRevenueAndShowOnce) {
  Network([](AdNetworkSettings& s) {
    s.paidMicros = 2500;
    s.currency = "EUR";
    s.precision = "Precise";
  });
  AdNetwork::MobileAds::SetRaiseAdEventsOnMainThread(true);
  std::shared_ptr<AdNetwork::RewardedAd> ad;
  AdNetwork::RewardedAd::Load(kTestReward, {}, [&](auto a, auto) { ad = a; });
  ASSERT_TRUE(FramesUntil([&] { return ad != nullptr; }, 120));
  ASSERT_TRUE(ad->CanShowAd());
  std::vector<std::string> order;
  AdNetwork::AdValue paid;
  // The handlers go on before Show, so that the first event of the sequence is recorded too.
  ad->OnAdFullScreenContentOpened.Add([&] { order.push_back("opened"); });
  ad->OnAdImpressionRecorded.Add([&] { order.push_back("impression"); });
  ad->OnAdPaid.Add([&](AdNetwork::AdValue v) {
    paid = v;
    order.push_back("paid");
  });
  ad->OnAdFullScreenContentClosed.Add([&] { order.push_back("closed"); });
  ad->Show([&](AdNetwork::Reward) { order.push_back("reward"); });
  // The ad is spent as soon as Show is called, not when it closes.
  EXPECT_FALSE(ad->CanShowAd());
  EXPECT_TRUE(AdNetwork::IsShowingFullScreen());
  ASSERT_TRUE(FramesUntil([&] { return !AdNetwork::IsShowingFullScreen(); }, 600));
  // The reward comes before the close, which is what lets a caller tell at the close whether the
  // ad was watched to its end.
  EXPECT_EQ(order, (std::vector<std::string>{"opened", "impression", "paid", "reward", "closed"}));
  // The value is in millionths of the currency unit: 2500 stands for 0.0025 EUR.
  EXPECT_EQ(paid.Value, 2500);
  EXPECT_EQ(paid.CurrencyCode, "EUR");
  EXPECT_EQ(paid.Precision, AdNetwork::AdValue::PrecisionType::Precise);
  // A shown ad cannot be shown again: the network answers with a show failure.
  bool failed = false;
  ad->OnAdFullScreenContentFailed.Add([&](AdNetwork::AdError) { failed = true; });
  ad->Show([](AdNetwork::Reward) {});
  Seconds(0.2f);
  EXPECT_TRUE(failed);
}

TEST_F(SimAdNetwork, OverlayCoversTheGameUntilItsCloseButton) {
  Network([](AdNetworkSettings& s) {
    s.overlay = "on";
    s.adSeconds = 2;
  });
  ReadyFront();
  AdAnswers a;
  AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
  ASSERT_TRUE(FramesUntil([] { return UiSystem::FindButton("ButtonCloseAd") != nullptr; }, 120));
  Frames(1);
  auto texts = UiSystem::VisibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Test Ad"), texts.end());
  // The countdown starts from `adSeconds`, here 2.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Reward in 2"), texts.end());
  // 3 s is longer than the 2 s ad, so what keeps the cover up after this wait is the missing click
  // and not the ad's length.
  Seconds(3);  // the viewer waits: the ad stays until closed, the reward is earned at its end
  EXPECT_TRUE(AdNetwork::IsShowingFullScreen());
  EXPECT_EQ(Time::timeScale(), 0);
  ASSERT_TRUE(UiSystem::ClickButton("ButtonCloseAd"));
  ASSERT_TRUE(FramesUntil([] { return GameRunning(); }, 300));
  // Leaves time for a repeated answer to arrive before the count is checked to be exactly one.
  Seconds(1.5f);
  EXPECT_EQ(a.Count(AdEvent::ShowSuccess), 1);
  EXPECT_FALSE(AdNetwork::IsShowingFullScreen());
}

TEST_F(SimAdNetwork, SettingsSectionParsesAndReportsBadValues) {
  std::vector<std::string> problems;
  AdNetworkSettings s = AdNetworkSettings::FromServicesJson(
      nlohmann::json::parse(R"({"ads": {"fillRate": 0.25, "showPolicy": "CloseEarly", "units": {"u/1": {"fill": false}},
                                "paid": {"micros": 7, "precision": "Precise"}, "faults": {"duplicate": true}}})"),
      problems);
  // The streamed message is evaluated just when the expectation fails, that is when the list has a
  // first element to print.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
  EXPECT_EQ(s.showPolicy, "CloseEarly");
  EXPECT_EQ(s.units.at("u/1").fill, false);
  EXPECT_EQ(s.paidMicros, 7);
  EXPECT_TRUE(s.faults.duplicate);
  // An empty services file is valid: a missing section means defaults, not a problem.
  AdNetworkSettings::FromServicesJson(nlohmann::json::parse("{}"), problems);
  EXPECT_TRUE(problems.empty());
  // A bad field keeps its default alone, named with the reason; the fault switch beside it applies.
  struct Case {
    const char* text;
    // Looked for as a substring, so a case may give just the beginning of the message.
    const char* problem;
  };
  // Each text pairs one bad field with a good `dropClose`. The seeds probe both ends of an
  // unsigned 32-bit range: -1 is one below it and 4294967296 (2 to the power 32) one above. The
  // last case differs from the real key by one capital letter, so keys are matched by exact case.
  const Case cases[] = {
      {R"({"ads": {"fillRate": 2, "faults": {"dropClose": true}}})", "ads.fillRate: 2 is out of range 0 to 1"},
      {R"({"ads": {"showPolicy": "Skip", "faults": {"dropClose": true}}})",
       "ads.showPolicy: must be one of WatchToEnd, CloseEarly, FailToShow; the default WatchToEnd is used"},
      {R"({"ads": {"loadSeconds": "slow", "faults": {"dropClose": true}}})", "ads.loadSeconds: must be a number"},
      {R"({"ads": {"loadSeconds": 1e9, "faults": {"dropClose": true}}})",
       "ads.loadSeconds: 1000000000 is out of range 0 to 600; the default 0.5 is used"},
      {R"({"ads": {"seed": -1, "faults": {"dropClose": true}}})",
       "ads.seed: -1 is out of range 0 to 4294967295; the default 1 is used"},
      {R"({"ads": {"seed": 4294967296, "faults": {"dropClose": true}}})", "ads.seed: 4294967296 is out of range"},
      {R"({"ads": {"faults": {"dropClose": true, "duplicate": "yes"}}})", "ads.faults.duplicate: must be true or false"},
      {R"({"ads": {"faults": {"dropClose": true, "lateSeconds": -2}}})", "ads.faults.lateSeconds: -2 is out of range"},
      {R"({"ads": {"faults": {"dropClose": true, "dropclose": true}}})", "ads.faults.dropclose: unknown setting"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since the count below must cover this text alone.
    problems.clear();
    AdNetworkSettings bad = AdNetworkSettings::FromServicesJson(nlohmann::json::parse(c.text), problems);
    // Stops the test here on a wrong count, because the next line reads the first element.
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    EXPECT_TRUE(bad.faults.dropClose) << c.text;
    // A fresh record supplies the expected values, so the test holds if a default is changed in
    // the code.
    AdNetworkSettings defaults;
    EXPECT_EQ(bad.fillRate, defaults.fillRate);
    EXPECT_EQ(bad.showPolicy, defaults.showPolicy);
    EXPECT_EQ(bad.loadSeconds, defaults.loadSeconds);
    EXPECT_EQ(bad.seed, defaults.seed);
    EXPECT_EQ(bad.faults.duplicate, defaults.faults.duplicate);
  }
  problems.clear();
  AdNetworkSettings notObject = AdNetworkSettings::FromServicesJson(nlohmann::json::parse(R"({"ads": []})"), problems);
  // A section of the wrong type is dropped whole. Comparing the JSON forms covers the serialised
  // fields at once, without naming them here.
  EXPECT_EQ(notObject.ToJson(), AdNetworkSettings{}.ToJson());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("ads: must be an object"), std::string::npos);
}

}  // namespace
