// The update prompt: its panel, its flow and every outcome it reports.
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "services/InAppUpdate.h"
#include "services/ServicesTestSupport.h"

namespace {

// A store that has a newer version; its update flow is the prompt's own.
class UpdateAvailable : public InAppUpdate {
 public:
  // Answers before its first wait, so the prompt moves on to UpdateApp without losing a frame. The
  // co_return is what makes the body a coroutine.
  Routine CheckForUpdate(std::function<void(bool)> isAvaiable) override {
    isAvaiable(true);
    co_return;
  }
};

// A store whose update succeeds.
class UpdateSucceeds : public UpdateAvailable {
 public:
  // Reports after one frame, as an update that takes time would. Empty text means that there was
  // no error.
  Routine UpdateApp(std::function<void(const std::string&)> onUpdateError) override {
    co_await NextFrame();
    onUpdateError("");
  }
};

// Tests make a prompt, start its show routine and press its buttons. Three things are then
// compared: the outcomes reported, the state of the panel, and the frames the routine still needs
// to end.
class InAppUpdateTest : public ServicesTest {
 protected:
  // What the show callback was given, in order. One show can add several entries, because a failed
  // update lets the player choose again.
  std::vector<std::string> outcomes;

  // T lets a test put in a store with a different answer; the prompt around it stays the same.
  template <typename T = InAppUpdate>
  T* MakePrompt() {
    ReadyClient();
    // Drops the events of the client's start, so that EventNames gives those of the prompt alone.
    AnalyticsService::ClearRecords();
    T* prompt = GameObject::Create("InAppUpdate")->AddComponent<T>();
    Frames(1);  // first update hides the panel
    return prompt;
  }

  // Started with the fixture's Run and not as a coroutine of the prompt, so the handle can still
  // be followed after the prompt's object has been destroyed.
  RoutineHandle Show(InAppUpdate* prompt, bool force) {
    return Run(prompt->DOShow([this](const std::string& s) { outcomes.push_back(s); }, force));
  }
};

TEST_F(InAppUpdateTest, BuildsAHiddenPanelWithTwoButtons) {
  InAppUpdate* prompt = MakePrompt();
  // The pointers are asserted because the lines below go through them.
  ASSERT_NE(prompt->content, nullptr);
  ASSERT_NE(prompt->updateButton, nullptr);
  ASSERT_NE(prompt->laterButton, nullptr);
  ASSERT_NE(prompt->updateStatus, nullptr);
  EXPECT_NE(prompt->content->GetComponentInParent<Canvas>(), nullptr);
  EXPECT_FALSE(prompt->IsShown());
  EXPECT_EQ(prompt->updateStatus->text, "It's take a few seconds...");
  // The argument true includes inactive objects in the search; the panel is hidden at this point.
  EXPECT_EQ(prompt->updateButton->GetComponentInChildren<Text>(true)->text, "UPDATE");
  EXPECT_EQ(prompt->laterButton->GetComponentInChildren<Text>(true)->text, "LATER");
}

TEST_F(InAppUpdateTest, ShownPanelIsOnScreenAndPressable) {
  InAppUpdate* prompt = MakePrompt();
  EXPECT_TRUE(UiSystem::VisibleTexts().empty());
  Show(prompt, false);
  Frames(1);
  auto texts = UiSystem::VisibleTexts();
  for (const char* expected : {"A new version is available!", "It's take a few seconds...", "UPDATE", "LATER"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  // A press in the middle of the Update button reaches it, above the dimmed backdrop.
  auto* rect = prompt->updateButton->GetComponent<RectTransform>();
  // The rectangle is in canvas units, while the hit test takes screen positions, so the centre is
  // multiplied by the canvas scale.
  float scale = prompt->GetComponent<Canvas>()->ScaleFactor();
  EXPECT_EQ(UiSystem::SelectableAt(rect->WorldRect().center() * scale), prompt->updateButton);
  // Finds the button by its object name, and so also checks that name and that the button can be
  // reached on screen.
  EXPECT_TRUE(UiSystem::ClickButton("LaterButton"));
  EXPECT_EQ(outcomes, std::vector<std::string>{"later"});
}

TEST_F(InAppUpdateTest, LaterReportsLaterAndEndsTheShow) {
  InAppUpdate* prompt = MakePrompt();
  RoutineHandle show = Show(prompt, false);
  Frames(3);
  EXPECT_TRUE(show.IsRunning());
  EXPECT_TRUE(prompt->IsShown());
  EXPECT_TRUE(prompt->laterButton->gameObject()->activeSelf());
  // The click is handled on the spot: the outcome, the hidden panel and the locked buttons are
  // checked with no frame in between. The routine notices one frame later, hence the 1 below.
  ASSERT_TRUE(prompt->laterButton->Click());
  EXPECT_EQ(outcomes, std::vector<std::string>{"later"});
  EXPECT_FALSE(prompt->IsShown());
  // Both buttons are locked once a choice is made, so a second press cannot report another
  // outcome.
  EXPECT_FALSE(prompt->updateButton->interactable);
  EXPECT_FALSE(prompt->laterButton->interactable);
  EXPECT_EQ(FramesToEnd(show), 1);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"iau_show", "iau_click_later"}));
}

TEST_F(InAppUpdateTest, ForcedUpdateHidesLaterAndEndsOnlyWithTheOutcome) {
  // Set before the click because the tests otherwise run as Android, where the base check behaves
  // differently, as the next test shows.
  Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  InAppUpdate* prompt = MakePrompt();
  LogCapture log;
  RoutineHandle show = Show(prompt, true);
  // Half a second without a press: a forced prompt stays open and does not end by itself.
  Frames(30);
  EXPECT_TRUE(show.IsRunning());
  EXPECT_FALSE(prompt->laterButton->gameObject()->activeSelf());
  ASSERT_TRUE(prompt->updateButton->Click());
  // Off Android the store answers "not available" at once.
  EXPECT_EQ(outcomes, std::vector<std::string>{"not_available"});
  EXPECT_TRUE(log.ContainsExact("IN_APP_UPDATE NOT SUPPORT PLATFORM"));
  EXPECT_FALSE(prompt->IsShown());
  EXPECT_EQ(FramesToEnd(show), 1);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"iau_show", "iau_click_update"}));
}

TEST_F(InAppUpdateTest, OnAndroidTheCheckNeverAnswers) {
  InAppUpdate* prompt = MakePrompt();
  RoutineHandle show = Show(prompt, true);
  Frames(1);
  ASSERT_TRUE(prompt->updateButton->Click());
  // 120 frames are 2 s, long enough for a delayed answer to show up. The prompt stays as the click
  // left it, with both buttons locked and the status text changed.
  Frames(120);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(show.IsRunning());
  EXPECT_TRUE(prompt->IsShown());
  EXPECT_EQ(prompt->updateStatus->text, "Getting Update info...");
  EXPECT_FALSE(prompt->updateButton->interactable);
  EXPECT_FALSE(prompt->laterButton->interactable);
}

TEST_F(InAppUpdateTest, UnsupportedUpdateReportsAndLetsThePlayerChooseAgain) {
  // This store says yes to the check but keeps the base update flow, which is the part tested
  // here.
  auto* prompt = MakePrompt<UpdateAvailable>();
  LogCapture log;
  RoutineHandle show = Show(prompt, false);
  Frames(1);
  ASSERT_TRUE(prompt->updateButton->Click());
  EXPECT_TRUE(outcomes.empty());  // the update routine answers a frame later
  Frames(2);
  // Text that is not empty is an error: it is passed on as it stands, the panel stays open and
  // both buttons work again. The same show can therefore report a second outcome, "later".
  EXPECT_EQ(outcomes, std::vector<std::string>{"Not support platform"});
  EXPECT_TRUE(log.ContainsExact("IN_APP_UPDATE NOT SUPPORT PLATFORM"));
  EXPECT_TRUE(prompt->IsShown());
  EXPECT_TRUE(prompt->updateButton->interactable);
  EXPECT_TRUE(prompt->laterButton->interactable);
  EXPECT_TRUE(show.IsRunning());
  ASSERT_TRUE(prompt->laterButton->Click());
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Not support platform", "later"}));
  EXPECT_EQ(FramesToEnd(show), 1);
}

TEST_F(InAppUpdateTest, SuccessfulUpdateReportsEmptyAndHides) {
  auto* prompt = MakePrompt<UpdateSucceeds>();
  RoutineHandle show = Show(prompt, true);
  Frames(1);
  ASSERT_TRUE(prompt->updateButton->Click());
  Frames(2);
  // The empty text is reported too, so a caller has to tell success from "no outcome yet" by the
  // call and not by the text.
  EXPECT_EQ(outcomes, std::vector<std::string>{""});
  EXPECT_FALSE(prompt->IsShown());
  // Already over: the two frames above cover both the update's own wait and the end of the
  // routine. Tests that measure straight after a click get 1 instead.
  EXPECT_EQ(FramesToEnd(show), 0);
}

TEST_F(InAppUpdateTest, CheckForUpdateByPlatform) {
  InAppUpdate* prompt = MakePrompt();
  // Shared with the callbacks, so the list stays valid for as long as a routine holds one of them.
  auto answers = std::make_shared<std::vector<bool>>();
  RoutineHandle onAndroid = prompt->StartCoroutine(prompt->CheckForUpdate([answers](bool a) { answers->push_back(a); }));
  // The routine has ended without calling back, which is why a show started on Android goes on
  // waiting. It leaves the Update button alone; the lock seen after a press comes from the press.
  EXPECT_FALSE(onAndroid.IsRunning());
  EXPECT_TRUE(answers->empty());
  EXPECT_TRUE(prompt->updateButton->interactable);

  Application::SetPlatform(RuntimePlatform::IPhonePlayer);
  prompt->StartCoroutine(prompt->CheckForUpdate([answers](bool a) { answers->push_back(a); }));
  // Elsewhere the answer is false and comes at once, and the check itself locks the Update button.
  EXPECT_EQ(*answers, std::vector<bool>{false});
  EXPECT_FALSE(prompt->updateButton->interactable);
}

TEST_F(InAppUpdateTest, ShowEndsWhenThePromptGoesAway) {
  InAppUpdate* prompt = MakePrompt();
  RoutineHandle show = Show(prompt, false);
  Frames(2);
  GameObject::Destroy(prompt->gameObject());
  // Destroying the object ends the show within two frames, and no outcome is reported, so a caller
  // cannot count on the callback having run when the routine is over.
  EXPECT_LE(FramesToEnd(show), 2);
  EXPECT_TRUE(outcomes.empty());
}

}  // namespace
