/*
 * Loads levels on top of a mode scene through SceneHelper and checks the callback's result along
 * with the loading screen's bar, fade and action. The fixture registers tiny scenes, one of which
 * throws while it builds, so both outcomes run without level files. Because loads and animations
 * advance by frames, the tests set something going and then step until a result arrives or a frame
 * limit is hit. Frame counts assume 60 frames a second.
 */
#include "Base/UIAnim.h"
#include "flow/LoadingScreen.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

namespace {

class SceneLoadingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::AddToBuildList("TestModeScene", [](Scene&) { GameObject::Create("ModeManagers"); });
    SceneManager::AddToBuildList(SceneNames::RampLevel(9, 3), [](Scene&) { GameObject::Create("Track"); });
    SceneManager::AddToBuildList("SS9_LV9", [](Scene&) { throw std::runtime_error("SS9_LV9.json: entities: no SavePoint with index 0"); });
    GameObject* root = GameObject::Create("UIRoot");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    root->AddComponent<UIAnimManager>();
    GameObject::Create("SceneHelper")->AddComponent<SceneHelper>();
    LoadingScreen::Create();
    // Gives the new components their first update before a test calls Show or LoadScene.
    Frames(1);
  }
};

TEST_F(SceneLoadingTest, SceneNamesAreDecimalWithoutLeadingZeros) {
  EXPECT_EQ(SceneNames::RampLevel(0, 3), "SS0_LV3");
  EXPECT_EQ(SceneNames::RampLevel(1, 12), "SS1_LV12");
  EXPECT_EQ(SceneNames::JumpLevel(5), "JUMP_LV5");
  EXPECT_EQ(SceneNames::GenericLevel(7), "LV_7");
}

TEST_F(SceneLoadingTest, EnterLevelAddsLevelOnModeSceneAndHidesLoadingOnSuccess) {
  UILoading::Show({}, 3, "");
  SceneManager::LoadSceneAsync("TestModeScene");
  // An optional tells a callback that hasn't run yet from one that reported false.
  std::optional<bool> result;
  // Asked for straight after the mode scene, without waiting for it. The level must still end up
  // added to the mode scene and active, with ModeManagers alive.
  SceneHelper::LoadScene(SceneNames::RampLevel(9, 3), [&](bool ok) {
    result = ok;
    if (ok) UILoading::Hide();
  });
  ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }, 300));
  EXPECT_TRUE(*result);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "SS9_LV3");
  EXPECT_NE(GameObject::Find("ModeManagers"), nullptr);
  EXPECT_TRUE(FramesUntil([] { return UILoading::instance()->anim->status() == UIAnimStatus::IsHide; }, 120));
}

// The exception thrown by the scene's builder must be logged and reach the caller as false.
// Nothing here hides the loading screen on failure, so it has to stay up.
TEST_F(SceneLoadingTest, LevelThatFailsToBuildEndsWithFalseAndLoadingStaysUp) {
  LogCapture log;
  UILoading::Show({}, 3, "");
  SceneManager::LoadSceneAsync("TestModeScene");
  std::optional<bool> result;
  SceneHelper::LoadScene("SS9_LV9", [&](bool ok) { result = ok; });
  ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }, 600));
  EXPECT_FALSE(*result);
  EXPECT_TRUE(log.Contains("no SavePoint with index 0"));
  EXPECT_NE(UILoading::instance()->anim->status(), UIAnimStatus::IsHide);
}

TEST_F(SceneLoadingTest, UnknownSceneEndsAtOnceWithFalseAndNamesIt) {
  LogCapture log;
  std::optional<bool> result;
  SceneHelper::LoadScene("SS7_LV1", [&](bool ok) { result = ok; });
  ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }, 60));
  EXPECT_FALSE(*result);
  EXPECT_TRUE(log.Contains("SS7_LV1"));
}

TEST_F(SceneLoadingTest, HideRightAfterShowCompletesBarInHalfASecond) {
  Image* fill = UILoading::instance()->imageFill;
  UILoading::Show({}, 3, "");
  Frames(15);  // the show fade is done, the bar is on its way
  ASSERT_LT(fill->fillAmount(), 1.0f);
  UILoading::Hide();
  // 29 frames are about 0.48 s, just short of the half second, and two more pass it. The screen
  // may start to leave only after the bar is full.
  Frames(29);
  EXPECT_LT(fill->fillAmount(), 1.0f);
  EXPECT_NE(UILoading::instance()->anim->status(), UIAnimStatus::IsHide);
  Frames(2);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
  EXPECT_TRUE(FramesUntil([] { return UILoading::instance()->anim->status() == UIAnimStatus::IsHide; }, 30));
}

TEST_F(SceneLoadingTest, ShowRunsActionOnceBarArrivesAndUsesTipWhenNoStatus) {
  bool done = false;
  UILoading::Show([&] { done = true; }, 1, "");
  // One second covers the bar's own length but not the show animation before it, so the action is
  // still pending. At 80 frames both are over.
  Frames(60);
  EXPECT_FALSE(done) << "1 s bar after the show animation";
  Frames(20);
  EXPECT_TRUE(done);
  EXPECT_FALSE(UILoading::instance()->status->text.empty());
}

// A return to the menu asked for while the screen is still up (a level that failed to load)
// used to be dropped: the screen refused to show again and the action never ran.
TEST_F(SceneLoadingTest, ShowWhileAlreadyUpStillRunsTheAction) {
  UILoading::Show({}, 3, "");
  // Long enough for the show animation to end but not the 3 s bar, so the second Show interrupts a
  // bar that is still filling.
  Frames(60);
  ASSERT_EQ(UILoading::instance()->anim->status(), UIAnimStatus::IsShow);
  bool done = false;
  UILoading::Show([&] { done = true; }, 1, "");
  Frames(80);
  EXPECT_TRUE(done);
}

TEST_F(SceneLoadingTest, SecondSceneHelperDestroysItself) {
  SceneHelper* first = SceneHelper::instance();
  GameObject::Create("SceneHelper2")->AddComponent<SceneHelper>();
  Frames(1);
  EXPECT_EQ(SceneHelper::instance(), first);
  EXPECT_EQ(GameObject::Find("SceneHelper2"), nullptr);
}

TEST(SceneLoadingNoInstance, CallsWithoutInstancesDoNothing) {
  Engine::Reset();
  bool called = false;
  // Without a helper the callback isn't called at all, not even with false.
  SceneHelper::LoadScene("x", [&](bool) { called = true; });
  UILoading::Show([&] { called = true; }, 1, "");
  UILoading::Hide();
  // Two seconds of ticks outlast the 1 s bar, so a late call would be caught.
  for (int i = 0; i < 120; ++i) Engine::Tick(1.0f / 60);
  EXPECT_FALSE(called);
  EXPECT_EQ(UILoading::TipTrick(), "Loading... please wait!");
}

}  // namespace
