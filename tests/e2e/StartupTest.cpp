// The start-up sequence: the splash's steps in order, its scene loads and app-open attempts,
// and a whole headless start of the game to the main menu with the simulated services.
#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Base/AdsSettings.h"
#include "Base/GameStateManager.h"
#include "Base/MainThreadDispatcher.h"
#include "ads/AdsManager.h"
#include "ads/consent/UMP.h"
#include "ads/ui/AdsManagerUI.h"
#include "ads/ui/AdsToast.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sim/AdNetwork.h"
#include "platform/sim/Analytics.h"
#include "platform/sim/ConsentService.h"
#include "platform/sim/ServicesSettings.h"
#include "platform/store/Storage.h"
#include "flow/SceneNames.h"
#include "platform/ui/UiSystem.h"
#include "scenes/GameSetup.h"
#include "scenes/StartupBoot.h"
#include "platform/ui/UiBuilder.h"
#include "support/EngineTest.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// In the order the splash logs them, since ExpectInOrder takes the order from the list. Matching
// is by substring, so an entry may be part of a longer line.
const std::vector<std::string> kStepLines = {"Data manager initialize....", "Checking ATT...",
                                             "Firebase Manager initialize...",
                                             "Firebase manager getting remote config...", "Checking UMP..."};

// Index of the first line containing `text` at or after `from`, or -1.
int IndexOf(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  // A negative `from`, such as the -1 of a failed search, starts at the first line. One past the
  // end skips the loop and gives -1.
  for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

// Checks for a subsequence: other lines may stand between the expected ones. For {A, B} in the
// lines A, x, B, A is found at 0, the search goes on from 1 and finds B at 2. A failed ASSERT
// leaves this helper but not the test that called it.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                   const std::string& where) {
  int at = 0;
  for (const std::string& text : expected) {
    int found = IndexOf(lines, text, at);
    ASSERT_GE(found, 0) << "\"" << text << "\" missing (or out of order) in " << where;
    // One past the match, so that a single line cannot satisfy two entries in a row.
    at = found + 1;
  }
}

// Most of what the start-up touches is static: stores, services, ad network, consent, volume.
// SetUp therefore puts each into a known state, and a test changes what it needs before it loads
// scene 0.
class StartupTest : public EngineTest {
 protected:
  // Made anew in SetUp and released as the last step of TearDown, because the services are
  // configured with its path and must be shut down first.
  std::unique_ptr<TempDir> dir;
  // Shared with AdsSettings::SetInstance, and kept here so that a test can change the settings
  // before it starts the splash, as the test of the rotating ids does.
  std::shared_ptr<AdsSettings> ads = std::make_shared<AdsSettings>();

  void SetUp() override {
    EngineTest::SetUp();
    dir = std::make_unique<TempDir>();
    // Stores in memory and then emptied: values such as yearSelected or consentIsOn from one test
    // must not be found by the next.
    Storage::OpenInMemory();
    SettingsStore::DeleteAll();
    RecordStore::DeleteAll();
    Application::SetHeadless(true);
    // Goes with the Android ids set below; the open ad test relies on the two agreeing.
    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetPersistentDataPath(dir->str());
    Services::Configure(dir->str(), "");
    AdNetwork::SetSettings(AdNetworkSettings{});
    AdNetwork::ResetSession();
    ConsentService::ConfigureFromServices();
    ConsentService::ResetSession();
    // Read, changed and set again, so that the form's time is shortened while the other values
    // from ConfigureFromServices stay.
    ConsentSettings consent = ConsentService::settings();
    consent.formSeconds = 0.2;
    ConsentService::SetSettings(consent);
    ads->adsNetWork = {AdMediation::ADMOB};
    ads->useBanner = AdMediation::NONE;
    ads->ADMOB_Android.appOpenIds = {"ca-app-pub-3940256099942544/9257395921"};
    AdsSettings::SetInstance(ads);
    AdsManager::RegisterTemplate();
    // Static, and false once a splash has ended. Left so, the next test's wait for `!IsShowing`
    // would be over before its splash had even started.
    AdsSplash::IsShowing = true;
    // Starting from full volume means that the 0 expected early in the start-up must come from the
    // splash.
    AudioListener::SetVolume(1);
  }

  void TearDown() override {
    EngineTest::TearDown();
    ConsentService::ResetSession();
    Services::Shutdown();
    AdsSettings::Reload();
    Application::SetHeadless(false);
    AudioListener::SetVolume(1);
    dir.reset();
  }

  // A small build list: the splash at 0, empty scenes at 1 and 3.
  static void SmallBuildList() {
    // The default splash goes on to scenes 1 and 3. A test may call SetBuildScene again for one
    // index afterwards, which swaps that scene and keeps the others.
    SceneManager::SetBuildScene(0, "Splash", [](Scene&) { GameObject::Create("AdsSplash")->AddComponent<AdsSplash>(); });
    SceneManager::SetBuildScene(1, "Persistent", [](Scene&) {
      GameObject::Create("Marker1");
    });
    SceneManager::SetBuildScene(2, "MainMenu", [](Scene&) {});
    SceneManager::SetBuildScene(3, "Interface", [](Scene&) { GameObject::Create("Marker3"); });
  }

  // Null once the splash has removed itself, 1 s after IsShowing turns false. Tests that read its
  // fields do so directly after that wait, without running more frames.
  static AdsSplash* Splash() { return GameObject::FindObjectOfType<AdsSplash>(true); }

  static std::vector<std::string> Texts(const LogCapture& log) { return log.Texts(); }

  // Starts the build list at the splash and expects the game to stop with `reason` logged.
  void ExpectStopWithReason(const std::string& reason) {
    // The capture has to exist before the load, or the first lines would be lost.
    LogCapture log;
    SceneManager::LoadSceneAsync(0);
    // An EXPECT, so that the reason and the splash's flag are still checked when the game does not
    // stop within 6000 frames.
    EXPECT_TRUE(FramesUntil([] { return Engine::quitRequested(); }, 6000)) << "the game never stopped";
    EXPECT_TRUE(log.Contains(reason)) << reason;
    // The splash must outlive the failure, since a start that went well would have removed it.
    AdsSplash* splash = GameObject::FindObjectOfType<AdsSplash>(true);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->startSceneFailed());
  }
};

TEST_F(StartupTest, StepsRunInOrderAndTheSplashRemovesItself) {
  SmallBuildList();
  LogCapture log;
  SceneManager::LoadSceneAsync(0);
  // The number is a limit in frames; the wait ends as soon as the condition holds.
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 3000)) << "the splash never finished";
  std::vector<std::string> lines = Texts(log);
  ExpectInOrder(lines, kStepLines, "the log");
  // Searches from the first line again, picking up at the last of the step lines and following the
  // start-up to the hiding of the toast.
  ExpectInOrder(lines, {"Checking UMP...", "UMP ", "appOpen.isReady: ", "AdsToast HideLoading"}, "the log");
  // Steps that must not come before the scene loads.
  EXPECT_LT(IndexOf(lines, "Checking UMP..."), IndexOf(lines, "Other code must wait while AdsSplash.IsShowing"));
  // A little over the 1 s after which the splash destroys itself.
  Seconds(1.2f);
  EXPECT_EQ(Splash(), nullptr) << "destroyed 1 s after the end";
  ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
  // Two scenes remain loaded: the game scene is the active one and the persistent scene stays
  // beside it.
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 3);
  EXPECT_NE(SceneManager::GetSceneByName("Persistent"), nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("Splash"), nullptr) << "the first scene is replaced";
  ASSERT_NE(AdsToast::instance(), nullptr);
  EXPECT_FALSE(AdsToast::instance()->IsShown());
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

// The splash mutes the sound, then raises it by a fixed step per frame, not per second.
TEST_F(StartupTest, SilentUntilTheFinishThenFadesInPerFrame) {
  SmallBuildList();
  SceneManager::LoadSceneAsync(0);
  Frames(3);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
  LogCapture log;
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("appOpen.isReady: "); }, 3000));
  // Read when the ready line appears, so the check measures the rise from there: 10 frames of 0.05
  // make 0.5. The tolerance of 0.051 allows one frame more or less.
  float start = AudioListener::volume();
  Frames(10);
  EXPECT_NEAR(AudioListener::volume() - start, 0.5f, 0.051f) << "0.05 per frame";
}

// The configured wait of 8.6 s becomes 2 x 8.6 = 17.2 s on the splash. The profile is fresh, so no
// interstitial has been seen.
TEST_F(StartupTest, OpenAdBudgetDoublesForAPlayerWithoutInterstitials) {
  SmallBuildList();
  SceneManager::LoadSceneAsync(0);
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 3000));
  AdsSplash* splash = Splash();
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(DataManager::GameConfig(), nullptr);
  EXPECT_FLOAT_EQ(DataManager::GameConfig()->timeToWaitOpenAd(), 8.6f);
  EXPECT_NEAR(splash->timeOutLoadAd, 17.2f, 1e-4);
}

// With two ids and three attempts the first id comes round again: a, b, a.
TEST_F(StartupTest, AppOpenIsTriedThreeTimesRotatingTheIds) {
  ads->ADMOB_Android.appOpenIds = {"open-unit-a", "open-unit-b"};
  AdNetworkSettings network;
  // Neither unit may fill, because the first filled attempt ends the loading and there would be no
  // rotation to see.
  network.units["open-unit-a"].fill = false;
  network.units["open-unit-b"].fill = false;
  AdNetwork::SetSettings(network);
  SmallBuildList();
  LogCapture log;
  SceneManager::LoadSceneAsync(0);
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 4000));
  AdsSplash* splash = Splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->LoadAttempts(), 3);
  std::vector<std::string> units;
  // The network's list may hold units of other ad kinds. rfind with position 0 is a test for the
  // prefix.
  for (const std::string& u : AdNetwork::stats().loadedUnits)
    if (u.rfind("open-unit-", 0) == 0) units.push_back(u);
  EXPECT_EQ(units, (std::vector<std::string>{"open-unit-a", "open-unit-b", "open-unit-a"}));
  // Each of the three failed attempts logs this once.
  EXPECT_EQ(log.Count("AppOpen is LOADNOTAVAIABLE..."), 3);
  EXPECT_TRUE(log.Contains("appOpen.isReady: False"));
}

// Keeps the network settings from SetUp, under which the open ad fills. The show count starts from
// zero because SetUp resets the session.
TEST_F(StartupTest, FilledOpenAdIsShownOnce) {
  SmallBuildList();
  LogCapture log;
  SceneManager::LoadSceneAsync(0);
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 4000));
  EXPECT_EQ(Splash()->LoadAttempts(), 1) << "a filled first attempt ends the loading";
  EXPECT_TRUE(log.Contains("appOpen.isReady: True"));
  EXPECT_TRUE(log.Contains("AppOpen timeOut --> try show: "));
  EXPECT_EQ(AdNetwork::stats().shows, 1);
}

// The form ends in an error, so consent is never given: the ad attempts are left out, but the
// scene loads must not depend on them.
TEST_F(StartupTest, WithoutConsentNoOpenAdIsLoaded) {
  ConsentSettings consent = ConsentService::settings();
  consent.formPolicy = "Error";
  ConsentService::SetSettings(consent);
  SmallBuildList();
  LogCapture log;
  SceneManager::LoadSceneAsync(0);
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 3000));
  EXPECT_EQ(Splash()->LoadAttempts(), 0);
  EXPECT_TRUE(log.Contains("appOpen.isReady: False"));
  EXPECT_NE(SceneManager::GetSceneByName("Interface"), nullptr) << "the scenes still load";
}

// A consent service that never answers used to hold the splash for good. The game goes on
// without ads after a while; an answer that comes later still starts the ad network.
TEST_F(StartupTest, ConsentThatNeverAnswersDoesNotHoldTheSplash) {
  ConsentSettings consent = ConsentService::settings();
  consent.formPolicy = "NoAnswer";
  ConsentService::SetSettings(consent);
  SmallBuildList();
  LogCapture log;
  SceneManager::LoadSceneAsync(0);
  // The limit has to cover the splash's own wait for an answer as well as the scene loads.
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 60 * 60)) << "the splash waited for good";
  EXPECT_NE(SceneManager::GetSceneByName("Interface"), nullptr) << "the scenes load";
  // A splash that is already gone counts as no attempts, so the check does not read through a null
  // pointer.
  EXPECT_EQ(Splash() ? Splash()->LoadAttempts() : 0, 0) << "no ad is asked for without consent";
  EXPECT_TRUE(log.Contains("consent has not answered")) << "the wait says why it ended";
}

// A start scene that cannot load used to leave the splash waiting for good, silent.
TEST_F(StartupTest, MissingStartSceneStopsTheGameWithTheReason) {
  SceneManager::SetBuildScene(0, "Splash", [](Scene&) {
    GameObject::Create("AdsSplash")->AddComponent<AdsSplash>()->loadSceneGameIndex = 97;
  });
  SceneManager::SetBuildScene(1, "Persistent", [](Scene&) {});
  ExpectStopWithReason("start scene 97 could not be loaded: it is missing from the build list");
}

// Here the scene is in the build list but its builder throws, so the failure shows while the scene
// is being made and not when it is looked up.
TEST_F(StartupTest, StartSceneThatFailsToBuildStopsTheGameWithTheReason) {
  SmallBuildList();
  SceneManager::SetBuildScene(3, "Interface", [](Scene&) { throw std::runtime_error("broken interface"); });
  ExpectStopWithReason("start scene 3 could not be loaded");
}

// The game scene is the main scene itself, so there is nothing further to load. Interface is
// registered all the same: its absence then means that nobody asked for it, not that it could not
// be found.
TEST_F(StartupTest, GameIndexOneLoadsOnlyTheMainScene) {
  SceneManager::SetBuildScene(0, "Splash", [](Scene&) {
    auto* splash = GameObject::Create("AdsSplash")->AddComponent<AdsSplash>();
    splash->loadSceneGameIndex = 1;
  });
  SceneManager::SetBuildScene(1, "Persistent", [](Scene&) {});
  SceneManager::SetBuildScene(3, "Interface", [](Scene&) {});
  SceneManager::LoadSceneAsync(0);
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 3000));
  EXPECT_EQ(SceneManager::GetSceneByName("Interface"), nullptr);
  ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
}

TEST_F(StartupTest, DebugToggleShowsTheLiveSwitchOnceDataIsLoaded) {
  SmallBuildList();
  SceneManager::LoadSceneAsync(0);
  // Waits for the data, not for the end of the splash, since the switch is read from the game
  // configuration.
  ASSERT_TRUE(FramesUntil([] { return DataManager::GameConfig() && DataManager::UserData(); }, 600));
  // The configuration says true while the toggle is built with false, so a toggle that is on must
  // have been set by the control.
  DataManager::GameConfig()->adUseBackup = true;
  Canvas* canvas = UiBuilder::MakeCanvas("AdsDebug");
  Toggle* toggle = UiBuilder::MakeToggle(canvas, "Backup", "Backup", false);
  // Inactive until eventName is set: the control comes alive when the object is activated and must
  // know by then which switch it shows.
  toggle->gameObject()->SetActive(false);
  auto* control = toggle->gameObject()->AddComponent<AdsManagerUI>();
  control->eventName = AdsManager::AdUseBackupName;
  toggle->gameObject()->SetActive(true);
  EXPECT_TRUE(toggle->isOn());
}

// A splash whose age-gate controls exist (the load sequence keeps them hidden).
struct AgeGate {
  // Static because Build is handed over as a plain function and has no test object to store them
  // in. Each Build overwrites them, and they are good for as long as the splash's scene is loaded,
  // so the test reads them before it lets the splash finish.
  static inline Button* prev = nullptr;
  static inline Button* next = nullptr;
  static inline Button* confirm = nullptr;
  static inline Text* year = nullptr;
  static void Build(Scene&) {
    Canvas* canvas = UiBuilder::MakeCanvas("AgeGate");
    prev = UiBuilder::MakeButton(canvas, "Prev", "");
    next = UiBuilder::MakeButton(canvas, "Next", "");
    confirm = UiBuilder::MakeButton(canvas, "Confirm", "OK");
    year = UiBuilder::MakeLabel(canvas, "Year", "");
    // The controls are attached while the scene is being built, before the splash has run a frame.
    auto* splash = GameObject::Create("AdsSplash")->AddComponent<AdsSplash>();
    splash->yearPrevButton = prev;
    splash->yearNextButton = next;
    splash->yearConfirmButton = confirm;
    splash->yearText = year;
  }
};

// Calls the splash's year methods directly, as the buttons would, while the load sequence is still
// running in the background.
TEST_F(StartupTest, AgeGateRulesAndConfirm) {
  SmallBuildList();
  SceneManager::SetBuildScene(0, "Splash", AgeGate::Build);
  SceneManager::LoadSceneAsync(0);
  Frames(2);
  AdsSplash* splash = Splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(AgeGate::year->text, "- - - -");
  EXPECT_FALSE(AgeGate::confirm->gameObject()->activeSelf());
  // The splash starts at the year that makes the player sixteen, so the current year is this value
  // plus 16, and age a stands for the year age16Year + 16 - a. Taking it from the splash keeps the
  // test free of the clock.
  int age16Year = splash->yearSelected;

  LogCapture log;
  splash->yearSelected = age16Year + 16 - 5;  // five years old
  splash->SelectYear();
  EXPECT_TRUE(log.Contains("Age Select too small 5"));
  // A later year means a younger player, so at too young an age the way to later years is closed
  // and the way back stays open.
  EXPECT_TRUE(AgeGate::prev->interactable);
  EXPECT_FALSE(AgeGate::next->interactable);

  // The other end of the range: at sixty the way to earlier years is closed instead.
  splash->yearSelected = age16Year + 16 - 60;
  splash->SelectYear();
  EXPECT_TRUE(log.Contains("Age Select too old 60"));
  EXPECT_FALSE(AgeGate::prev->interactable);
  EXPECT_TRUE(AgeGate::next->interactable);

  splash->yearSelected = age16Year - 4;  // twenty
  // One year later is one year younger: age16Year - 4 becomes age16Year - 3, and the age goes from
  // 20 to 19.
  splash->OnYearNext();                  // nineteen
  EXPECT_TRUE(log.Contains("Age Select 19"));
  // Stored as soon as a valid year is chosen, before the player confirms.
  EXPECT_EQ(SettingsStore::GetInt("consentIsOn"), 1);
  EXPECT_EQ(AgeGate::year->text, std::to_string(age16Year - 3));
  // The toast and the confirm button are looked at after two more frames, not straight after the
  // call.
  Frames(2);
  EXPECT_EQ(AdsToast::instance()->MessageText(), "Auto close and show later in 5s");
  EXPECT_TRUE(AgeGate::confirm->gameObject()->activeSelf()) << "ages up to 49 may confirm";

  splash->OnYearConfirm();
  // The chosen year is written by the confirmation, together with the banner setting.
  EXPECT_EQ(SettingsStore::GetInt("yearSelected"), age16Year - 3);
  EXPECT_EQ(SettingsStore::GetInt("isShowBanner"), 1);
  // The gate's finish waits for the load sequence, then the splash goes.
  EXPECT_TRUE(splash->LoadSequenceRunning());
  EXPECT_TRUE(AdsSplash::IsShowing);
  ASSERT_TRUE(FramesUntil([] { return !AdsSplash::IsShowing; }, 3000));
  EXPECT_NE(SceneManager::GetSceneByName("Interface"), nullptr) << "the load sequence ran to its end";
}

// The whole game from its first scene, in this process, to the main menu.
TEST_F(StartupTest, GameStartsThroughTheSplashToTheMainMenu) {
  std::string error;
  // Registers the game's real scenes in place of the small build list; `error` says why when that
  // fails.
  ASSERT_TRUE(GameSetup::RegisterGame(error)) << error;
  LogCapture log;
  SceneManager::LoadSceneAsync(0);
  // Both conditions count, since the menu state alone does not show that the splash has gone. The
  // result is kept instead of asserted here, so that the log can be gathered for the failure
  // message.
  bool reached = FramesUntil([] { return GameStateManager::CurrentState() == GameState::Main && !AdsSplash::IsShowing; }, 6000);
  std::vector<std::string> lines = Texts(log);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  ASSERT_TRUE(reached) << "no main menu after the splash; log:\n" << all;
  // The state change to the menu must come after all of the splash's steps.
  std::vector<std::string> expected = kStepLines;
  expected.push_back("StateChanged: None --> Main");
  ExpectInOrder(lines, expected, "the log");
}

// From the menu, Play, the ramp mode and the first level's detail start the level; a locked
// level only shakes.
TEST_F(StartupTest, TheMenuStartsAnUnlockedLevelThroughTheModeAndTheLevelDetail) {
  std::string error;
  ASSERT_TRUE(GameSetup::RegisterGame(error)) << error;
  SceneManager::LoadSceneAsync(0);
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Main && !AdsSplash::IsShowing; }, 6000));
  // Each screen slides in before its buttons are pressed.
  auto pressWhenThere = [](const char* name) {
    // False when the button does not turn up within 300 frames or the click is not accepted, so
    // the ASSERT names the step that failed.
    if (!FramesUntil([name] { return UiSystem::FindButton(name) != nullptr; }, 300)) return false;
    Frames(30);
    return UiSystem::ClickButton(name);
  };
  ASSERT_TRUE(pressWhenThere("ButtonPlay"));
  ASSERT_TRUE(pressWhenThere("ButtonModeDodaRamp"));
  // On a fresh profile level 5 is locked. Its button can still be pressed, and the 30 frames that
  // follow give a wrongly opened detail time to appear.
  ASSERT_TRUE(pressWhenThere("ButtonLevel5"));
  Frames(30);
  EXPECT_EQ(UiSystem::FindButton("ButtonPlayLevel"), nullptr) << "a locked level opens nothing";
  ASSERT_TRUE(pressWhenThere("ButtonLevel0"));
  ASSERT_TRUE(pressWhenThere("ButtonPlayLevel"));
  // The scene being loaded is not enough; the game must also have reached the state in which the
  // level can be played.
  EXPECT_TRUE(FramesUntil([] {
    Scene* level = SceneManager::GetSceneByName("SS0_LV0");
    return level && level->isLoaded() && GameStateManager::CurrentState() == GameState::Ready;
  }, 1200)) << "the level never came up";
  EXPECT_EQ(SceneManager::GetSceneByName(SceneNames::MainMenu), nullptr) << "the level replaces the menu";
}

// ---- the executable --------------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty text and no error, which is why the start-up run
  // checks that the analytics are not empty.
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Line ends are dropped and a final one adds no empty entry, but blank lines inside the text are
// kept, so a reader has to skip them.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(StartupRun, HeadlessStartReachesTheMainMenuAndReportsStartupEvents) {
  TempDir dir;
  std::string log = dir.File("run.log");
  // A fixed number of frames, after which the game ends by itself; it must be enough to reach the
  // menu.
  ProcessResult r = RunAirtime("--headless --frames 1500 --quiet --data-dir " + dir.str() + " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> lines = SplitLines(ReadFile(log));
  std::vector<std::string> expected = {"Data manager initialize....", "Checking ATT...", "Firebase Manager initialize...",
                                       "Checking UMP...", "StateChanged: None --> Main"};
  ExpectInOrder(lines, expected, "the run log " + log);

  std::string analyticsPath = dir.File("analytics.jsonl");
  std::string analytics = ReadFile(analyticsPath);
  ASSERT_FALSE(analytics.empty()) << "no analytics.jsonl in the data folder: the analytics client (FirebaseManager) "
                                     "must exist before the splash's remote-configuration step";
  std::vector<nlohmann::json> events;
  for (const std::string& line : SplitLines(analytics)) {
    if (line.empty()) continue;
    // With exceptions turned off a bad line gives a discarded value, so the test can print the
    // line instead of ending in a throw.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not JSON: " << line;
    // The file may hold records of other types. value() with a default also covers a record that
    // has no type.
    if (j.value("type", "") == "event") events.push_back(j);
  }
  // First event of that name, or null. The pointers go into `events`, which must not grow from
  // here on.
  auto find = [&](const std::string& name) -> const nlohmann::json* {
    for (const auto& e : events)
      if (e.value("name", "") == name) return &e;
    return nullptr;
  };
  std::vector<std::string> order;
  for (const auto& e : events) order.push_back(e.value("name", ""));
  // A subsequence again, this time of event names, so other events may lie between these.
  std::vector<std::string> startup = {"ump_check", "ump_loadshow", "ump_loadshow_success", "ump_status_obtained",
                                      "ump_can_request_true", "load_scene_main", "load_scene_game",
                                      "active_scene_game", "ad_manganger_init"};
  ExpectInOrder(order, startup, analyticsPath);
  const nlohmann::json* can = find("ump_can_request_true");
  ASSERT_NE(can, nullptr);
  // Text values are stored in the service's normalised spelling.
  EXPECT_EQ((*can)["params"].value("status", ""), "obtained");
  EXPECT_TRUE((*can)["params"].contains("internet"));
  const nlohmann::json* init = find("ad_manganger_init");
  ASSERT_NE(init, nullptr);
  const nlohmann::json* check = find("ump_check");
  ASSERT_NE(check, nullptr);
  // Equal times are accepted, since two events may carry the same timestamp.
  EXPECT_LE((*check)["timestamp"].get<double>(), (*init)["timestamp"].get<double>());
}

TEST(StartupRun, ConsentNotRequiredRegionSkipsTheForm) {
  TempDir dir;
  {
    // The inner block closes the file, so the settings are on disk before the game starts and
    // reads them.
    std::ofstream out(dir.File("services.json"));
    out << R"({"consent":{"region":"NotEEA"}})";
  }
  ProcessResult r = RunAirtime("--headless --frames 900 --quiet --data-dir " + dir.str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string analytics = ReadFile(dir.File("analytics.jsonl"));
  // The quotes are part of the search, so a whole name is compared: "ump_loadshow" would not be
  // matched by ump_loadshow_success.
  EXPECT_NE(analytics.find("\"ump_update_success_notrequired\""), std::string::npos) << analytics;
  EXPECT_EQ(analytics.find("\"ump_loadshow\""), std::string::npos);
}

}  // namespace
