// The AdMob network object on the simulated network: start-up, the retry schedule, unit
// rotation, and the show contract under a network that misbehaves.
#include <algorithm>

#include "ads/AdsTestSupport.h"
#include "platform/core/Resources.h"
#include "platform/ui/UiSystem.h"

namespace {

// Drives the network object's start-up and its load slots directly, mostly without going through
// AdsManager.
class AdmobSlots : public AdsTest {
 protected:
  // Real time at which each load of `unit` was asked for.
  std::vector<double> LoadTimes(const std::string& unit, double seconds) {
    std::vector<double> times;
    // Marks how far the network's list of loads has been read. The list grows during the run, so
    // each frame looks at the new entries alone and a load is timed to within about one frame.
    std::size_t seen = 0;
    // The tests run at 60 frames a second, so 50 s is 3000 frames.
    int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      auto units = AdNetwork::stats().loadedUnits;
      for (; seen < units.size(); ++seen)
        if (units[seen] == unit) times.push_back(Time::realtimeSinceStartup());
      Frames(1);
    }
    return times;
  }
};

// ---- start-up -------------------------------------------------------------------------------------

TEST_F(AdmobSlots, StartUpRunsOnceAndASecondCallWhileStartingAnswersFalse) {
  MakeFront();
  std::vector<bool> answers;
  admob->StartCoroutine(admob->DOInit([&](bool ok) { answers.push_back(ok); }, false));
  admob->StartCoroutine(admob->DOInit([&](bool ok) { answers.push_back(ok); }, false));
  // The second call is turned away at once while the first still waits for the network; its false
  // therefore comes before the first call's true.
  EXPECT_EQ(answers, std::vector<bool>{false});
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }, 120));
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(AdNetwork::stats().initializeCalls, 1);
  EXPECT_TRUE(admob->isInit);
  // Once started, a later start-up answers true at once and loads on request.
  admob->StartCoroutine(admob->DOInit([&](bool ok) { answers.push_back(ok); }, true));
  // Read with no frame in between: a started network answers during the call.
  EXPECT_EQ(answers.back(), true);
  // The second argument was true this time, and that is what fills the reward and interstitial
  // slots; the calls above passed false.
  ASSERT_TRUE(FramesUntil([&] { return admob->RewardIsReady() && admob->InterIsReady(); }, 300));
  EXPECT_EQ(AdNetwork::stats().initializeCalls, 1);
}

TEST_F(AdmobSlots, StartUpWithoutConsentAnswersFalseAndGathersAgain) {
  MakeFront();
  bool allowed = false;
  int gathered = 0;
  // The lambda reads `allowed` by reference, so changing the local later changes the answer for
  // the second attempt.
  AdsConsent::canRequestAds = [&] { return allowed; };
  AdsConsent::gatherConsent = [&](AdsConsent::Continuation, bool reset) -> Routine {
    // Gathering after a refusal must ask for a reset, not reuse the earlier consent state.
    EXPECT_TRUE(reset);
    ++gathered;
    co_return;
  };
  std::vector<bool> answers;
  admob->StartCoroutine(admob->DOInit([&](bool ok) { answers.push_back(ok); }, false));
  Frames(30);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(gathered, 1);
  EXPECT_FALSE(admob->isInit);
  // Consent is checked before the network is touched, so a refused start-up makes no call to it.
  EXPECT_EQ(AdNetwork::stats().initializeCalls, 0);
  // A refusal is not final: the same object starts normally once consent is there.
  allowed = true;
  admob->StartCoroutine(admob->DOInit([&](bool ok) { answers.push_back(ok); }, false));
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }, 120));
  EXPECT_TRUE(answers.back());
}

TEST_F(AdmobSlots, StartUpThatNeverAnswersIsGivenUp) {
  // 1000 s is far beyond the test's run, so an answer can come just from the 2 s limit set next:
  // nothing at 1.5 s, false by 2.5 s.
  Network([](AdNetworkSettings& s) { s.initSeconds = 1000; });
  AdsTimeouts::initSeconds = 2;
  MakeFront();
  std::vector<bool> answers;
  admob->StartCoroutine(admob->DOInit([&](bool ok) { answers.push_back(ok); }, false));
  Seconds(1.5f);
  EXPECT_TRUE(answers.empty());
  Seconds(1);
  EXPECT_EQ(answers, std::vector<bool>{false});
  // The flag must drop on giving up, otherwise later start-ups would be turned away as if one were
  // still running.
  EXPECT_FALSE(admob->isInitializing);
}

// ---- retry schedule and rotation ---------------------------------------------------------------

TEST_F(AdmobSlots, RetryScheduleIsFiveTenFifteenSecondsThenStops) {
  const std::string bad = "ca-app-pub-1/1";
  Network([&](AdNetworkSettings& s) { s.units[bad].fill = false; });
  Settings([&](AdsSettings& s) { s.ADMOB_Android.rewardIds = {bad}; });
  MakeFront();
  admob->RewardInit();
  // With a load latency of 0.5 s the requests fall at about 0, 5.5, 16 and 31.5 s, all inside the
  // 50 s window.
  std::vector<double> t = LoadTimes(bad, 50);
  ASSERT_EQ(t.size(), 4u);  // the first load and three retries
  const double load = AdNetwork::settings().loadSeconds;
  const double expected[] = {5, 10, 15};
  // The wait counts from the failure and not from the request, so each gap also holds the failed
  // load's own latency: 5.5, 10.5 and 15.5 s. The tolerance of 0.05 s is three frames.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i + 1] - t[i], load + expected[i], 0.05) << i;
  EXPECT_EQ(admob->rewardReloadCount, 3);
  EXPECT_EQ(admob->StatusReward(), AdEvent::LoadNotAvaiable);
}

TEST_F(AdmobSlots, SuccessfulLoadResetsTheRetryCount) {
  const std::string flaky = "ca-app-pub-1/2";
  Network([&](AdNetworkSettings& s) { s.units[flaky].fill = false; });
  Settings([&](AdsSettings& s) { s.ADMOB_Android.rewardIds = {flaky}; });
  MakeFront();
  admob->RewardInit();
  // The count goes up as a load fails, so 2 means that the second failure is in and the 10 s wait
  // has begun. The unit is made to fill during that wait, and the next try succeeds within the 20
  // s allowed.
  ASSERT_TRUE(FramesUntil([&] { return admob->rewardReloadCount == 2; }, 60 * 20));
  Network([&](AdNetworkSettings& s) { s.units[flaky].fill = true; });
  ASSERT_TRUE(FramesUntil([&] { return admob->RewardIsReady(); }, 60 * 20));
  // Back at 0, a later failure starts again from the shortest wait.
  EXPECT_EQ(admob->rewardReloadCount, 0);
  EXPECT_EQ(admob->StatusReward(), AdEvent::LoadAvaiable);
}

TEST_F(AdmobSlots, FailingUnitRotatesAndARewardReturnsToTheFirst) {
  const std::string first = "ca-app-pub-1/10", second = "ca-app-pub-1/11", third = "ca-app-pub-1/12";
  Network([&](AdNetworkSettings& s) {
    s.units[first].fill = false;
    s.units[second].fill = true;
    s.units[third].fill = true;
  });
  Settings([&](AdsSettings& s) { s.ADMOB_Android.rewardIds = {first, second, third}; });
  MakeFront();
  AdsManager::Init(false);
  // 20 s leaves room for the failed first unit and the 5 s wait before the second is tried.
  ASSERT_TRUE(FramesUntil([&] { return admob->RewardIsReady(); }, 60 * 20));
  auto units = AdNetwork::stats().loadedUnits;
  // Start-up may load other formats as well, so the list is narrowed to the three reward units.
  std::vector<std::string> rewardLoads;
  for (auto& u : units)
    if (u == first || u == second || u == third) rewardLoads.push_back(u);
  // Rotation stops at the first unit that fills: the third is not asked for.
  EXPECT_EQ(rewardLoads, (std::vector<std::string>{first, second}));
  Frames(2);
  AdAnswers a;
  AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
  ASSERT_TRUE(FramesUntil([&] { return a.Has(AdEvent::ShowSuccess); }, 600));
  // The reload goes to the unit that does not fill, so by the time it is looked at the request may
  // be pending or already refused; either shows that it was made.
  ASSERT_TRUE(FramesUntil([&] { return admob->StatusReward() == AdEvent::LoadRequest ||
                                       admob->StatusReward() == AdEvent::LoadNotAvaiable; }, 600));
  EXPECT_EQ(AdNetwork::stats().loadedUnits.back(), first);
}

// ---- show contract ---------------------------------------------------------------------------------

struct ShowCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  std::string policy;
  AdNetworkSettings::Faults faults;
  int rewards;           // ShowSuccess answers the caller hears
  bool dismissedWithout;  // (Show) heard twice: closed without a reward
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class RewardedShows : public AdsTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(RewardedShows, RewardAtMostOnceAndTheGameAlwaysResumes) {
  const ShowCase& c = GetParam();
  // The cap on a show lies well inside the 40 s (60 * 40 frames) that the test waits for the game
  // to resume.
  AdsTimeouts::showSeconds = 20;
  // The slots are loaded before the policy and faults are set, so that these affect the show and
  // not the preparation.
  ReadyFront();
  Network([&](AdNetworkSettings& s) {
    s.showPolicy = c.policy;
    s.faults = c.faults;
  });
  ASSERT_TRUE(GameRunning());
  AdAnswers a;
  AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
  // While the ad covers the game, the game is paused.
  bool paused = FramesUntil([] { return Time::timeScale() == 0; }, 120);
  // A show that fails may not pause the game at all, so the pause is demanded of the other
  // policies alone.
  EXPECT_TRUE(paused || c.policy == "FailToShow");
  // Both conditions are needed: the game has to run again and the slot has to leave its show
  // states, or the next request would be refused.
  ASSERT_TRUE(FramesUntil([&] { return GameRunning() && admob->StatusReward() != AdEvent::Show &&
                                       admob->StatusReward() != AdEvent::ShowSuccess; }, 60 * 40));
  Seconds(3);  // late and repeated callbacks arrive here
  // The same number is checked in three places, the caller's answers, the user's record and the
  // session total, so a reward counted twice in one of them is caught.
  EXPECT_EQ(a.Count(AdEvent::ShowSuccess), c.rewards) << c.name;
  EXPECT_EQ(User()->adRewarded(), c.rewards) << c.name;
  EXPECT_EQ(AdsManager::TotalRewardSuccess, c.rewards) << c.name;
  // Show is heard once when the ad opens and a second time when it ends without a reward.
  // "watched" therefore gives one and "closedEarly" two.
  EXPECT_EQ(a.Count(AdEvent::Show) == 2, c.dismissedWithout) << c.name;
  EXPECT_TRUE(GameRunning()) << c.name;
  // The slot is free again: the next request is not refused by the guard.
  EXPECT_NE(AdsManager::LastAdEvent, AdEvent::ShowRequest);
  if (c.policy == "FailToShow") {
    EXPECT_TRUE(a.Has(AdEvent::ShowFailed)) << c.name;
  }
}

// Builds a fault set as one expression for the table below. The four bools go by position, so
// swapping two of them still compiles and tests a different fault.
AdNetworkSettings::Faults Faults(bool duplicate, bool dropClose, bool dropAll, bool rewardAfterClose, double late) {
  AdNetworkSettings::Faults f;
  f.duplicate = duplicate;
  f.dropClose = dropClose;
  f.dropAll = dropAll;
  f.rewardAfterClose = rewardAfterClose;
  f.lateSeconds = late;
  return f;
}

// "noClose" loses just the dismissal, so its reward still counts and 1 is expected. "silent" loses
// the reward callback as well and ends as a show without reward. "late" delays callbacks by 2 s,
// inside the 3 s that the test lingers.
INSTANTIATE_TEST_SUITE_P(
    Network, RewardedShows,
    ::testing::Values(ShowCase{"watched", "WatchToEnd", {}, 1, false},
                      ShowCase{"closedEarly", "CloseEarly", {}, 0, true},
                      ShowCase{"failed", "FailToShow", {}, 0, false},
                      ShowCase{"twice", "WatchToEnd", Faults(true, false, false, false, 0), 1, false},
                      ShowCase{"rewardAfterClose", "WatchToEnd", Faults(false, false, false, true, 0), 1, false},
                      ShowCase{"late", "WatchToEnd", Faults(false, false, false, false, 2), 1, false},
                      ShowCase{"noClose", "WatchToEnd", Faults(false, true, false, false, 0), 1, false},
                      ShowCase{"silent", "WatchToEnd", Faults(false, false, true, false, 0), 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, InterstitialSuccessIsTheImpressionAndCountsOnce) {
  ReadyFront();
  Network([](AdNetworkSettings& s) { s.faults.duplicate = true; });
  AdAnswers a;
  AdsManager::ShowInterstitial(a.Callback(), "CompleteLevel", "default", true);
  ASSERT_TRUE(FramesUntil([&] { return a.Has(AdEvent::ShowSuccess); }, 600));
  ASSERT_TRUE(FramesUntil([&] { return GameRunning() && admob->StatusInter() != AdEvent::Show &&
                                       admob->StatusInter() != AdEvent::ShowSuccess; }, 600));
  // Waits past the end of the ad, so that the doubled callbacks have arrived before the exact list
  // is compared.
  Seconds(2);
  // The impression is delivered twice here, yet the caller hears one success and both counters
  // stay at 1.
  EXPECT_EQ(a.Events(), (std::vector<AdEvent>{AdEvent::Show, AdEvent::ShowSuccess}));
  EXPECT_EQ(User()->adInterstitial(), 1);
  EXPECT_EQ(AdsManager::TotalInterSuccess, 1);
  // The pause counts from the end of the ad.
  EXPECT_FALSE(AdsManager::IsTimeToShowAds());
}

// ---- lost and doubled callbacks --------------------------------------------------------------------

// Shows one full-screen format through the AdMob object and records what its caller hears.
struct FormatCase {
  // Used as the test's suffix, so it must be unique and free of spaces.
  const char* name;
  AdType type;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FullScreenFormats : public AdsTest, public ::testing::WithParamInterface<FormatCase> {
 protected:
  // ReadyFront does not ready the rewarded interstitial for these tests, so that format is started
  // and awaited here. An ASSERT inside a helper leaves just the helper: the test goes on after a
  // failure, though it is marked as failed.
  void ReadySlot() {
    ReadyFront();
    if (GetParam().type == AdType::RewardInter) {
      admob->RewardInterInit();
      ASSERT_TRUE(FramesUntil([this] { return admob->RewardInterIsReady(); }, 600));
    }
  }
  // The default branch stands for the rewarded interstitial here and in Show. A format added to
  // the table needs a case in both, or it would silently test that slot.
  bool Ready() const {
    switch (GetParam().type) {
      case AdType::Reward: return admob->RewardIsReady();
      case AdType::Inter: return admob->InterIsReady();
      default: return admob->RewardInterIsReady();
    }
  }
  void Show(AdAnswers& a) {
    switch (GetParam().type) {
      case AdType::Reward: admob->ShowVideoRewarded(a.Callback(), "Revive", "default"); break;
      case AdType::Inter: admob->ShowInterstitial(a.Callback(), "CompleteLevel", "default"); break;
      default: admob->ShowRewardedInterstitial(a.Callback(), "Revive", "default"); break;
    }
  }
};

// The network loses the dismissal (or every callback after Show): the game is paused only for
// the ad's own length and a short margin, not for minutes.
TEST_P(FullScreenFormats, AShowWhoseEndNeverArrivesEndsSoonAfterTheAd) {
  ReadySlot();
  for (bool dropAll : {false, true}) {
    SCOPED_TRACE(dropAll ? "dropAll" : "dropClose");
    Network([&](AdNetworkSettings& s) {
      // Exactly one of the two faults is on in each pass: first the dismissal alone is lost, then
      // the callbacks as a whole.
      s.faults.dropClose = !dropAll;
      s.faults.dropAll = dropAll;
    });
    // On the second pass this waits for the reload, which also proves that the slot recovered from
    // the first lost ending.
    ASSERT_TRUE(FramesUntil([this] { return Ready(); }, 600));
    Frames(2);
    AdAnswers a;
    double start = Time::realtimeSinceStartup();
    Show(a);
    ASSERT_TRUE(FramesUntil([] { return Time::timeScale() == 0; }, 120));
    const AdNetworkSettings& net = AdNetwork::settings();
    const double adEnds = 0.5 + net.openSeconds + net.adSeconds;  // the pause, the opening, the ad
    // Stops 0.3 s short of the computed length, to catch a limit that would resume the game under
    // a running ad.
    Seconds(static_cast<float>(adEnds - 0.3));
    EXPECT_EQ(Time::timeScale(), 0) << "the game stays paused while the ad covers it";
    ASSERT_TRUE(FramesUntil([] { return GameRunning(); }, 60 * 30));
    double resumed = Time::realtimeSinceStartup() - start;
    // The upper bound is the ad's end plus the allowed margin; 0.1 and 0.3 s are slack for frames
    // and the handover.
    EXPECT_LE(resumed, adEnds + 0.1 + AdsTimeouts::showEndMarginSeconds + 0.3);
    EXPECT_FALSE(a.heard.empty());
    // The network must have let go of the screen too, or it would still count as showing when the
    // next pass begins.
    EXPECT_FALSE(AdNetwork::IsShowingFullScreen());
  }
}

// Doubled callbacks: one impression and one revenue line per show.
TEST_P(FullScreenFormats, PaidCallbacksCountOncePerShow) {
  ReadyClient();
  ReadySlot();
  front->isDebug = true;  // the revenue line is a debug line
  Network([](AdNetworkSettings& s) { s.faults.duplicate = true; });
  // The second show proves that the once-per-show mark is cleared: a mark left set would pass the
  // first round and record nothing in the second.
  for (int show = 1; show <= 2; ++show) {
    SCOPED_TRACE(show);
    // The records and the log capture start afresh in each round, so the counts below belong to
    // one show.
    AnalyticsService::ClearRecords();
    LogCapture log;
    AdAnswers a;
    ASSERT_TRUE(FramesUntil([this] { return Ready(); }, 600));
    Frames(2);
    Show(a);
    ASSERT_TRUE(FramesUntil([] { return Time::timeScale() == 0; }, 120));
    ASSERT_TRUE(FramesUntil([] { return GameRunning(); }, 60 * 20));
    Seconds(2);  // late repeats arrive here
    EXPECT_EQ(AnalyticsService::Events("ad_impression_android").size(), 1u);
    int revenueLines = 0;
    // rfind with position 0 matches at the start of the line alone, and the comparison adds 1 or 0
    // to the count.
    for (const std::string& line : log.Texts()) revenueLines += line.rfind("--------> ad_impression", 0) == 0;
    EXPECT_EQ(revenueLines, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Admob, FullScreenFormats,
                         ::testing::Values(FormatCase{"rewarded", AdType::Reward},
                                           FormatCase{"interstitial", AdType::Inter},
                                           FormatCase{"rewardedInterstitial", AdType::RewardInter}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the desktop the cover's Close ends the show even when the network never sends the
// dismissal.
TEST_F(AdsTest, TheCoversCloseAlwaysEndsTheShow) {
  Network([](AdNetworkSettings& s) {
    s.overlay = "on";
    s.adSeconds = 2;
    s.faults.dropClose = true;
  });
  ReadyFront();
  AdAnswers a;
  AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
  ASSERT_TRUE(FramesUntil([] { return UiSystem::FindButton("ButtonCloseAd") != nullptr; }, 120));
  // 10 s is well past the 2 s ad, so the limit that ends a show with no dismissal must not run out
  // while the cover is still open.
  Seconds(10);  // the viewer lingers on the cover: the game waits for them
  EXPECT_EQ(Time::timeScale(), 0);
  ASSERT_TRUE(UiSystem::ClickButton("ButtonCloseAd"));
  double closed = Time::realtimeSinceStartup();
  ASSERT_TRUE(FramesUntil([] { return GameRunning(); }, 60 * 30));
  // Timed from the click: with the dismissal lost, the margin after the close is the longest the
  // game may stay paused.
  EXPECT_LE(Time::realtimeSinceStartup() - closed, AdsTimeouts::showEndMarginSeconds + 0.3);
  EXPECT_EQ(a.Count(AdEvent::ShowSuccess), 1) << "the reward earned before the close is kept";
  EXPECT_EQ(UiSystem::FindButton("ButtonCloseAd"), nullptr);
}

TEST_F(AdsTest, RewardShowBeforeInitStartsItAndAnswersAtOnce) {
  MakeFront();
  AdAnswers a;
  admob->ShowVideoRewarded(a.Callback(), "Revive", "default");
  EXPECT_TRUE(admob->IsInitReward);
  // The caller is not kept waiting for the start-up it caused: the answer is there before a frame
  // has run.
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::ShowNotAvailable});
}

TEST_F(AdsTest, LoadThatNeverAnswersIsGivenUpAndRetried) {
  const std::string silent = "ca-app-pub-1/20";
  // The network stays silent for this unit instead of refusing it, so the slot's own 3 s limit has
  // to end the request.
  Network([&](AdNetworkSettings& s) { s.units[silent].noAnswer = true; });
  Settings([&](AdsSettings& s) { s.ADMOB_Android.interIds = {silent}; });
  AdsTimeouts::loadSeconds = 3;
  MakeFront();
  admob->InterInit();
  EXPECT_EQ(admob->StatusInter(), AdEvent::LoadRequest);
  Seconds(3.2f);
  EXPECT_EQ(admob->StatusInter(), AdEvent::LoadNotAvaiable);
  // A time-out is treated like a refusal: at 3.2 s the slot is marked unavailable and the first
  // retry is counted.
  EXPECT_EQ(admob->interReloadCount, 1);
}

// ---- placing in points ---------------------------------------------------------------------------

TEST(AdmobPlacement, WorkedExample) {
  ScreenRect safe{0, 72, 1080, 2280};
  AdCustomPlacement p =
      AdmobHelper::ComputeAdCustomPosition(3, 360, 960, 150, 1080, 2400, safe, BannerPos::BottomCenter, {0, 0});
  // The safe area's width over its height: 1080 / 2280.
  EXPECT_NEAR(p.safeRatio, 0.47368, 1e-4);
  // The safe width in points divided by that ratio: 360 / 0.47368 = 760.
  EXPECT_NEAR(p.adScreenHeight, 760, 1e-3);
  EXPECT_NEAR(p.pointsPerPixel, 0.33333, 1e-4);
  // The 72 pixels below the safe area in points: 72 * 0.33333 = 24.
  EXPECT_NEAR(p.navigationHeight, 24, 1e-3);
  // At scale 3 the 960 x 150 pixel banner is 320 x 50 points, so the largest y is 760 - 50 = 710
  // and the largest x is 360 - 320 = 40.
  EXPECT_EQ(p.yMax, 710);
  EXPECT_EQ(p.xMax, 40);
  // The limit with the navigation strip included: 710 + 24 = 734.
  EXPECT_EQ(p.yMaxFull, 734);
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(20, 710));
  auto at = [&](BannerPos pos, glm::ivec2 off) {
    AdCustomPlacement q = AdmobHelper::ComputeAdCustomPosition(3, 360, 960, 150, 1080, 2400, safe, pos, off);
    return std::make_pair(q.x, q.y);
  };
  // Without a position the banner is centred at the full limit and the offset of 5, 5 has no
  // effect.
  EXPECT_EQ(at(BannerPos::None, {5, 5}), std::make_pair(20, 734));
  // The vertical offset is subtracted, so -32 moves the banner down from the top edge to y = 32.
  EXPECT_EQ(at(BannerPos::TopCenter, {0, -32}), std::make_pair(20, 32));
  // The middle is half the largest y, 710 / 2 = 355. The right-hand case takes its offset of 10
  // from that and gets 345.
  EXPECT_EQ(at(BannerPos::LeftCenter, {24, 0}), std::make_pair(24, 355));
  EXPECT_EQ(at(BannerPos::RightCenter, {0, 10}), std::make_pair(40, 345));
  // x adds its offset while y subtracts it: 20 + 1 = 21 and 355 - 1 = 354.
  EXPECT_EQ(at(BannerPos::Center, {1, 1}), std::make_pair(21, 354));
  // No scale yet: the banner is taken as 320x50 and the scale becomes 3; no safe width: 832.
  AdCustomPlacement z = AdmobHelper::ComputeAdCustomPosition(0, 0, 960, 150, 1080, 2400, safe, BannerPos::None, {0, 0});
  // The scale follows from the assumed width: 960 pixels / 320 points = 3.
  EXPECT_EQ(z.deviceScale, 3);
  EXPECT_EQ(z.bannerWidth, 320);
  EXPECT_EQ(z.deviceSafeWidth, 832);
}

// ---- settings record ---------------------------------------------------------------------------

TEST(AdsSettingsNetworks, FlagsAndList) {
  AdsSettings s;
  // Reading the flags derives and stores them, so the change of list on the next line no longer
  // affects this record. The cases below use new records for that reason.
  EXPECT_EQ(s.flagsNetWork(), AdMediation::IRON | AdMediation::ADMOB);
  s.adsNetWork = {AdMediation::MAX, AdMediation::ADMOB};
  EXPECT_EQ(s.flagsNetWork(), AdMediation::IRON | AdMediation::ADMOB);  // stored once derived
  AdsSettings t;
  t.adsNetWork = {AdMediation::MAX, AdMediation::ADMOB};
  // The values are bits: IRON is 1, MAX 2 and ADMOB 4, so MAX with ADMOB gives 6.
  EXPECT_EQ(static_cast<int>(t.flagsNetWork()), 6);
  AdsSettings u;
  u.adsNetWork = {AdMediation::IRON};
  // A list holding IRON alone is not a supported choice and yields no network.
  EXPECT_EQ(u.flagsNetWork(), AdMediation::NONE);
  // Keeps the expected warnings off the console; the capture still receives them for the checks at
  // the end.
  Log::SetConsoleEnabled(false);
  LogCapture log;
  u.SetFlagsNetWork(AdMediation::ADMOB);
  EXPECT_EQ(u.adsNetWork, std::vector<AdMediation>{AdMediation::ADMOB});
  // 5 is 1 + 4, IRON with ADMOB. Setting the flags rewrites the list as well, so the two stay in
  // step.
  u.SetFlagsNetWork(static_cast<AdMediation>(5));
  EXPECT_EQ(u.adsNetWork, (std::vector<AdMediation>{AdMediation::IRON, AdMediation::ADMOB}));
  EXPECT_TRUE(u.showIRON);
  // 3 is 1 + 2, IRON with MAX and no ADMOB. The unsupported mix empties the list instead of
  // leaving the previous one in place.
  u.SetFlagsNetWork(static_cast<AdMediation>(3));
  EXPECT_TRUE(u.adsNetWork.empty());
  EXPECT_EQ(u.flagsNetWork(), AdMediation::NONE);
  EXPECT_TRUE(log.Contains("NOT SUPPORT"));
  EXPECT_TRUE(log.Contains("Use Mediation: IRON + ADMOB"));
}

TEST(AdsSettingsNetworks, ShippedRecordParsesWithTestUnits) {
  auto text = Resources::ReadText(AdsSettings::kResourcePath);
  ASSERT_TRUE(text.has_value());
  std::string error;
  auto s = AdsSettings::FromJson(*text, error);
  ASSERT_TRUE(s.has_value()) << error;
  EXPECT_FALSE(s->adsNetWork.empty());
  AdNetworkSettings net;
  // The shipped reward units must be ones that the simulated network knows as test units, since by
  // default those fill whatever the rate is.
  for (const auto& unit : s->ADMOB_Android.rewardIds) EXPECT_TRUE(net.IsTestUnit(unit)) << unit;
  // An unknown name for a choice refuses the whole record, and the error must say which field it
  // was.
  EXPECT_FALSE(AdsSettings::FromJson("{\"useBanner\": \"GOOGLE\"}", error).has_value());
  EXPECT_NE(error.find("useBanner"), std::string::npos);
}

// The record holds the attribution key: an error says where the text broke, never what was there.
TEST(AdsSettingsNetworks, ABrokenRecordNeverQuotesItsKey) {
  const std::string key = "Zq8kP2mW7xR4tY9bN3vL5c";
  std::string error;
  // The key stands without quotation marks, so parsing breaks exactly there, where a parser's
  // message would tend to quote the text it read.
  EXPECT_FALSE(AdsSettings::FromJson(R"({"AppsFlyerDevKey": )" + key + "}", error).has_value());
  EXPECT_FALSE(error.empty());
  // Looks for the first eight characters and not the whole key, so a message that quotes just part
  // of it is caught too.
  EXPECT_EQ(error.find(key.substr(0, 8)), std::string::npos) << error;
}

}  // namespace
