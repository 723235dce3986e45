// The native-ad panel: its display rules, picture scaling, counters and reload timing, against
// the simulated ad network.
#include <gtest/gtest.h>

#include "Base/GameStateManager.h"
#include "Base/MainThreadDispatcher.h"
#include "ads/AdsConsent.h"
#include "ads/AdsManager.h"
#include "ads/native/AdmobNativeUI.h"
#include "data/GameConfig.h"
#include "platform/sim/AdNetwork.h"
#include "platform/store/Storage.h"
#include "platform/ui/UiBuilder.h"
#include "services/ServicesTestSupport.h"

namespace {

TEST(AdmobNativeRules, Headline) {
  struct Case {
    std::string in;
    // The limit counts the characters kept. The three dots come on top: 30 characters with limit
    // 24 give 24 + 3 = 27, while a text of exactly 24 stays whole.
    int max;
    std::string out;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz1234", 24, "ABCDEFGHIJKLMNOPQRSTUVWX..."},  // 30 characters, limit 24
      {"Short one", 24, "SHORT ONE"},
      {"exactly twenty-four char", 24, "EXACTLY TWENTY-FOUR CHAR"},
      {"", 24, ""},
      // Limits count characters and capitals reach accented letters.
      {"Café crème brûlée à la maison", 24, "CAFÉ CRÈME BRÛLÉE À LA M..."},
      {"Crème", 3, "CRÈ..."},  // three bytes would end inside the "è"
      {"Ελληνικά νέα", 8, "ΕΛΛΗΝΙΚΆ..."},
      {"Новости дня", 24, "НОВОСТИ ДНЯ"},
      {"Çağrı ĳssel ÿ", 24, "ÇAĞRI ĲSSEL Ÿ"},
      {"Straße", 24, "STRAßE"},
      {"日本のゲーム", 3, "日本の..."},
      {"Fun 🎮 games", 5, "FUN 🎮..."},
      {"Bad \xC3 byte", 24, "BAD \xC3 BYTE"},  // a broken byte stays as it came
  };
  // The input is added to the message, because a failure inside the loop would not show which case
  // it was.
  for (const Case& c : cases) EXPECT_EQ(AdmobNativeUI::HeadlineText(c.in, c.max), c.out) << c.in;
}

TEST(AdmobNativeRules, BodyKeepsCaseAndCutsAtLimit) {
  EXPECT_EQ(AdmobNativeUI::BodyText("Hello World", 5), "Hello...");
  EXPECT_EQ(AdmobNativeUI::BodyText("Hello", 5), "Hello");
  EXPECT_EQ(AdmobNativeUI::BodyText("Crème brûlée", 5), "Crème...");
  // The text has 5 characters but 6 bytes, so counting bytes would cut it.
  EXPECT_EQ(AdmobNativeUI::BodyText("Crème", 5), "Crème");
}

TEST(AdmobNativeRules, RatingFillAndPrice) {
  // The fill is the rating divided by five: 4.5 / 5 = 0.9. Zero, a negative number and NaN count
  // as no rating and give 0.85 instead of an empty row of stars.
  EXPECT_FLOAT_EQ(AdmobNativeUI::StarFill(4.5), 0.9f);
  EXPECT_FLOAT_EQ(AdmobNativeUI::StarFill(5), 1.0f);
  EXPECT_FLOAT_EQ(AdmobNativeUI::StarFill(0), 0.85f);
  EXPECT_FLOAT_EQ(AdmobNativeUI::StarFill(-1), 0.85f);
  EXPECT_FLOAT_EQ(AdmobNativeUI::StarFill(std::nan("")), 0.85f);
  EXPECT_EQ(AdmobNativeUI::PriceText(""), "FREE");
  EXPECT_EQ(AdmobNativeUI::PriceText("$0.99"), "$0.99");
}

TEST(AdmobNativeRules, PictureTargetSizes) {
  // The height is brought down to the limit and the width follows: 1200 * 200 / 628 = 382.2, cut
  // to 382. The width may therefore end up above its own limit of 200.
  EXPECT_EQ(AdmobNativeUI::ImageTargetSize(1200, 628, {200, 200}), glm::ivec2(382, 200));
  EXPECT_EQ(AdmobNativeUI::ImageTargetSize(150, 100, {200, 200}), glm::ivec2(150, 100)) << "within the limit";
  EXPECT_EQ(AdmobNativeUI::IconTargetSize(128, 128, {50, 50}), glm::ivec2(50, 50));
  // An icon can also grow: its height of 40 becomes 50, a factor of 1.25, so the width of 100
  // becomes 125.
  EXPECT_EQ(AdmobNativeUI::IconTargetSize(100, 40, {50, 50}), glm::ivec2(125, 50));
}

TEST(AdmobNativeRules, ResizeIsBilinearAndInPlace) {
  auto t = std::make_shared<AdNetwork::AdTexture>();
  t->width = 2;
  t->height = 1;
  t->rgba = {0, 0, 0, 255, 200, 100, 50, 255};
  auto same = AdmobNativeUI::Resize(t, 4, 1);
  // The same object comes back with new contents, so other holders of the texture see the new size
  // as well.
  EXPECT_EQ(same.get(), t.get());
  ASSERT_EQ(t->width, 4);
  ASSERT_EQ(t->rgba.size(), 16u);
  EXPECT_EQ(t->rgba[0], 0);         // left edge keeps the left colour
  // The values fit sampling at pixel centres: pixel 1 of 4 lies at 1.5 * 2 / 4 - 0.5 = 0.25
  // between the two sources, so red is 200 * 0.25 = 50. Pixel 2 lies at 0.75 and gives 150. The
  // outer pixels fall beyond the sources and take the edge colour.
  EXPECT_EQ(t->rgba[4], 50);        // a quarter of the way: blended
  EXPECT_EQ(t->rgba[8], 150);
  EXPECT_EQ(t->rgba[12], 200);      // right edge keeps the right colour
  EXPECT_EQ(t->rgba[13], 100);
}

// Builds a panel by hand with the widgets its tests read. `callToActionText` is left unset, and
// the tests that need it add it themselves.
class AdmobNativeTest : public ServicesTest {
 protected:
  AdmobNativeUI* panel = nullptr;
  double now = 100;

  void SetUp() override {
    ServicesTest::SetUp();
    GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    AdNetwork::SetSettings(AdNetworkSettings{});
    AdNetwork::ResetSession();
    // Without this flag LoadAd ends in Cancel, so each test but the one for the switch depends on
    // it.
    AdsManager::gameConfig()->adUseNative = true;
    // Replaces the panel's clock with `now`, so a test can age an ad without waiting. It captures
    // the fixture and must be cleared in TearDown.
    AdmobNativeUI::clock = [this] { return now; };

    Canvas* canvas = UiBuilder::MakeCanvas("Menu");
    GameObject* go = UiBuilder::MakeRect(canvas, "Native")->gameObject();
    GameObject* container = UiBuilder::MakeRect(go, "Container")->gameObject();
    // The component sits on the parent and the widgets on the child, so hiding the container
    // doesn't switch off the panel itself, which still has reloads to run.
    panel = go->AddComponent<AdmobNativeUI>();
    panel->containter = container;
    panel->adHeadLine = UiBuilder::MakeLabel(container, "Headline", "");
    panel->adBody = UiBuilder::MakeLabel(container, "Body", "");
    panel->advertiser = UiBuilder::MakeLabel(container, "Advertiser", "");
    panel->adIcon = UiBuilder::MakePanel(container, "Icon");
    panel->adIconAspectRatioFitter = panel->adIcon->gameObject()->AddComponent<AspectRatioFitter>();
    panel->adImage = UiBuilder::MakePanel(container, "Image");
    panel->adImageAspectRatioFitter = panel->adImage->gameObject()->AddComponent<AspectRatioFitter>();
    panel->installGroup = UiBuilder::MakeRect(container, "Install")->gameObject();
    panel->store = UiBuilder::MakeLabel(panel->installGroup, "Store", "");
    panel->price = UiBuilder::MakeLabel(panel->installGroup, "Price", "");
    panel->starRatingFill = UiBuilder::MakePanel(panel->installGroup, "Stars");
    panel->isTest = true;
    // Starts hidden, so an active container later means that the panel has shown an ad.
    container->SetActive(false);
  }

  void TearDown() override {
    AdmobNativeUI::clock = nullptr;
    ServicesTest::TearDown();
  }

  bool LoadAndShow() {
    panel->LoadAd();
    // Either state will do: Show turns into ShowSuccess when the paid event arrives, about 0.5 s
    // later.
    return FramesUntil([&] { return panel->status() == AdEvent::Show || panel->status() == AdEvent::ShowSuccess; }, 600);
  }
};

TEST_F(AdmobNativeTest, LoadedAdFillsTheWidgets) {
  ASSERT_TRUE(LoadAndShow());
  EXPECT_TRUE(panel->containter->activeSelf());
  EXPECT_EQ(panel->adHeadLine->text, "TEST AD : GOOGLE ADS");
  EXPECT_EQ(panel->price->text, "FREE");
  EXPECT_FLOAT_EQ(panel->starRatingFill->fillAmount(), 0.9f);
  ASSERT_NE(panel->imageTexture, nullptr);
  EXPECT_EQ(panel->imageTexture->width, 382);
  EXPECT_EQ(panel->imageTexture->height, 200);
  // The ratio comes from the picture's original size, 1200 / 628 = 1.9108. The scaled one would
  // give 382 / 200 = 1.91, which is outside the tolerance of 0.0001.
  EXPECT_NEAR(panel->adImageAspectRatioFitter->aspectRatio, 1.9108f, 1e-4);
  ASSERT_NE(panel->iconTexture, nullptr);
  EXPECT_EQ(panel->iconTexture->width, 50);
  EXPECT_EQ(panel->iconTexture->name, "iconTexture_" + AdmobNativeUI::adUnitIdTest);
  EXPECT_FLOAT_EQ(panel->adIconAspectRatioFitter->aspectRatio, 1);
}

TEST_F(AdmobNativeTest, AnAccentedHeadlineIsShownWhole) {
  panel->callToActionText = UiBuilder::MakeLabel(panel->containter, "CallToAction", "");
  // Stops the panel between loading and showing, which leaves room to put other texts into the
  // loaded ad.
  panel->isShowOnLoaded = false;
  panel->LoadAd();
  ASSERT_TRUE(FramesUntil([&] { return panel->status() == AdEvent::LoadAvaiable; }, 600));
  panel->nativeAd->headline = "Café crème brûlée à la maison";
  panel->nativeAd->callToAction = "Télécharger";
  panel->ShowAd();
  EXPECT_EQ(panel->adHeadLine->text, "CAFÉ CRÈME BRÛLÉE À LA M...");
  EXPECT_EQ(panel->callToActionText->text, "TÉLÉCHARGER");
}

TEST_F(AdmobNativeTest, PaidEventCountsShowAndClickCountsAndReloads) {
  ASSERT_TRUE(LoadAndShow());
  ASSERT_TRUE(FramesUntil([&] { return panel->status() == AdEvent::ShowSuccess; }, 600));
  // The counter starts at 0.001, not at 0, so one show makes 1.001.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("totalShowSuccess_default_default"), 1.001f);

  LogCapture log;
  panel->nativeAd->PerformClick();
  Frames(3);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("totalClick_default_default"), 1.0f);
  // One click over 1.001 shows is 0.999, logged as 99.9%.
  EXPECT_TRUE(log.Contains("OnNativeAdClicked!!! 99.9%"));
  EXPECT_EQ(panel->status(), AdEvent::None) << "a click makes the ad old";
  // Just past the 0.5 s delay, so the new request has gone out but has not been answered yet.
  Seconds(0.6f);
  EXPECT_EQ(panel->status(), AdEvent::LoadRequest) << "and a new one is loaded after 0.5 s";
}

TEST_F(AdmobNativeTest, FirstClickEverRatesAgainstTheStartingCount) {
  ASSERT_TRUE(LoadAndShow());
  LogCapture log;
  panel->nativeAd->PerformClick();
  Frames(3);
  // The click lands in the next frame; the paid event only 0.5 s after the show.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("totalShowSuccess_default_default", 0.001f), 0.001f);
  // One click over 0.001 shows is 1000, which is 100000%. The starting count keeps the division
  // away from zero.
  EXPECT_TRUE(log.Contains("OnNativeAdClicked!!! 100000.0%"));
}

TEST_F(AdmobNativeTest, ReloadOnlyWhenOldEnough) {
  ASSERT_TRUE(LoadAndShow());
  ASSERT_TRUE(FramesUntil([&] { return panel->status() == AdEvent::ShowSuccess; }, 600));
  panel->timeToReload = 15;
  // An age of 10 s is below timeToReload, so LoadAd must leave the shown ad and its status alone.
  now = panel->lastTimeLoaded + 10;
  LogCapture log;
  panel->LoadAd();
  EXPECT_TRUE(log.Contains("LoadAd NOTTIME to reload ShowSuccess"));
  EXPECT_EQ(panel->status(), AdEvent::ShowSuccess);
  // The limit itself counts as old enough: an age of exactly 15 s starts a reload.
  now = panel->lastTimeLoaded + 15;
  panel->LoadAd();
  EXPECT_TRUE(log.Contains("LoadAd TIME to reload"));
  EXPECT_EQ(panel->status(), AdEvent::LoadRequest);
}

TEST_F(AdmobNativeTest, LoadedButNotShownIsShownByLoadAd) {
  panel->callToActionText = UiBuilder::MakeLabel(panel->containter, "CallToAction", "");
  panel->isShowOnLoaded = false;
  panel->LoadAd();
  ASSERT_TRUE(FramesUntil([&] { return panel->status() == AdEvent::LoadAvaiable; }, 600));
  EXPECT_FALSE(panel->containter->activeSelf());
  panel->LoadAd();
  // No frame passes between the call and this check, so the waiting ad is shown within LoadAd
  // itself.
  EXPECT_EQ(panel->status(), AdEvent::Show);
  EXPECT_TRUE(panel->containter->activeSelf());
}

// The native ad used to load with a plain request even while consent forbade ads.
TEST_F(AdmobNativeTest, NoRequestLeavesWhileConsentForbidsAds) {
  auto saved = AdsConsent::canRequestAds;
  AdsConsent::canRequestAds = [] { return false; };
  LogCapture log;
  panel->LoadAd();
  // Gives a request that was merely delayed enough time to show up in the load count.
  Seconds(3);
  // Put back before the checks, because the hook is static and this fixture's TearDown doesn't
  // restore it.
  AdsConsent::canRequestAds = saved;
  EXPECT_EQ(AdNetwork::stats().loads, 0);
  EXPECT_FALSE(panel->containter->activeSelf());
  EXPECT_TRUE(log.Contains("CanRequestAds: FALSE --> NO REQUEST"));
}

TEST_F(AdmobNativeTest, SwitchedOffByConfigurationCancels) {
  AdsManager::gameConfig()->adUseNative = false;
  auto got = std::make_shared<std::vector<AdEvent>>();
  LogCapture log;
  RoutineHandle h = Run(panel->DOLoadAd([got](AdEvent e, AdType) { got->push_back(e); }, "", "menu", "Main", 3, true, false));
  EXPECT_GE(FramesToEnd(h), 0);
  // The callback hears exactly one event: a switched-off panel reports Cancel and nothing after
  // it.
  EXPECT_EQ(*got, std::vector<AdEvent>{AdEvent::Cancel});
  EXPECT_EQ(panel->status(), AdEvent::Cancel);
  EXPECT_TRUE(log.Contains("LoadAd BUT adUseNative False --> RETURN"));
}

TEST_F(AdmobNativeTest, NoFillRetriesWithFifteenSecondSteps) {
  AdNetworkSettings s;
  // The network now has no ad for the test units, so each load ends without a fill.
  s.testUnitsFill = false;
  AdNetwork::SetSettings(s);
  auto got = std::make_shared<std::vector<AdEvent>>();
  LogCapture log;
  RoutineHandle h =
      Run(panel->DOLoadAd([got](AdEvent e, AdType) { got->push_back(e); }, "", "menu", "Main", 5, true, true));
  EXPECT_GE(FramesToEnd(h), 0);
  EXPECT_EQ(panel->status(), AdEvent::LoadNotAvaiable);
  // front() on an empty vector is undefined, so the test stops here if no event was heard.
  ASSERT_FALSE(got->empty());
  EXPECT_EQ(got->front(), AdEvent::LoadNotAvaiable);
  EXPECT_TRUE(log.Contains("re-load in 15 seconds"));
  EXPECT_TRUE(panel->IsInvoking("LoadAd"));
  // Passes the 15 s delay and leaves 0.8 s for the retry to be refused too. The next delay is one
  // step longer: 15 + 15 = 30.
  Seconds(15.8f);
  EXPECT_TRUE(log.Contains("re-load in 30 seconds"));
}

TEST_F(AdmobNativeTest, ItemNameFollowsTheGameStateAndKeysTheCounters) {
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  GameStateManager::SetCurrentState(GameState::Main);
  // The panel takes the name of the new state at once, without a frame in between.
  EXPECT_EQ(panel->itemName, "Main");
  // The last part of the key is the item name, so each game state counts its shows separately and
  // this new key starts at 0.001.
  EXPECT_EQ(panel->TotalShowSuccessKey(), "totalShowSuccess_default_Main");
  EXPECT_FLOAT_EQ(panel->totalShowSuccess(), 0.001f);
}

}  // namespace
