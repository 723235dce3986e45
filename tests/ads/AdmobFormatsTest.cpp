// The stand-alone AdMob objects: the interstitial with its time-out, the app-open ad, the
// rectangle and the rectangle shown as an interstitial, and the app-open ad on return to the
// foreground.
#include <algorithm>

#include "ads/AdmobAppOpen.h"
#include "ads/AdmobInterstitial.h"
#include "ads/AdmobMrec.h"
#include "ads/AdmobMrecInter.h"
#include "ads/AdmodBannerView.h"
#include "ads/AdsTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"

namespace {

class AdmobFormats : public AdsTest {
 protected:
  // Gives the component a GameObject of its own, so the test drives its coroutines directly
  // instead of going through AdsManager.
  template <typename T>
  T* Make(const char* name) {
    return GameObject::Create(name)->AddComponent<T>();
  }
};

TEST_F(AdmobFormats, InterstitialLoadTimesOutOnceAndALateAnswerCallsNobody) {
  const std::string slow = "ca-app-pub-1/30";
  // The unit does fill, but after 5 s, while the load below waits 3 s: the answer exists and
  // merely comes too late.
  Network([&](AdNetworkSettings& s) {
    s.units[slow].loadSeconds = 5;
    s.units[slow].fill = true;
  });
  MakeFront();
  auto* inter = Make<AdmobInterstitial>("Inter");
  AdAnswers a;
  inter->StartCoroutine(inter->LoadAd(a.Callback(), slow, "open", "default", 3, false));
  // 2.9 s is just inside the 3 s limit and 3.1 s just past it. The last wait reaches 6.1 s, beyond
  // the 5 s answer, and the list must still hold the single time-out.
  Seconds(2.9f);
  EXPECT_TRUE(a.heard.empty());
  Seconds(0.2f);
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::LoadTimeOut});
  Seconds(3);
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::LoadTimeOut});
  // The late ad is kept for a later show.
  EXPECT_EQ(inter->status(), AdEvent::LoadAvaiable);
  EXPECT_TRUE(inter->isCanShowAd());
}

TEST_F(AdmobFormats, InterstitialShowWithNothingLoadedAnswersAndReloads) {
  MakeFront();
  auto* inter = Make<AdmobInterstitial>("Inter");
  inter->adUnitId = kTestInter;
  AdAnswers a;
  inter->StartCoroutine(inter->ShowAd(a.Callback(), "open", "default", 0, true));
  // Checked with no frame in between: the refusal comes during the coroutine's first run, inside
  // StartCoroutine.
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::ShowNotAvailable});
  // The second answer on the same callback is the reload's result, so a caller of this show must
  // expect to hear a load event after the refusal.
  ASSERT_TRUE(FramesUntil([&] { return a.heard.size() == 2; }, 600));
  EXPECT_EQ(a.heard.back().first, AdEvent::LoadAvaiable);
}

TEST_F(AdmobFormats, InterstitialShowPausesThenResumesAndReportsOpenThenClose) {
  MakeFront();
  auto* inter = Make<AdmobInterstitial>("Inter");
  inter->adType = AdType::InterOpen;
  AdAnswers loaded;
  inter->StartCoroutine(inter->LoadAd(loaded.Callback(), kTestInter, "open", "default", 5, true));
  ASSERT_TRUE(FramesUntil([&] { return !loaded.heard.empty(); }, 600));
  ASSERT_EQ(loaded.heard.front().first, AdEvent::LoadAvaiable);
  AdAnswers shown;
  inter->StartCoroutine(inter->ShowAd(shown.Callback(), "", "", 0.25f, false));
  // The pause is awaited first; otherwise GameRunning at the end could be true without the game
  // having stopped at all.
  ASSERT_TRUE(FramesUntil([] { return Time::timeScale() == 0; }, 120));
  ASSERT_TRUE(FramesUntil([&] { return shown.Has(AdEvent::Close); }, 600));
  // Two further frames let a repeated answer show up before the exact list is compared.
  Frames(2);
  EXPECT_EQ(shown.Events(), (std::vector<AdEvent>{AdEvent::ShowSuccess, AdEvent::Close}));
  EXPECT_TRUE(GameRunning());
  EXPECT_FALSE(inter->ad);  // destroyed on close when asked to
  EXPECT_EQ(AdsManager::TotalInterSuccess, 1);  // InterOpen counts as an interstitial
}

TEST_F(AdmobFormats, AppOpenFailedLoadAnswersLoadThenShowNotAvailable) {
  const std::string bad = "ca-app-pub-1/31";
  Network([&](AdNetworkSettings& s) { s.units[bad].fill = false; });
  Settings([&](AdsSettings& s) { s.ADMOB_Android.appOpenIds = {bad}; });
  MakeFront();
  auto* open = Make<AdmobAppOpen>("Open");
  AdAnswers a;
  open->StartCoroutine(open->WaitUntilShow(a.Callback(), "app_open", "default", 5));
  // One failed load gives two answers, the load's and then the show's, so a caller waiting for the
  // show's end has to look past the first.
  ASSERT_TRUE(FramesUntil([&] { return a.heard.size() >= 2; }, 600));
  EXPECT_EQ(a.Events(), (std::vector<AdEvent>{AdEvent::LoadNotAvaiable, AdEvent::ShowNotAvailable}));
}

TEST_F(AdmobFormats, AppOpenShowWhileOneIsRequestedAnswersShowRequest) {
  MakeFront();
  auto* open = Make<AdmobAppOpen>("Open");
  AdAnswers loaded;
  open->StartCoroutine(open->DOLoadAd(loaded.Callback(), "ca-app-pub-3940256099942544/9257395921"));
  ASSERT_TRUE(FramesUntil([&] { return open->isReady(); }, 600));
  AdAnswers first, second;
  // Both shows start in the same frame. The second is refused at once on its own callback and
  // leaves the first one's sequence untouched.
  open->StartCoroutine(open->IEShowAd(first.Callback(), "app_open", "default"));
  open->StartCoroutine(open->IEShowAd(second.Callback(), "app_open", "default"));
  EXPECT_EQ(second.Events(), std::vector<AdEvent>{AdEvent::ShowRequest});
  ASSERT_TRUE(FramesUntil([&] { return first.Has(AdEvent::Close); }, 600));
  Frames(2);
  EXPECT_EQ(first.Events(), (std::vector<AdEvent>{AdEvent::Show, AdEvent::Close}));
  // After the close the object is back to its empty state and has let go of the ad; another show
  // needs a new load.
  EXPECT_EQ(open->status(), AdEvent::None);
  EXPECT_FALSE(open->OpenAd);
  EXPECT_TRUE(GameRunning());
  // An app-open success counts as an interstitial and raises no toast; only its close does.
  EXPECT_EQ(User()->adInterstitial(), 1);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "Thanks for watching video...!"), 1);
}

TEST_F(AdmobFormats, RectangleSecondLoadAnswersLoadRequestAndFailureRotates) {
  const std::string bad = "ca-app-pub-1/40", good = "ca-app-pub-1/41";
  Network([&](AdNetworkSettings& s) {
    s.units[bad].fill = false;
    s.units[good].fill = true;
  });
  MakeFront();
  auto* mrec = Make<AdmobMrec>("Mrec");
  mrec->InitAd({bad, good});
  std::vector<AdEvent> heard;
  auto cb = [&](std::shared_ptr<AdNetwork::BannerView>, AdEvent e) { heard.push_back(e); };
  mrec->StartCoroutine(mrec->IELoadAd(cb, BannerPos::LeftCenter, {24, 0}, "", "end", "default", 5));
  // Two frames are far shorter than the load latency, so the next call finds the first request
  // still pending.
  Frames(2);
  mrec->StartCoroutine(mrec->IELoadAd(cb, BannerPos::LeftCenter, {24, 0}, "", "end", "default", 5));
  Frames(2);
  // The one answer so far belongs to the second call: it is refused at once while the first goes
  // on waiting.
  EXPECT_EQ(heard, std::vector<AdEvent>{AdEvent::LoadRequest});
  ASSERT_TRUE(FramesUntil([&] { return heard.size() == 2; }, 600));
  EXPECT_EQ(heard.back(), AdEvent::LoadNotAvaiable);
  // The failure moves the index from 0 (`bad`) to 1 (`good`), which is why the third load succeeds
  // without the test naming a unit.
  EXPECT_EQ(mrec->adUnitIdIndex, 1);
  mrec->StartCoroutine(mrec->IELoadAd(cb, BannerPos::LeftCenter, {24, 0}, "", "end", "default", 5));
  ASSERT_TRUE(FramesUntil([&] { return heard.size() == 3; }, 600));
  EXPECT_EQ(heard.back(), AdEvent::LoadAvaiable);
  EXPECT_EQ(mrec->adUnitId, good);
  // Not requested: the loaded rectangle stays hidden until shown; its paid event resets the unit.
  EXPECT_FALSE(mrec->ad->isVisible());
  mrec->ShowAd();
  ASSERT_TRUE(FramesUntil([&] { return mrec->status() == AdEvent::ShowSuccess; }, 300));
  EXPECT_EQ(mrec->adUnitIdIndex, 0);
}

TEST_F(AdmobFormats, MrecInterCountdownThenCloseAnswersSuccess) {
  MakeFront();
  Canvas* canvas = UiBuilder::MakeCanvas("MrecInterCanvas", 10);
  auto* mi = canvas->gameObject()->AddComponent<AdmobMrecInter>();
  RectTransform* panel = UiBuilder::MakeRect(canvas, "Content");
  // The panel is put together by hand because the component works on the group, label and button
  // it is given.
  mi->content = panel->gameObject()->AddComponent<CanvasGroup>();
  mi->timeEnableCloseStatus = UiBuilder::MakeLabel(panel, "Status", "");
  mi->closeButton = UiBuilder::MakeButton(panel, "Close", "X");
  mi->InitAd({"ca-app-pub-3940256099942544/6300978111"});
  Frames(1);
  AdAnswers a;
  mi->CheckToShow(a.Callback(), "pause", "default", 5);
  std::vector<std::string> texts;
  // 480 frames are 8 s at 60 a second, enough for the load and the 5 s countdown. A text is stored
  // just when it differs from the previous one, so the list shows the order of changes and not
  // their length.
  for (int i = 0; i < 60 * 8; ++i) {
    std::string t = mi->timeEnableCloseStatus->text;
    if (texts.empty() || texts.back() != t) texts.push_back(t);
    Frames(1);
  }
  // The label goes from 2 straight to the thanks; no text for 1 is expected.
  EXPECT_EQ(texts, (std::vector<std::string>{"AD is loading...", "5 seconds remaining", "4 seconds remaining",
                                             "3 seconds remaining", "2 seconds remaining", "Thanks for watching"}));
  EXPECT_TRUE(mi->closeButton->gameObject()->activeSelf());
  // The end of the countdown enables the button but does not resume the game; that waits for
  // Close.
  EXPECT_EQ(Time::timeScale(), 0);
  mi->Close();
  // The answer may come some frames after Close, so it is awaited and not read at once.
  ASSERT_TRUE(FramesUntil([&] { return !a.heard.empty(); }, 120));
  Frames(1);
  EXPECT_EQ(a.Events(), std::vector<AdEvent>{AdEvent::ShowSuccess});
  EXPECT_TRUE(GameRunning());
}

TEST_F(AdmobFormats, StandAloneBannerStartsTheNetworkAndStaysHiddenUntilShown) {
  auto* view = GameObject::Create("Banner")->AddComponent<AdmodBannerView>();
  view->useAdmobBanner = true;
  // The static pointer is set as soon as the component is added, before a frame has run.
  EXPECT_EQ(AdmodBannerView::Intances, view);
  Frames(1);
  ASSERT_TRUE(view->banner);
  EXPECT_EQ(AdNetwork::stats().initializeCalls, 1);
  EXPECT_EQ(view->banner->positionPoints(), std::make_pair(27, 75));
  EXPECT_EQ(view->banner->size().height, 250);
  // Loading and showing are separate: the banner must be loaded and still invisible, so that
  // visibility follows ShowAdmodBanner alone.
  ASSERT_TRUE(FramesUntil([&] { return view->banner->isLoaded(); }, 120));
  EXPECT_FALSE(view->banner->isVisible());
  view->ShowAdmodBanner();
  EXPECT_TRUE(view->banner->isVisible());
  view->HideAdmodBanner();
  EXPECT_FALSE(view->banner->isVisible());
}

TEST_F(AdmobFormats, AppOpenOnReturnToTheForegroundHidesAndRestoresTheBanner) {
  ReadyFront();
  AdsManager::IsShowBannerRequest = true;
  // Puts the last ad 600 s in the past, so the minimum time between ads does not hold this one
  // back.
  AdsManager::lastTimeShowAd = AdsManager::Now() - 600;
  // Going to the background and coming back is played as a pair; the ad belongs to the return.
  Engine::ApplicationPause(true);
  Engine::ApplicationPause(false);
  ASSERT_TRUE(FramesUntil([] { return Time::timeScale() == 0; }, 600));
  // The request flag is lowered while the ad covers the game and raised again afterwards. The test
  // set it to true, so the next wait checks that the old value comes back.
  EXPECT_FALSE(AdsManager::IsShowBannerRequest);
  ASSERT_TRUE(FramesUntil([] { return AdsManager::IsShowBannerRequest && GameRunning(); }, 60 * 20));
  EXPECT_EQ(User()->adInterstitial(), 1);
  // Just shown: a second return soon after shows nothing.
  Engine::ApplicationPause(false);
  // Two seconds give a wrongly started ad time to pause the game and be counted.
  Seconds(2);
  EXPECT_TRUE(GameRunning());
  EXPECT_EQ(User()->adInterstitial(), 1);
}

}  // namespace
