// The hidden debug mode: taps on the version label, the stored state, the listeners and the
// debug controls.
#include <gtest/gtest.h>

#include "Base/DebugMode.h"
#include "Base/DebugModeListenner.h"
#include "Base/VersionInfo.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

namespace {

// Exercises a debug switch whose state lives in static members and in SettingsStore, so it
// outlasts the objects of a test. Clicks on the version label raise a count, the count flips the
// switch, and a flip is stored, logged and sent out through OnChanged. Components that listen, and
// the toggles and button on the debug object, are then checked for what they do. Because the state
// is static, the fixture clears the store, the cache and the hooks both before and after a test.
// The hooks addNitro, bundleVersion and dataLoaded are set by the tests that need them.
class DebugModeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::DeleteAll();
    // Emptying the store is not enough, because DebugMode keeps its own copy of the state.
    // Dropping that copy makes the next read go back to the store.
    DebugMode::ResetCachedState();
    DebugMode::OnChanged.Clear();
    DebugMode::addNitro = nullptr;
    VersionInfo::bundleVersion = nullptr;
    VersionInfo::dataLoaded = nullptr;
  }
  void TearDown() override {
    EngineTest::TearDown();
    DebugMode::OnChanged.Clear();
    DebugMode::addNitro = nullptr;
    VersionInfo::bundleVersion = nullptr;
    VersionInfo::dataLoaded = nullptr;
    DebugMode::ResetCachedState();
    SettingsStore::DeleteAll();
    // The time scale is global, and the slow motion test changes it. Without this, a check that
    // fails half-way could leave later tests running at half speed.
    Time::SetTimeScale(1);
  }

  // The debug object and a tappable version label.
  Button* MakeLabel() {
    GameObject::Create("DebugMode")->AddComponent<DebugMode>();
    GameObject* label = GameObject::Create("Version");
    label->AddComponent<Text>();
    auto* button = label->AddComponent<Button>();
    label->AddComponent<VersionInfo>();
    // One frame lets the components start and connect to the button before a test clicks it.
    Frames(1);
    return button;
  }
};

TEST_F(DebugModeTest, TenTapsSwitchOnTheEleventhOffAndTenMoreOnAgain) {
  Button* label = MakeLabel();
  std::vector<bool> told;
  DebugMode::OnChanged.Add([&](bool on) { told.push_back(on); });
  LogCapture log;
  // Nine taps must leave the mode off, and the tenth turns it on. While it is on, a single tap
  // turns it off and sets the count back to 0, so ten more are needed.
  for (int i = 0; i < 9; ++i) label->Click();
  EXPECT_FALSE(DebugMode::IsOn());
  label->Click();
  EXPECT_TRUE(DebugMode::IsOn());
  // The default of -1 keeps a missing key apart from a stored 0.
  EXPECT_EQ(SettingsStore::GetInt("DebugModeIsOn", -1), 1);
  EXPECT_TRUE(log.ContainsExact("Debug mode is ON"));
  EXPECT_TRUE(log.ContainsExact("VersionInfo 10 click"));
  label->Click();
  EXPECT_FALSE(DebugMode::IsOn());
  EXPECT_EQ(DebugMode::Count(), 0);
  EXPECT_EQ(SettingsStore::GetInt("DebugModeIsOn", -1), 0);
  EXPECT_TRUE(log.ContainsExact("Debug mode is OFF"));
  for (int i = 0; i < 10; ++i) label->Click();
  EXPECT_TRUE(DebugMode::IsOn());
  // Listeners hear about switches, not taps: 21 clicks give three calls.
  EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

TEST_F(DebugModeTest, TheStateSurvivesARestartButTheCountDoesNot) {
  // Written straight to the store before anything reads the state, as if left there by an earlier
  // run. The fixture has dropped the cached copy, so IsOn picks this value up.
  SettingsStore::SetInt("DebugModeIsOn", 1);
  EXPECT_TRUE(DebugMode::IsOn());
  std::vector<bool> told;
  DebugMode::OnChanged.Add([&](bool on) { told.push_back(on); });
  MakeLabel();
  EXPECT_EQ(told, (std::vector<bool>{true}));  // told once on the debug object's first update
  EXPECT_EQ(DebugMode::Count(), 0);
}

TEST_F(DebugModeTest, TapsCountOnlyWithADebugObject) {
  // Ten is the count that switches the mode on, but with no DebugMode component in the scene the
  // call leaves the count, the state and the store untouched.
  DebugMode::SetCount(10);
  EXPECT_EQ(DebugMode::Count(), 0);
  EXPECT_FALSE(DebugMode::IsOn());
  EXPECT_FALSE(SettingsStore::HasKey("DebugModeIsOn"));
}

TEST_F(DebugModeTest, ASecondDebugObjectRemovesItself) {
  GameObject* first = GameObject::Create("DebugMode");
  first->AddComponent<DebugMode>();
  GameObject::Create("DebugMode2")->AddComponent<DebugMode>();
  // After this frame the later object's component is gone, while the first one stays the instance.
  Frames(1);
  EXPECT_EQ(DebugMode::instance()->gameObject(), first);
  EXPECT_EQ(GameObject::FindObjectsOfType<DebugMode>().size(), 1u);
}

TEST_F(DebugModeTest, ListenersRunTheirActionsForEachSwitch) {
  auto* listener = GameObject::Create("Panel")->AddComponent<DebugModeListenner>();
  int on = 0, off = 0;
  listener->debugIsOn.Add([&] { ++on; });
  listener->debugIsOff.Add([&] { ++off; });
  DebugMode::SetIsOn(true);
  DebugMode::SetIsOn(false);
  // Setting the same state again still tells the listeners, which is why off ends at 2 while on
  // ends at 1.
  DebugMode::SetIsOn(false);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(off, 2);
  GameObject::Destroy(listener->gameObject());
  Frames(1);
  // With the panel destroyed its actions must not run any more, so on stays at 1 although the mode
  // is switched on again.
  DebugMode::SetIsOn(true);
  EXPECT_EQ(on, 1);
}

TEST_F(DebugModeTest, TheVersionLabelShowsVersionAndBuildAndFollowsDataLoads) {
  int build = 57;
  Event<> loaded;
  // The lambda holds build by reference, so the label sees 58 later without the hook being set
  // again.
  VersionInfo::bundleVersion = [&] { return build; };
  VersionInfo::dataLoaded = &loaded;
  GameObject* go = GameObject::Create("Version");
  auto* text = go->AddComponent<Text>();
  go->AddComponent<VersionInfo>();
  Frames(1);
  EXPECT_EQ(text->text, "VERSION " + Application::version() + " [57]");
  build = 58;
  // No frame passes between this call and the check: the label rewrites its text inside the event.
  loaded();
  EXPECT_EQ(text->text, "VERSION " + Application::version() + " [58]");
  GameObject::Destroy(go);
  Frames(1);
  loaded();  // no listener left behind
}

TEST_F(DebugModeTest, DebugControls) {
  GameObject* go = GameObject::Create("DebugMode");
  auto* debug = go->AddComponent<DebugMode>();
  // The controls are children of the panel and the panel is a child of the debug object. Hiding
  // works on this tree, so the parents given here matter for the checks at the end.
  GameObject* panel = GameObject::Create("Panel", &go->transform());
  auto* backdrop = panel->AddComponent<Image>();
  GameObject* showHide = GameObject::Create("ShowHide", &panel->transform());
  GameObject* slow = GameObject::Create("Slow", &panel->transform());
  GameObject* nitro = GameObject::Create("Nitro", &panel->transform());
  debug->showHideToggle = showHide->AddComponent<Toggle>();
  debug->slowMotionToggle = slow->AddComponent<Toggle>();
  debug->Nitro99 = nitro->AddComponent<Button>();
  // Sets the starting state without running any listener, so that switching it on below is a real
  // change.
  debug->slowMotionToggle->SetIsOnWithoutNotify(false);
  int added = 0;
  DebugMode::addNitro = [&](int n) { added += n; };
  // The fields are filled before this frame, so the debug object finds its controls when it
  // starts.
  Frames(1);

  debug->slowMotionToggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  EXPECT_TRUE(DebugMode::IsSlowMotion());
  debug->slowMotionToggle->SetIsOn(false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

  debug->Nitro99->Click();
  EXPECT_EQ(added, 99);

  // Hiding makes the backdrop transparent and deactivates the other controls. The show/hide toggle
  // itself has to stay active, or there would be nothing left to bring the panel back with.
  debug->showHideToggle->SetIsOn(false);
  EXPECT_FLOAT_EQ(backdrop->color.a, 0.0f);
  EXPECT_FALSE(slow->activeSelf());
  EXPECT_FALSE(nitro->activeSelf());
  EXPECT_TRUE(showHide->activeSelf());
  debug->showHideToggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(backdrop->color.a, 0.1f);
  EXPECT_TRUE(slow->activeSelf());
  EXPECT_FALSE(DebugMode::IsAutoPlay());  // no auto-play toggle
}

}  // namespace
