// The ad front: its gates, the ratio rule, the rewarded re-entry guard, the bookkeeping of
// SetStatus, analytics milestones and revenue, and the dispatch to the placeholder networks.
#include <cmath>

#include <fmt/format.h>

#include "ads/AdsTestSupport.h"
#include "ads/AdmobMrec.h"
#include "platform/sim/Attribution.h"

namespace {

// Drives the static AdsManager calls and checks the answers, state events, counters and analytics
// records that come back. The usual path is to adjust Settings, build the front with MakeFront or
// ReadyFront, make a request or feed a status in directly, run frames, and then read the result.
// Frames matter because much of the work is posted or answered later, so a check made before a
// frame is a statement that the answer came at once. Manager state such as lastTimeShowAd,
// LastAdEvent and the success totals is static, so looping tests set it again or compare
// differences. The fixture adds a hand-moved clock for cases that depend on elapsed seconds.
class AdsFront : public AdsTest {
 protected:
  double now = 1000;
  void UseClock() {
    // The lambda reads now through this at call time, so a test moves time just by writing the
    // member. It has to be installed again after ResetStatics.
    AdsManager::clock = [this] { return now; };
  }
};

// ---- timing gates --------------------------------------------------------------------------

struct GateCase {
  // The threshold the cases expect is base + reduce * min(adTotal, 2). For {30, -5, 7} that is 30
  // - 10 = 20 s, and for {10, 5, 9} it is 10 + 10 = 20 s.
  float base, reduce;
  int adTotal;
  double sinceLastAd;
  bool open;
};

TEST_F(AdsFront, PacingGateThresholdAndWholeSecondBound) {
  MakeFront();
  UseClock();
  const GateCase cases[] = {
      {30, -5, 0, 29.9, false}, {30, -5, 0, 30.0, true},   // no ads yet: 30 s
      {30, -5, 1, 24.99, false}, {30, -5, 1, 25.0, true},  // one ad: 25 s
      {30, -5, 7, 19.9, false}, {30, -5, 7, 20.0, true},   // the reduction counts at most twice
      {15, 0, 3, 14.9, false},  {15, 0, 3, 15.0, true},    // 14.9 s is 14 whole seconds
      {10, 5, 9, 19.5, false},  {10, 5, 9, 20.2, true},    // a positive value raises the bar
  };
  for (const GateCase& c : cases) {
    Config()->SetTimePlayToShowAd(c.base);
    Config()->SetTimePlayToShowAdReduce(c.reduce);
    User()->SetAdInterstitial(c.adTotal > 0 ? c.adTotal : 0);
    // The zero case starts from reset statics. The clock and both pacing values are then put back,
    // so the case does not depend on how much the reset clears.
    if (c.adTotal == 0) {
      AdsManager::ResetStatics();
      UseClock();
      Config()->SetTimePlayToShowAd(c.base);
      Config()->SetTimePlayToShowAdReduce(c.reduce);
    }
    // The total selects how much reduction applies, so a wrong total would make the gate check
    // below meaningless. ASSERT stops the test there.
    ASSERT_EQ(User()->adTotal(), c.adTotal);
    // The last ad is placed relative to now: 29.9 s ago is 970.1 on a clock standing at 1000,
    // which counts as 29 whole seconds and misses a 30 s threshold.
    AdsManager::lastTimeShowAd = now - c.sinceLastAd;
    EXPECT_EQ(AdsManager::IsTimeToShowAds(), c.open) << c.base << " " << c.reduce << " " << c.adTotal << " "
                                                     << c.sinceLastAd;
  }
}

TEST_F(AdsFront, OpenGateUsesItsOwnThresholdWithoutReduction) {
  MakeFront();
  UseClock();
  Config()->SetTimePlayToShowOpenAd(15);
  // With five ads watched, the pacing formula would give 15 - 20 = -5 s and open at once. The
  // refusal at 14.9 s below therefore proves that the reduction is not applied here.
  Config()->SetTimePlayToShowAdReduce(-10);
  User()->SetAdRewarded(5);
  AdsManager::lastTimeShowAd = now - 14.9;
  EXPECT_FALSE(AdsManager::IsTimeToShowAdOpen());
  AdsManager::lastTimeShowAd = now - 15.0;
  EXPECT_TRUE(AdsManager::IsTimeToShowAdOpen());
}

TEST_F(AdsFront, FullScreenInProgressHoldsBothGates) {
  MakeFront();
  UseClock();
  // Ten minutes is far beyond the pacing thresholds, so a closed gate in this test can only come
  // from the recorded full-screen status.
  AdsManager::lastTimeShowAd = now - 600;
  struct Case {
    AdType type;
    AdEvent event;
    // Close and ShowSuccess still count as in progress, while LoadRequest, ShowFailed and None
    // release the gates. A full-screen flow that ends in failure must therefore report ShowFailed,
    // or it goes on blocking later ads.
    bool open;
  } cases[] = {
      {AdType::Inter, AdEvent::Show, false},        {AdType::Inter, AdEvent::ShowSuccess, false},
      {AdType::Reward, AdEvent::Close, false},      {AdType::AppOpen, AdEvent::ShowRequest, false},
      {AdType::Inter, AdEvent::LoadRequest, true},  {AdType::Reward, AdEvent::ShowFailed, true},
      {AdType::NativeInter, AdEvent::Show, false},  {AdType::Inter, AdEvent::None, true},
  };
  for (const Case& c : cases) {
    AdsManager::SetStatus(c.type, c.event, "p", "i", AdMediation::ADMOB, "");
    // Runs a frame so that anything the status change posted has been carried out before the gates
    // are read.
    Frames(1);
    AdsManager::lastTimeShowAd = now - 600;  // Close and ShowSuccess move the clock
    EXPECT_EQ(AdsManager::IsTimeToShowAds(), c.open) << ToString(c.type) << " " << ToString(c.event);
    EXPECT_EQ(AdsManager::IsTimeToShowAdOpen(), c.open) << ToString(c.type) << " " << ToString(c.event);
  }
  // A banner's status never touches the full-screen record.
  AdsManager::SetStatus(AdType::Inter, AdEvent::LoadAvaiable, "p", "i", AdMediation::ADMOB, "");
  // Show is an event that would close the gates if it were recorded for a full-screen type. The
  // record staying on Inter, with the gates open, shows that the banner was left out.
  AdsManager::SetStatus(AdType::Banner, AdEvent::Show, "p", "i", AdMediation::ADMOB, "");
  Frames(1);
  EXPECT_EQ(AdsManager::LastAdType, AdType::Inter);
  EXPECT_TRUE(AdsManager::IsTimeToShowAds());
}

TEST_F(AdsFront, ShowRequestThatNobodyFollowsUpStopsHoldingTheGates) {
  MakeFront();
  UseClock();
  AdsManager::SetStatus(AdType::Inter, AdEvent::ShowRequest, "p", "i", AdMediation::ADMOB, "");
  Frames(1);
  EXPECT_FALSE(AdsManager::IsTimeToShowAds());
  // Moves the clock exactly to the timeout, so the bound is inclusive: a request that is
  // showRequestSeconds old no longer blocks.
  now += AdsTimeouts::showRequestSeconds;
  EXPECT_TRUE(AdsManager::IsTimeToShowAds());
}

// ---- interstitial request gates and the ratio rule -------------------------------------------

TEST_F(AdsFront, ProgressAndTimeGatesAnswerShowNotTime) {
  MakeFront();
  UseClock();
  // Two completed levels against a minimum of three fails the progress gate. The answer is checked
  // without running a frame, so the refusal has to reach the callback inside the call.
  Config()->SetAdShowFromLevel(3);
  User()->totalComplete = 2;
  AdAnswers a;
  AdsManager::ShowInterstitial(a.Callback(), "CompleteLevel", "default", false);
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::ShowNotTime});

  // Three completed levels meet the minimum, so the progress bound is inclusive. What remains to
  // refuse the request is the time gate, with the last ad only 5 s ago.
  User()->totalComplete = 3;
  AdsManager::lastTimeShowAd = now - 5;
  AdAnswers b;
  AdsManager::ShowInterstitial(b.Callback(), "CompleteLevel", "default", false);
  EXPECT_EQ(b.Events(), std::vector<AdEvent>{AdEvent::ShowNotTime});

  // Forced requests skip both gates.
  AdAnswers c;
  std::vector<std::pair<AdType, AdEvent>> seen;
  // Both gates would still be judged against an ad 5 s ago, so seeing a ShowRequest event proves
  // that the forced flag got past them. The first event is the one compared because the network
  // adds its own afterwards.
  auto token = AdsManager::OnStateChanged.Add(
      [&](AdType t, AdEvent e, std::string, std::string) { seen.emplace_back(t, e); });
  AdsManager::ShowInterstitial(c.Callback(), "CompleteLevel", "default", true);
  Frames(1);
  // The listener captures the local vector by reference and must be removed before the test
  // returns, or a later event would write to a dead object.
  AdsManager::OnStateChanged.Remove(token);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(AdType::Inter, AdEvent::ShowRequest));
}

// The cases fit the rule inters >= ratio * (rewards + 1), with a ratio of 0 switching it off. At
// ratio 5 with one reward the bar is 10, so 10 interstitials convert and 9 do not; 50
// interstitials at ratio 0 stay interstitials.
struct RatioCase {
  int inters, rewards;
  float ratio;
  bool becomesReward;
};

TEST_F(AdsFront, RatioRuleTurnsEvenForcedInterstitialsIntoRewardedRequests) {
  const RatioCase cases[] = {
      {5, 0, 5, true}, {4, 0, 5, false}, {10, 1, 5, true}, {9, 1, 5, false}, {50, 0, 0, false},
  };
  MakeFront();
  for (const RatioCase& c : cases) {
    Settings([&](AdsSettings& s) { s.ratioInterPerReward = c.ratio; });
    AdsManager::TotalInterSuccess = c.inters;
    AdsManager::TotalRewardSuccess = c.rewards;
    // Clears the event left by the previous case, so that a converted request is not turned away
    // by the rewarded re-entry guard.
    AdsManager::LastAdEvent = AdEvent::None;
    std::vector<std::tuple<AdType, AdEvent, std::string>> seen;
    auto token = AdsManager::OnStateChanged.Add(
        [&](AdType t, AdEvent e, std::string p, std::string) { seen.emplace_back(t, e, p); });
    AdAnswers a;
    AdsManager::ShowInterstitial(a.Callback(), "CompleteLevel", "default", true);
    Frames(1);
    AdsManager::OnStateChanged.Remove(token);
    ASSERT_FALSE(seen.empty());
    // The placement is checked along with the type because a converted request must keep the
    // caller's placement; only the format changes.
    auto [type, event, placement] = seen.front();
    EXPECT_EQ(type, c.becomesReward ? AdType::Reward : AdType::Inter) << c.inters << "/" << c.rewards;
    EXPECT_EQ(event, AdEvent::ShowRequest);
    EXPECT_EQ(placement, "CompleteLevel");
    // Lets the request finish while its answer collector is still in scope and before the next
    // case rewrites the counters. The frame limit keeps a request that never answers from hanging
    // the test.
    FramesUntil([&] { return !a.heard.empty(); }, 300);
    Frames(3);
  }
}

// ---- rewarded re-entry guard -------------------------------------------------------------------

TEST_F(AdsFront, RewardedReEntryGuard) {
  MakeFront();
  struct Case {
    AdType type;
    AdEvent event;
    // A pending ShowRequest of either listed format refuses a rewarded request, but an ad already
    // in Show refuses it only when it is Reward or RewardInter. An interstitial on screen, or a
    // rewarded ad that has closed, lets the request through.
    bool refused;
  } cases[] = {
      {AdType::Inter, AdEvent::ShowRequest, true},  {AdType::AppOpen, AdEvent::ShowRequest, true},
      {AdType::Reward, AdEvent::Show, true},        {AdType::RewardInter, AdEvent::Show, true},
      {AdType::Inter, AdEvent::Show, false},        {AdType::Reward, AdEvent::Close, false},
  };
  for (const Case& c : cases) {
    AdsManager::SetStatus(c.type, c.event, "p", "i", AdMediation::ADMOB, "");
    Frames(1);
    AdAnswers a;
    AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
    // Read before any frame runs, since a refusal is given inside the call. A request that passes
    // the guard may have no answer yet, or a different one, so both the emptiness and the event
    // are tested.
    EXPECT_EQ(!a.heard.empty() && a.heard.front().first == AdEvent::ShowNotTime, c.refused)
        << ToString(c.type) << " " << ToString(c.event);
    // Requests that passed the guard answer later. They are drained here so their events do not
    // overwrite the status that the next case sets.
    FramesUntil([&] { return !a.heard.empty(); }, 300);
    Frames(2);
  }
}

// MakeFront is deliberately not called. With no instance to run a request, the static call itself
// has to answer, and the caller is not left waiting.
TEST_F(AdsFront, WithoutInstanceRewardedAnswersNotAvailable) {
  AdAnswers a;
  AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::ShowNotAvailable});
}

// ---- dispatch ----------------------------------------------------------------------------------------

TEST_F(AdsFront, NoNetworkConfiguredAnswersNotAvailable) {
  // The network list is emptied before the front is built. The interstitial is forced, so pacing
  // cannot be what stops it, and both answers must arrive without a frame.
  Settings([](AdsSettings& s) { s.adsNetWork.clear(); });
  MakeFront();
  AdAnswers inter, reward;
  AdsManager::ShowInterstitial(inter.Callback(), "StartLevel", "", true);
  AdsManager::ShowVideoReward(reward.Callback(), "Revive", "");
  EXPECT_EQ(inter.Events(), std::vector<AdEvent>{AdEvent::ShowNotAvailable});
  EXPECT_EQ(reward.Events(), std::vector<AdEvent>{AdEvent::ShowNotAvailable});
}

TEST_F(AdsFront, IronFirstWithoutBackupFailsEveryRequestAndLeavesNothingStuck) {
  Settings([](AdsSettings& s) { s.adsNetWork = {AdMediation::IRON, AdMediation::ADMOB}; });
  MakeFront();
  AdsManager::Init(false);
  Seconds(3);
  // AdMob started without loading: it is not the default network.
  EXPECT_TRUE(admob->isInit);
  EXPECT_FALSE(admob->IsInitInter);
  EXPECT_FALSE(admob->IsInitReward);
  // The second round repeats the requests after failures. If a failed request left ShowRequest
  // recorded, the guard would answer ShowNotTime instead of ShowFailed.
  for (int round = 0; round < 2; ++round) {
    AdAnswers inter;
    AdsManager::ShowInterstitial(inter.Callback(), "CompleteLevel", "default", true);
    EXPECT_TRUE(inter.heard.empty());  // the placeholder answers one frame later
    ASSERT_TRUE(FramesUntil([&] { return !inter.heard.empty(); }, 10));
    EXPECT_EQ(inter.Events(), std::vector<AdEvent>{AdEvent::ShowFailed});
    Frames(2);
    // The request is over: the rewarded guard does not refuse what follows.
    AdAnswers reward;
    AdsManager::ShowVideoReward(reward.Callback(), "Revive", "default");
    ASSERT_TRUE(FramesUntil([&] { return !reward.heard.empty(); }, 10));
    EXPECT_EQ(reward.Events(), std::vector<AdEvent>{AdEvent::ShowFailed});
    Frames(2);
  }
  // Failing through the first network must not start AdMob's loading by itself; this test never
  // turns on a backup flag.
  EXPECT_FALSE(admob->IsInitInter);
  EXPECT_EQ(AdsManager::TotalSuccess, 0);
  EXPECT_TRUE(GameRunning());
}

TEST_F(AdsFront, IronFirstWithBackupStartsAdmobAndLaterShowsThroughIt) {
  ReadyClient();
  Settings([](AdsSettings& s) { s.adsNetWork = {AdMediation::IRON, AdMediation::ADMOB}; });
  MakeFront();
  Config()->adUseBackup = true;
  AdAnswers first;
  // The first request still fails: it only sets the backup's start-up going. A later request can
  // use AdMob once its rewarded ad is ready, which the wait below allows up to 600 frames for.
  AdsManager::ShowVideoReward(first.Callback(), "Revive", "default");
  ASSERT_TRUE(FramesUntil([&] { return !first.heard.empty(); }, 10));
  EXPECT_EQ(first.Events(), std::vector<AdEvent>{AdEvent::ShowFailed});
  ASSERT_TRUE(FramesUntil([&] { return admob->RewardIsReady(); }, 600));
  Frames(2);
  LogCapture log;
  // Debug output is switched on before the second request, because the log line naming the switch
  // of network is part of what is checked.
  front->isDebug = true;
  AdAnswers second;
  AdsManager::ShowVideoReward(second.Callback(), "Revive", "default");
  EXPECT_TRUE(log.Contains("[AdsManager] ShowVideoReward IRON --> ADMOB"));
  ASSERT_TRUE(FramesUntil([&] { return second.Has(AdEvent::ShowSuccess); }, 1200));
  // Success arrives while the ad flow is still running, so the wait continues until the game has
  // resumed. Counting after that would also catch a success reported twice.
  ASSERT_TRUE(FramesUntil([&] { return GameRunning(); }, 600));
  EXPECT_EQ(second.Count(AdEvent::ShowSuccess), 1);
  // The event name carries both the network that was asked for and the one that served the ad.
  EXPECT_FALSE(AnalyticsService::Events("ad_reward_iron_admob_reward").empty());
}

// ---- consent boundary ----------------------------------------------------------------------------

// While consent forbids ads, no request leaves: not the front's "try show again" path, not the
// backup start-ups, not the banner, rectangle or app-open loads. Each request still ends with
// an answer, and gathering consent is asked for again.
TEST_F(AdsFront, NoAdRequestLeavesWhileConsentForbidsIt) {
  // The two orders reach AdMob differently: as the default network started by Init, and as the
  // backup behind IRON. Consent has to stop both routes.
  const std::vector<std::vector<AdMediation>> orders = {{AdMediation::ADMOB},
                                                        {AdMediation::IRON, AdMediation::ADMOB}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.size());
    Settings([&](AdsSettings& s) { s.adsNetWork = order; });
    // Starts the network's counters afresh, so the zero loads and zero initialise calls below
    // belong to this order alone.
    AdNetwork::ResetSession();
    int gathered = 0;
    AdsConsent::canRequestAds = [] { return false; };
    AdsConsent::gatherConsent = [&](AdsConsent::Continuation, bool) -> Routine {
      ++gathered;
      co_return;
    };
    MakeFront();
    Config()->adUseBackup = true;
    Config()->adUseBackupRewardInter = true;
    AdsManager::Init(true);
    AdAnswers inter, reward;
    AdsManager::ShowInterstitial(inter.Callback(), "CompleteLevel", "default", true);
    // Gives the interstitial time to end first; otherwise the rewarded request could be refused by
    // the re-entry guard and never reach the consent check.
    Frames(5);
    AdsManager::ShowVideoReward(reward.Callback(), "Revive", "default");
    AdsManager::ShowBanner();
    AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
    admob->StartCoroutine(admob->DOShowAppOpen(nullptr, "app_open", "default", 1));
    Seconds(3);
    EXPECT_EQ(AdNetwork::stats().loads, 0);
    EXPECT_EQ(AdNetwork::stats().initializeCalls, 0);
    EXPECT_FALSE(inter.heard.empty());
    EXPECT_FALSE(reward.heard.empty());
    EXPECT_GE(gathered, 1);
    EXPECT_TRUE(GameRunning());
    // Each order needs its own front. The frame after Destroy lets the removal take effect before
    // the next pass calls MakeFront.
    GameObject::Destroy(front->gameObject());
    Frames(1);
  }
}

// A user who declined is still shown ads, but every request says they are non-personalised.
TEST_F(AdsFront, DeclinedConsentMarksEveryRequestNonPersonalised) {
  // Set before ReadyFront so that the loads made during start-up are counted as non-personalised
  // too.
  AdsConsent::personalisedAds = [] { return false; };
  ReadyFront();
  AdsManager::ShowBanner();
  AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
  Seconds(2);
  // This is a copy, so it stays fixed as the baseline while the live counters move on.
  AdNetwork::Stats stats = AdNetwork::stats();
  EXPECT_GE(stats.loads, 4);
  EXPECT_EQ(stats.nonPersonalisedLoads, stats.loads);
  // The hook is flipped in mid-session. The next load must raise the total but not the
  // non-personalised count, which shows that the choice is read for each request and not kept from
  // start-up.
  AdsConsent::personalisedAds = [] { return true; };
  admob->adInterAdUnitIdIndex = 0;
  AdAnswers inter;
  AdsManager::ShowInterstitial(inter.Callback(), "CompleteLevel", "default", true);
  ASSERT_TRUE(FramesUntil([&] { return AdNetwork::stats().loads > stats.loads; }, 60 * 20));
  EXPECT_EQ(AdNetwork::stats().nonPersonalisedLoads, stats.nonPersonalisedLoads);
  // The hook is static and would otherwise carry over into whatever runs next.
  AdsConsent::personalisedAds = nullptr;
}

// ---- banner and rectangle front ------------------------------------------------------------

TEST_F(AdsFront, BannerFollowsTheRequestFlag) {
  ReadyFront();
  AdsManager::InitBanner();
  // The view is tested before isLoaded because the pointer may still be empty at this stage.
  ASSERT_TRUE(FramesUntil([&] { return admob->bannerView && admob->bannerView->isLoaded(); }, 300));
  Frames(2);
  EXPECT_TRUE(AdsManager::IsShowBannerRequest);
  EXPECT_TRUE(admob->bannerView->isVisible());
  EXPECT_EQ(admob->StatusBanner(), AdEvent::Show);
  // No frame is run after this, so both the flag and the visible view must change within the call.
  AdsManager::HideBanner();
  EXPECT_FALSE(AdsManager::IsShowBannerRequest);
  EXPECT_FALSE(admob->bannerView->isVisible());
  // A reload that lands while the banner is not wanted stays hidden.
  admob->BannerLoad();
  ASSERT_TRUE(FramesUntil([&] { return admob->bannerView && admob->bannerView->isLoaded(); }, 300));
  Frames(2);
  EXPECT_FALSE(admob->bannerView->isVisible());
  AdsManager::DestroyBanner();
  EXPECT_FALSE(admob->bannerView);
  EXPECT_FALSE(AdsManager::IsShowBannerRequest);
}

TEST_F(AdsFront, RectangleShowsWhereAskedAndHides) {
  ReadyFront();
  AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
  AdmobMrec* mrec = admob->mRec;
  // The rectangle is used through a raw pointer from here on, so a null one has to stop the test
  // and not merely record a failure.
  ASSERT_TRUE(mrec);
  ASSERT_TRUE(FramesUntil([&] { return mrec->ad && mrec->ad->isLoaded() && mrec->ad->isVisible(); }, 300));
  Frames(2);
  EXPECT_EQ(mrec->ad->position(), AdNetwork::AdPosition::Custom);
  auto [x, y] = mrec->ad->positionPoints();
  // The x offset of 24 passes straight through for LeftCenter. The y value is worked out from the
  // vertical centring, so only its sign is checked, which keeps the test independent of the screen
  // size.
  EXPECT_EQ(x, 24);
  EXPECT_GT(y, 0);
  AdsManager::HideMrec();
  EXPECT_FALSE(mrec->ad->isVisible());
  EXPECT_EQ(mrec->status(), AdEvent::Close);
}

TEST_F(AdsFront, MaxRectangleIsNeverAvailable) {
  Settings([](AdsSettings& s) { s.useMRec = AdMediation::MAX; });
  MakeFront();
  std::vector<AdEvent> seen;
  // Keeps only Mrec events, so that the two-event sequence is exact even if other formats report
  // in the same frame.
  auto token = AdsManager::OnStateChanged.Add([&](AdType t, AdEvent e, std::string, std::string) {
    if (t == AdType::Mrec) seen.push_back(e);
  });
  AdsManager::ShowMrec(BannerPos::LeftCenter, {24, 0});
  Frames(1);
  AdsManager::OnStateChanged.Remove(token);
  EXPECT_EQ(seen, (std::vector<AdEvent>{AdEvent::ShowRequest, AdEvent::ShowNotAvailable}));
  // The flag records that a rectangle is wanted, not that one is on screen, so it stays set after
  // ShowNotAvailable.
  EXPECT_TRUE(AdsManager::IsShowMrecRequest);
}

// ---- SetStatus bookkeeping -----------------------------------------------------------------------

TEST_F(AdsFront, SuccessesCountOncePerFormatFamilyAndMoveTheClock) {
  MakeFront();
  UseClock();
  AdsManager::lastTimeShowAd = 0;
  struct Case {
    AdType type;
    // These are the expected increases per success. AppOpen and MrecInter count with the
    // interstitials, RewardInter with the rewards, and a banner with neither; AppOpen counts but
    // raises no notice.
    int inter, reward;
    bool toast;
  } cases[] = {
      {AdType::Inter, 1, 0, true},   {AdType::AppOpen, 1, 0, false}, {AdType::Reward, 0, 1, true},
      {AdType::RewardInter, 0, 1, true}, {AdType::MrecInter, 1, 0, true}, {AdType::Banner, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The counters run on from case to case, so each case is judged by its difference from these
    // starting values.
    std::int64_t inter = User()->adInterstitial(), reward = User()->adRewarded();
    int total = AdsManager::TotalSuccess;
    notices.clear();
    // Gives each case its own timestamp. The MrecInter success lands at 1005 and the banner at
    // 1006, so a banner that wrongly moved the clock could not hide behind an equal value.
    now += 1;
    AdsManager::SetStatus(c.type, AdEvent::ShowSuccess, "p", "i", AdMediation::ADMOB, "");
    Frames(1);
    EXPECT_EQ(User()->adInterstitial() - inter, c.inter) << ToString(c.type);
    EXPECT_EQ(User()->adRewarded() - reward, c.reward) << ToString(c.type);
    bool counted = c.inter + c.reward > 0;
    EXPECT_EQ(AdsManager::TotalSuccess - total, counted ? 1 : 0) << ToString(c.type);
    EXPECT_EQ(AdsManager::lastTimeShowAd == now, counted) << ToString(c.type);
    EXPECT_EQ(!notices.empty(), c.toast) << ToString(c.type);
  }
  // Inter, AppOpen and MrecInter make three; Reward and RewardInter make two.
  EXPECT_EQ(AdsManager::TotalInterSuccess, 3);
  EXPECT_EQ(AdsManager::TotalRewardSuccess, 2);
}

TEST_F(AdsFront, StatusEventsAndAttributionNames) {
  ReadyClient();
  MakeFront();
  AttributionService::initSDK("", "", nullptr);
  AttributionService::startSDK();
  // Drops the events recorded during start-up, so the exact counts below come only from the four
  // statuses that follow.
  AnalyticsService::ClearRecords();
  AdsManager::SetStatus(AdType::Inter, AdEvent::ShowRequest, "CompleteLevel", "", AdMediation::ADMOB, "");
  AdsManager::SetStatus(AdType::Banner, AdEvent::LoadAvaiable, "default", "default", AdMediation::ADMOB, "Unit/X");
  AdsManager::SetStatus(AdType::Banner, AdEvent::ShowSuccess, "default", "default", AdMediation::ADMOB, "");
  AdsManager::SetStatus(AdType::RewardInter, AdEvent::Close, "Revive", "Car", AdMediation::ADMOB, "");
  Frames(3);
  auto names = EventNames();
  // Names are "ad_", the format and the event, joined and in lower case. The spelling
  // "loadavaiable" comes from the enum, so renaming the enum value would rename the reported
  // event.
  for (const char* n : {"ad_inter_showrequest", "ad_banner_loadavaiable", "ad_banner_showsuccess", "ad_rewardinter_close"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  auto req = AnalyticsService::Events("ad_inter_showrequest");
  ASSERT_EQ(req.size(), 1u);
  // Returns "?" for a missing or non-text parameter, so that a wrong type shows up as a failed
  // comparison and does not throw out of std::get.
  auto text = [](const AnalyticsRecord& r, const char* key) {
    const AnalyticsParameterValue* v = r.Param(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string("?");
  };
  EXPECT_EQ(text(req[0], "placement"), "completelevel");
  EXPECT_EQ(text(req[0], "item"), "default");
  // Empty inputs are replaced by different words: an empty item becomes "default" and an empty id
  // becomes "empty".
  EXPECT_EQ(text(req[0], "id"), "empty");
  EXPECT_EQ(text(req[0], "ad_platform"), FirebaseManager::NormalizeTextValue("ADMOB"));  // the client's rule
  EXPECT_EQ(text(AnalyticsService::Events("ad_banner_loadavaiable")[0], "id"), "unit/x");
  // A banner's paid success counts nothing but is still reported to attribution.
  EXPECT_EQ(AdsManager::TotalSuccess, 0);
  int displayed = 0, banner = 0;
  for (auto& r : AttributionService::Records("event")) {
    // Adds the comparison as 0 or 1. The total must be exactly one, so a banner success reported
    // twice would fail as well.
    std::string name = r.line.value("name", "");
    displayed += name == "af_banner_ad_displayed";
    banner += name == "ad_banner";
  }
  EXPECT_EQ(displayed, 1);
  EXPECT_EQ(banner, 1);
}

TEST_F(AdsFront, MilestoneTable) {
  // Counts between milestones give an empty name, as 4, 98 and 100 show. Single digits are padded
  // to two, so 5 becomes "ad_success_05".
  const std::pair<std::int64_t, const char*> cases[] = {{0, ""}, {1, "ad_success_01"}, {2, "ad_success_02"},
                                                        {3, "ad_success_03"}, {4, ""}, {5, "ad_success_05"},
                                                        {10, "ad_success_10"}, {25, "ad_success_25"},
                                                        {50, "ad_success_50"}, {98, ""}, {99, "ad_success_99"},
                                                        {100, ""}};
  for (auto& [total, name] : cases) EXPECT_EQ(AdsManager::MilestoneEvent(total), name) << total;
}

TEST_F(AdsFront, SuccessEventsSendMilestonesAtTheirCounts) {
  ReadyClient();
  MakeFront();
  // Starting at three makes the next success the 4th ad and the rewarded one after it the 5th.
  // Milestones therefore follow the total over both formats, not the count of one.
  User()->SetAdInterstitial(3);
  AnalyticsService::ClearRecords();
  AdsManager::SetStatus(AdType::Inter, AdEvent::ShowSuccess, "p", "i", AdMediation::ADMOB, "");
  Frames(3);
  EXPECT_EQ(AnalyticsService::Events("ad_success").size(), 1u);  // the 4th ad: no milestone
  EXPECT_TRUE(AnalyticsService::Events("ad_success_04").empty());
  AdsManager::SetStatus(AdType::Inter, AdEvent::Close, "p", "i", AdMediation::ADMOB, "");
  AdsManager::SetStatus(AdType::Reward, AdEvent::ShowSuccess, "p", "i", AdMediation::ADMOB, "");
  Frames(3);
  EXPECT_EQ(AnalyticsService::Events("ad_success").size(), 2u);
  EXPECT_EQ(AnalyticsService::Events("ad_success_05").size(), 1u);
}

// ---- revenue ------------------------------------------------------------------------------------------

TEST_F(AdsFront, RevenueBounds) {
  ReadyClient();
  MakeFront();
  front->isDebug = true;
  struct Case {
    // The accepted range runs from 1 to 1'000'000'000 micros, both ends included, which is
    // 0.000001 to 1000 currency units. Zero, negatives and anything above are refused.
    std::int64_t micros;
    bool sent;
  } cases[] = {{1'500'000, true}, {0, false}, {1, true}, {1'000'000'000, true}, {1'000'000'001, false}, {-5, false}};
  for (const Case& c : cases) {
    AnalyticsService::ClearRecords();
    LogCapture log;
    AdNetwork::AdValue v;
    v.Value = c.micros;
    v.CurrencyCode = "USD";
    AdsManager::LogImpressionData(AdMediation::ADMOB, v, "unit");
    Frames(1);
    auto sent = AnalyticsService::Events("ad_impression_android");
    EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.micros;
    // The value is logged exactly when it is refused, hence the comparison with !c.sent. For
    // 1'000'000'001 the text contains "1000.000001".
    EXPECT_EQ(log.Contains("LogImpressionData: " + fmt::format("{:.6f}", c.micros / 1e6) + " ad_network: googleadmob"),
              !c.sent)
        << c.micros;
    // The size check above does not stop the test, so this guards the access to sent[0]. The event
    // carries whole units, so 1'500'000 micros must arrive as 1.5.
    if (c.sent && !sent.empty()) {
      const AnalyticsParameterValue* value = sent[0].Param("value");
      ASSERT_TRUE(value && std::holds_alternative<double>(*value));
      EXPECT_DOUBLE_EQ(std::get<double>(*value), c.micros / 1e6);
      EXPECT_TRUE(sent[0].Param(AnalyticsService::ParameterAdSource) != nullptr);
    }
  }
  AnalyticsService::ClearRecords();
  LogCapture log;
  // An absent value takes a path of its own: it is logged as missing and not treated as zero
  // revenue.
  AdsManager::LogImpressionData(AdMediation::ADMOB, std::nullopt, "unit");
  Frames(1);
  EXPECT_TRUE(log.Contains("LogImpressionData: data NULL"));
  EXPECT_TRUE(AnalyticsService::Events("ad_impression_android").empty());
}

// ---- pause ------------------------------------------------------------------------------------------

TEST_F(AdsFront, PauseAppIsPostedAndRestores) {
  MakeFront();
  AdsManager::PauseApp(true);
  EXPECT_EQ(Time::timeScale(), 1);  // posted: nothing until the queue runs
  Frames(1);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(AudioListener::pause());
  AdsManager::PauseApp(false);
  Frames(1);
  EXPECT_TRUE(GameRunning());
}

TEST_F(AdsFront, WithoutDispatcherMainThreadCallsRunAtOnceSoTheGameResumes) {
  MakeFront();
  // With the dispatcher gone there is no queue to post to. No frame runs between the calls below,
  // so both pausing and resuming have to happen inside PauseApp.
  GameObject::Destroy(GameObject::Find("MainThreadDispatcher"));
  Frames(1);
  ASSERT_FALSE(MainThreadDispatcher::IsExist());
  LogCapture log;
  AdsManager::PauseApp(true);
  EXPECT_EQ(Time::timeScale(), 0);
  AdsManager::PauseApp(false);
  EXPECT_TRUE(GameRunning());
  EXPECT_TRUE(log.Contains("dispatcher"));
}

// ---- debug switches -------------------------------------------------------------------------------

TEST_F(AdsFront, TriggerEventSwitches) {
  MakeFront();
  AdsManager::TriggerEvent("TestForceBackup", true);
  AdsManager::TriggerEvent("AdUseTest", true);
  AdsManager::TriggerEvent("AdUseBackup", true);
  AdsManager::TriggerEvent("AdUseBackupBannerInter", true);
  AdsManager::TriggerEvent("AdUseBackupRewardInter", true);
  // An unknown name must be ignored without disturbing the switches set before it.
  AdsManager::TriggerEvent("SomethingElse", true);
  EXPECT_TRUE(AdsManager::TestForceBackup);
  EXPECT_TRUE(AdsSettings::Instance()->useAdmobTestAdUnitId);
  EXPECT_TRUE(Config()->adUseBackup);
  EXPECT_TRUE(Config()->adUseBackupBannerInter);
  EXPECT_TRUE(Config()->adUseBackupRewardInter);
  // Unlike the plain switches, this one issues a rectangle request, so the remembered position and
  // offset are checked along with the request flag.
  AdsManager::TriggerEvent("TestMrecDefault", true);
  EXPECT_TRUE(AdsManager::IsShowMrecRequest);
  EXPECT_EQ(AdsManager::lastMrecPos, BannerPos::TopCenter);
  EXPECT_EQ(AdsManager::lastOffsetPosition, glm::ivec2(0, -32));
}

TEST_F(AdsFront, ParamsBaseOrderAndValues) {
  MakeFront();
  AdsManager::internetStatus = NetworkReachability::ReachableViaCarrierDataNetwork;
  AdsManager::TotalSuccess = 4;
  AnalyticsParams p = AdsManager::ParamsBase(AdType::RewardInter, "Revive", "", AdMediation::MAX, "Ca-App/1");
  std::vector<std::string> keys;
  for (auto& kv : p) keys.push_back(kv.first);
  // The order is part of the check, and the helper below reads values by index, so inserting a key
  // would shift every number after it.
  EXPECT_EQ(keys, (std::vector<std::string>{"internet", "in_session", "session", "ad_interstitial", "ad_rewarded",
                                             "ad_total", "ad_platform", "placement", "item", "id", "type"}));
  auto at = [&](std::size_t i) { return std::get<std::string>(p[i].second); };
  // Placement and id are put in lower case and an empty item becomes "default", while the platform
  // and type keep their case. The session count is sent as text, so 4 arrives as "4".
  EXPECT_EQ(at(0), "Carrier");
  EXPECT_EQ(at(1), "4");
  EXPECT_EQ(at(6), "MAX");
  EXPECT_EQ(at(7), "revive");
  EXPECT_EQ(at(8), "default");
  EXPECT_EQ(at(9), "ca-app/1");
  EXPECT_EQ(at(10), "RewardInter");
}

}  // namespace
