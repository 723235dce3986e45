// The outside services' own screens (the consent dialog, the full-screen test ad) answer to the
// keyboard and the pad through the focus, not only to the mouse.
#include <gtest/gtest.h>

#include "Base/MainThreadDispatcher.h"
#include "ads/AdsTestSupport.h"
#include "ads/consent/UMP.h"
#include "platform/input/Input.h"
#include "platform/sim/ConsentService.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace {

// One frame with a key or pad button pressed, then one with it let go, as the window feeds them.
void Press(KeyCode key, int padButton) {
  Input::BeginFrame();
  // KeyCode::None or a negative button leaves that device out, so a test can press one alone or
  // both together.
  if (key != KeyCode::None) Input::InjectKey(key, true);
  if (padButton >= 0) Input::InjectGamepadButton(padButton, true);
  UiSystem::ProcessNavigationInput();
  // The release gets a frame of its own, so a call is one complete tap and leaves nothing held for
  // the next.
  Input::BeginFrame();
  if (key != KeyCode::None) Input::InjectKey(key, false);
  if (padButton >= 0) Input::InjectGamepadButton(padButton, false);
  UiSystem::ProcessNavigationInput();
}

// Runs the consent flow up to its dialog and answers it by key or pad. The service keeps its
// settings and session outside the test object, so both are put back afterwards.
class ConsentDialogKeys : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Input::Reset();
    UiSystem::ResetFocus();
    GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    ReadyClient();
    ConsentService::Configure(dir->str(), "");
    ConsentService::ResetSession();
    // Starts from the current settings and changes just the form, before any test asks for
    // consent.
    ConsentSettings s = ConsentService::settings();
    s.form = "dialog";
    ConsentService::SetSettings(s);
    GameObject::Create("UMP")->AddComponent<UMP>();
  }
  void TearDown() override {
    ConsentService::ResetSession();
    ConsentService::SetSettings(ConsentSettings{});
    Input::Reset();
    ServicesTest::TearDown();
  }
  // Waits for the dialog, shows that cancelling does not close it, then presses the given key or
  // button and expects consent. An ASSERT that fails here leaves this helper, not the test that
  // called it.
  void AnswerWith(KeyCode key, int padButton) {
    auto handle = Run(UMP::DOGatherConsent({}, false));
    ASSERT_TRUE(FramesUntil([] { return ConsentService::IsDialogShowing(); }, 600));
    // The focus is read a frame after the dialog appears.
    Frames(1);
    Selectable* focused = UiSystem::Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->gameObject()->name(), "ButtonConsent") << "the first button takes the focus";
    // Esc is no answer to a consent question.
    Press(KeyCode::Escape, 1);
    // Leaves time for a wrong reaction to Esc or the pad's cancel button to show before checking
    // that the dialog is still up.
    Frames(2);
    EXPECT_TRUE(ConsentService::IsDialogShowing());
    Press(key, padButton);
    // The gathering routine has to finish as well; a dialog that vanished while the caller still
    // waited would not be enough.
    EXPECT_GE(FramesToEnd(handle), 0);
    EXPECT_FALSE(ConsentService::IsDialogShowing());
    EXPECT_EQ(UMP::Status(), ConsentStatus::Obtained);
  }
};

TEST_F(ConsentDialogKeys, ReturnAccepts) { AnswerWith(KeyCode::Return, -1); }
TEST_F(ConsentDialogKeys, PadAAccepts) { AnswerWith(KeyCode::None, 0); }

TEST_F(ConsentDialogKeys, ArrowsReachTheRefusal) {
  auto handle = Run(UMP::DOGatherConsent({}, false));
  ASSERT_TRUE(FramesUntil([] { return ConsentService::IsDialogShowing(); }, 600));
  Frames(1);
  // The focus starts on the consent button, so one step to the right reaches the refusal. Space
  // then presses whatever has the focus, as Return does in the test above.
  Press(KeyCode::RightArrow, -1);
  ASSERT_EQ(UiSystem::Focused()->gameObject()->name(), "ButtonDoNotConsent");
  Press(KeyCode::Space, -1);
  EXPECT_GE(FramesToEnd(handle), 0);
  EXPECT_FALSE(ConsentService::IsDialogShowing());
}

// Shows a full-screen test ad and closes it without the mouse. Input and focus are cleared first,
// so a key or a focused button from an earlier test cannot close the ad.
class TestAdKeys : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Input::Reset();
    UiSystem::ResetFocus();
  }
  void TearDown() override {
    Input::Reset();
    AdsTest::TearDown();
  }
  // Plays a one-second rewarded ad, closes it with the given input and expects the game to run
  // again with the reward reported once.
  void CloseWith(KeyCode key, int padButton) {
    Network([](AdNetworkSettings& s) {
      s.overlay = "on";
      s.adSeconds = 1;
    });
    ReadyFront();
    AdAnswers a;
    AdsManager::ShowVideoReward(a.Callback(), "Revive", "default");
    ASSERT_TRUE(FramesUntil([] { return UiSystem::FindButton("ButtonCloseAd") != nullptr; }, 120));
    // Outlasts the ad's one second. It must still be on screen then, which shows that the press
    // below closes it and not the end of its time.
    Seconds(1.5f);
    EXPECT_TRUE(AdNetwork::IsShowingFullScreen());
    Press(key, padButton);
    ASSERT_TRUE(FramesUntil([] { return GameRunning(); }, 300));
    // Waits on after the game resumes, so that a second success report or an ad that comes back
    // would be caught.
    Seconds(1.5f);
    EXPECT_FALSE(AdNetwork::IsShowingFullScreen());
    EXPECT_EQ(a.Count(AdEvent::ShowSuccess), 1);
  }
};

// Unlike the consent dialog, the ad takes Esc and the pad's button 1 as a way to close it. Return
// works through the focus, so that case also needs the close button to be focused.
TEST_F(TestAdKeys, EscCloses) { CloseWith(KeyCode::Escape, -1); }
TEST_F(TestAdKeys, ReturnOnTheFocusedCloseCloses) { CloseWith(KeyCode::Return, -1); }
TEST_F(TestAdKeys, PadBCloses) { CloseWith(KeyCode::None, 1); }

}  // namespace
