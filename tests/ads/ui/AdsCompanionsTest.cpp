// The toast, the banner areas and placeholder, the rectangle helper and the debug controls.
#include <gtest/gtest.h>

#include "Base/AdsSettings.h"
#include "Base/MainThreadDispatcher.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "ads/AdsNotice.h"
#include "ads/ui/AdsBannerArea.h"
#include "ads/ui/AdsManagerMrecHelper.h"
#include "ads/ui/AdsManagerUI.h"
#include "ads/ui/AdsToast.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

namespace {

// The tests build toasts, banner areas and debug controls in a bare engine, call them directly or
// through their static front, step frames on the fixed clock, then read back bars, texts, anchors
// and subscriptions. Toast tests go through one toast created in SetUp. Banner tests share a
// settings object and the static area list with the code under test. The time scale, settings and
// area list outlive a single test, so the fixtures put them back in TearDown.
class AdsToastTest : public EngineTest {
 protected:
  AdsToast* toast = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    toast = AdsToast::Create();
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    EngineTest::TearDown();
  }
};

TEST_F(AdsToastTest, StartsHiddenAndRegistersWithTheAdFront) {
  EXPECT_EQ(AdsToast::instance(), toast);
  EXPECT_FALSE(toast->IsShown());
  EXPECT_FLOAT_EQ(toast->BarValue(), 0);
  // Goes through AdsNotice rather than AdsToast, so it passes only if creating the toast connected
  // it to that front.
  AdsNotice::ShowNotice("Thanks for watching video...!", 1);
  EXPECT_TRUE(toast->IsShown());
  EXPECT_EQ(toast->MessageText(), "Thanks for watching video...!");
  EXPECT_FALSE(toast->loadingObject->activeSelf());
}

TEST_F(AdsToastTest, NoticeHidesWhenItsBarIsFull) {
  AdsToast::ShowNotice("hello", 1);
  // The bar fills from 0 to 1 over the notice's one second, so half a second reads about 0.5. The
  // further 0.6 s brings the total to 1.1 s, past the end, where hiding also resets the bar.
  Seconds(0.5f);
  EXPECT_TRUE(toast->IsShown());
  EXPECT_NEAR(toast->BarValue(), 0.5f, 0.05f);
  Seconds(0.6f);
  EXPECT_FALSE(toast->IsShown());
  EXPECT_FLOAT_EQ(toast->BarValue(), 0);
}

TEST_F(AdsToastTest, NoticeWhilePausedStaysUntilTheGameRuns) {
  Time::SetTimeScale(0);
  AdsToast::ShowNotice("paused", 1);
  // Three times the notice's length passes, but the bar runs on scaled time and stays at 0, so the
  // notice never reaches its end.
  Seconds(3);
  EXPECT_TRUE(toast->IsShown());
  EXPECT_FLOAT_EQ(toast->BarValue(), 0);
  // Hide finishes on unscaled time even while paused.
  AdsToast::HideLoading();
  Seconds(0.3f);
  EXPECT_FALSE(toast->IsShown());
}

TEST_F(AdsToastTest, HideWithFullBarIsImmediate) {
  // The second argument is the bar's target and the third the time to reach it; with a time of 0
  // the bar is at 1 after one frame.
  AdsToast::SetUpdate("done", 1, 0, true);
  Frames(1);
  ASSERT_FLOAT_EQ(toast->BarValue(), 1);
  toast->Hide(0.25f);
  // No frame is stepped after Hide, so the 0.25 s asked for must be skipped when the bar is
  // already full.
  EXPECT_FALSE(toast->IsShown());
  EXPECT_FALSE(toast->loadingObject->activeSelf());
}

TEST_F(AdsToastTest, EmptyMessageTakesFallbacksInTurnThenDefault) {
  // Each empty message takes the next entry and wraps after the last: one, two, one.
  toast->messages = {"one", "two"};
  toast->DOShow("", 1, false);
  EXPECT_EQ(toast->MessageText(), "one");
  toast->DOShow("", 1, false);
  EXPECT_EQ(toast->MessageText(), "two");
  toast->DOShow("", 1, false);
  EXPECT_EQ(toast->MessageText(), "one");
  // The rotation has already advanced when the list is emptied, so the empty list has to be
  // handled before an entry is picked.
  toast->messages.clear();
  toast->isToUpperCase = true;
  toast->DOShow("", 1, false);
  EXPECT_EQ(toast->MessageText(), "WE APOLOGIZE FOR ANY INCONVENIENCE THE ADVERTISEMENT MAY CAUSE!");
  // Translated messages keep their letters whole: capitals of accented letters, not bytes.
  toast->DOShow("Publicité à l'écran", 1, false);
  EXPECT_EQ(toast->MessageText(), "PUBLICITÉ À L'ÉCRAN");
}

TEST_F(AdsToastTest, LoadingPicturesRotateAndSetAspect) {
  toast->ShowLoading("wait", 5);
  EXPECT_TRUE(toast->loadingObject->activeSelf());
  EXPECT_EQ(toast->loadingImage->sprite, "ui/loading_0.png");
  // The picture advances on each call, even while the toast is still showing the previous one.
  toast->ShowLoading("wait", 5);
  EXPECT_EQ(toast->loadingImage->sprite, "ui/loading_1.png");
  // Only the sign is checked, which keeps the test independent of the pictures' real sizes.
  EXPECT_GT(toast->aspectRatioFitter->aspectRatio, 0);
}

TEST_F(AdsToastTest, SetUpdateDrivesBarWithoutAutoHide) {
  AdsToast::SetUpdate("Checking ATT...", 0.1f, 0.5f, true);
  // Twice the 0.5 s fill time: the bar rests at its 0.1 target and the toast stays, unlike a
  // notice.
  Seconds(1);
  EXPECT_TRUE(toast->IsShown());
  EXPECT_NEAR(toast->BarValue(), 0.1f, 1e-4);
  AdsToast::SetUpdate("Next", 0.3f, 0.5f, false);
  // Half of the 0.5 s move from 0.1 to 0.3 puts the bar near 0.2; the bounds also show that it
  // starts from its old value and does not jump.
  Seconds(0.25f);
  EXPECT_GT(toast->BarValue(), 0.15f);
  EXPECT_LT(toast->BarValue(), 0.25f);
  Seconds(5);
  EXPECT_TRUE(toast->IsShown());
  EXPECT_FALSE(toast->loadingObject->activeSelf());
}

TEST_F(AdsToastTest, CallsWithoutToastWarn) {
  GameObject::Destroy(toast->gameObject());
  // The destroyed toast is gone only after a frame, and the calls below need it gone.
  Frames(1);
  LogCapture log;
  AdsToast::ShowNotice("x", 1);
  AdsNotice::HideLoading();
  // One warning comes from the direct call and one through AdsNotice, so neither path fails
  // silently.
  EXPECT_EQ(log.Count("AdsToast NULL"), 2);
}

class AdsBannerTest : public EngineTest {
 protected:
  // Held here as well as in AdsSettings, so a test can change a setting and the code under test
  // sees it at once.
  std::shared_ptr<AdsSettings> settings = std::make_shared<AdsSettings>();
  void SetUp() override {
    EngineTest::SetUp();
    // A banner network has to be chosen, because with NONE the areas do not move.
    settings->useBanner = AdMediation::ADMOB;
    AdsSettings::SetInstance(settings);
  }
  void TearDown() override {
    AdsSettings::Reload();
    AdsManager::AdsBannerAreaList.clear();
    EngineTest::TearDown();
  }
};

TEST_F(AdsBannerTest, BottomAreaGivesUpTheBannerHeight) {
  Canvas* canvas = UiBuilder::MakeCanvas("UI");
  RectTransform* rect = UiBuilder::MakeRect(canvas, "Area");
  auto* area = rect->gameObject()->AddComponent<AdsBannerArea>();
  // customSafeBannerArea 50 on a root 1000 units high.
  area->SetArea(50.0f / 1000.0f, BannerPos::BottomCenter);
  // A bottom banner lifts the lower edge by the given fraction, 50 / 1000 = 0.05, and leaves the
  // upper edge at 1.
  EXPECT_NEAR(rect->anchorMin.y, 0.05f, 1e-6);
  EXPECT_FLOAT_EQ(rect->anchorMax.y, 1);
  area->SetArea(0.05f, BannerPos::TopCenter);
  // A top banner lowers the upper edge instead: 1 - 0.05 = 0.95.
  EXPECT_NEAR(rect->anchorMax.y, 0.95f, 1e-6);
  // A centred banner reserves no strip, and the call must also undo the anchors left by the top
  // position.
  area->SetArea(0.05f, BannerPos::Center);
  EXPECT_FLOAT_EQ(rect->anchorMin.y, 0);
  EXPECT_FLOAT_EQ(rect->anchorMax.y, 1);
  settings->useBanner = AdMediation::NONE;
  area->SetArea(0.05f, BannerPos::BottomCenter);
  EXPECT_FLOAT_EQ(rect->anchorMin.y, 0) << "no banner network: nothing moves";
}

TEST_F(AdsBannerTest, AreasRegisterAndUnregister) {
  GameObject* go = GameObject::Create("Area");
  go->AddComponent<RectTransform>();
  auto* area = go->AddComponent<AdsBannerArea>();
  // Registration happens while the component is being added; no frame is needed.
  ASSERT_EQ(AdsManager::AdsBannerAreaList.size(), 1u);
  EXPECT_EQ(AdsManager::AdsBannerAreaList[0], area);
  EXPECT_TRUE(static_cast<bool>(AdsManager::updateBannerArea));
  GameObject::Destroy(go);
  // Unregistering follows the real destruction, one frame later; a stale pointer in the static
  // list would outlive its object.
  Frames(1);
  EXPECT_TRUE(AdsManager::AdsBannerAreaList.empty());
}

TEST_F(AdsBannerTest, PlaceholderMeasuresAPortraitParent) {
  GameObject* parent = GameObject::Create("Parent");
  auto* parentRect = parent->AddComponent<RectTransform>();
  parentRect->sizeDelta = {1080, 1920};
  GameObject* go = GameObject::Create("Banner", &parent->transform());
  go->AddComponent<RectTransform>();
  auto* placeholder = go->AddComponent<AdsBannerObj>();
  placeholder->CheckRatio();
  EXPECT_NEAR(placeholder->rectTransform->sizeDelta.x, 1080, 1e-3);
  // At full parent width the height follows from a ratio of about 6.8: 1080 / 6.8 = 158.82.
  EXPECT_NEAR(placeholder->rectTransform->sizeDelta.y, 158.82f, 0.01f);
  // The setting is a whole number and the fraction is cut off: 158.82 becomes 158, not 159.
  EXPECT_EQ(settings->customSafeBannerArea, 158);
  EXPECT_FLOAT_EQ(placeholder->aspectRatio, 2.25f);
  // Landscape: the height decides.
  parentRect->sizeDelta = {1920, 1080};
  // The changed parent size makes it measure again; the shorter side, now the height of 1080,
  // gives the same width as before.
  placeholder->CheckRatio();
  EXPECT_NEAR(placeholder->rectTransform->sizeDelta.x, 1080, 1e-3);
}

TEST_F(AdsBannerTest, PlaceholderIgnoresAnUnchangedParent) {
  GameObject* parent = GameObject::Create("Parent");
  parent->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
  GameObject* go = GameObject::Create("Banner", &parent->transform());
  go->AddComponent<RectTransform>();
  auto* placeholder = go->AddComponent<AdsBannerObj>();
  placeholder->CheckRatio();
  // A marker value: measuring again would overwrite 7 with 158.
  settings->customSafeBannerArea = 7;
  placeholder->CheckRatio();
  EXPECT_EQ(settings->customSafeBannerArea, 7);
}

TEST_F(AdsBannerTest, LayoutRoutineMovesAreasByTheBannerHeight) {
  GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
  settings->customSafeBannerArea = 50;
  settings->bannerPosition = BannerPos::BottomCenter;
  AdsManager::RegisterTemplate();
  AdsManager::CheckInstance();
  ASSERT_NE(AdsManager::instance(), nullptr);
  GameObject* root = GameObject::Create("UIRoot");
  auto* rootRect = root->AddComponent<RectTransform>();
  // A height of 1000 against the safe area of 50 gives the 0.05 expected at the end.
  rootRect->sizeDelta = {600, 1000};
  AdsManager::instance()->parentTransform = rootRect;
  GameObject* go = GameObject::Create("Area", &root->transform());
  auto* rect = go->AddComponent<RectTransform>();
  rect->Stretch();
  go->AddComponent<AdsBannerArea>();  // enabling it starts the layout
  // Adding the area moves nothing within the same call; the routine does its work during the
  // following frames.
  EXPECT_FLOAT_EQ(rect->anchorMin.y, 0);
  Seconds(0.3f);
  EXPECT_NEAR(rect->anchorMin.y, 0.05f, 1e-6);
}

TEST_F(AdsBannerTest, MissingRectangleIsReported) {
  GameObject* go = GameObject::Create("Bare");
  auto* area = go->AddComponent<AdsBannerArea>();
  // Capturing starts after the component is added, so the message must come from SetArea itself.
  LogCapture log;
  area->SetArea(0.05f, BannerPos::BottomCenter);
  EXPECT_TRUE(log.Contains("Bare AdsBannerArea rectTransform NULL"));
}

class AdsManagerUITest : public EngineTest {};

TEST_F(AdsManagerUITest, SwitchValuesFollowTheFront) {
  AdsManager::TestForceBackup = true;
  EXPECT_TRUE(AdsManagerUI::SwitchValue(AdsManager::TestForceBackupName));
  AdsManager::TestForceBackup = false;
  EXPECT_FALSE(AdsManagerUI::SwitchValue(AdsManager::TestForceBackupName));
  // An unknown switch name reads as off instead of failing.
  EXPECT_FALSE(AdsManagerUI::SwitchValue("NoSuchSwitch"));
}

TEST_F(AdsManagerUITest, FindsItsControlsOnItsObject) {
  Canvas* canvas = UiBuilder::MakeCanvas("Debug");
  Toggle* toggle = UiBuilder::MakeToggle(canvas, "Force", "Force backup", false);
  auto* control = toggle->gameObject()->AddComponent<AdsManagerUI>();
  EXPECT_EQ(control->toggle, toggle);
  // The control looks on its own object, and a missing kind of control is left null.
  EXPECT_EQ(control->button, nullptr);
}

class AdsManagerMrecHelperTest : public EngineTest {};

TEST_F(AdsManagerMrecHelperTest, ListensOnlyWhileEnabled) {
  GameObject* go = GameObject::Create("Panel");
  go->AddComponent<RectTransform>();
  auto* anim = go->AddComponent<UIAnim>();
  go->AddComponent<AdsManagerMrecHelper>();
  EXPECT_EQ(anim->OnAnimStatusChanged.Count(), 1u);
  go->SetActive(false);
  EXPECT_EQ(anim->OnAnimStatusChanged.Count(), 0u);
  go->SetActive(true);
  // Back to one and not two: each enabling adds a single subscription, and disabling has removed
  // the earlier one.
  EXPECT_EQ(anim->OnAnimStatusChanged.Count(), 1u);
}

}  // namespace
