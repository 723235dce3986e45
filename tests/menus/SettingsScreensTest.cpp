// The settings panel, the language choice and the rating popup on the real menu shell: the
// quality buttons store and apply their level, Back goes where it came from, the volumes and
// the window choices are kept, the version label switches the debug mode, the language choice
// opens on the first start only and re-labels every screen, and Rate asks the store for its
// review card or sends the player to the store page.
#include <algorithm>
#include <string>
#include <vector>

#include "Base/DebugMode.h"
#include "Base/UIAnim.h"
#include "Base/VersionInfo.h"
#include "menus/LanguagePopup.h"
#include "menus/LanguageTextRefresh.h"
#include "menus/MenuTestSupport.h"
#include "menus/RatingStoreReview.h"
#include "menus/SettingsControls.h"
#include "menus/SettingsPanel.h"
#include "platform/app/DesktopHost.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"
#include "presentation/MusicManager.h"
#include "presentation/SoundManager.h"

namespace {

using namespace menutest;

// Quality level, store review, URL opener, language and debug flag are reached through static
// functions, so a test's changes to them would outlive its fixture object. SetUp and TearDown
// bracket each test to put them back, which keeps the tests independent of their order.
class SettingsScreensTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The debug flag is cached as well as stored, so a value read by an earlier test must be
    // dropped before this one looks at it.
    DebugMode::ResetCachedState();
  }
  // These resets come before the base TearDown, so they still run on the fixture's intact
  // environment. Clearing the URL opener matters most: the rating test installs a lambda that
  // refers to a local vector, which is already destroyed when this runs.
  void TearDown() override {
    DesktopHost::SetQualityLevel(QualityLevel::Low);
    StoreReview::Reset();
    Application::SetUrlOpener({});
    Localization::SetCurrentLanguage("English");
    DebugMode::ResetCachedState();
    MenuFixture::TearDown();
  }

  // Opens the panel and gives its animation 0.6 s before checking that it is shown, so callers can
  // press buttons straight away. The check is an EXPECT because a GoogleTest ASSERT cannot be used
  // in a function that returns a value.
  UISettingControler* OpenSettings() {
    SettingsScreens::OpenSettings();
    Seconds(0.6f);
    UISettingControler* s = SettingsScreens::Settings();
    EXPECT_TRUE(Shown(s->anim));
    return s;
  }

  // Returns the whole list of highlighted levels instead of the first one found, so a comparison
  // with a one-element vector also fails when two buttons are marked or none is.
  static std::vector<EGraphicQuality> Marked(UISettingControler* s) {
    std::vector<EGraphicQuality> marked;
    for (BtnQualityController* b : s->qualityBtns)
      if (b->selectedGO->activeSelf()) marked.push_back(b->_quality);
    return marked;
  }
};

// ---- graphics quality --------------------------------------------------------------------------

TEST_F(SettingsScreensTest, WithNothingStoredLowIsMarkedAndEachButtonStoresAndAppliesItsLevel) {
  UISettingControler* s = OpenSettings();
  EXPECT_EQ(Marked(s), std::vector{EGraphicQuality::Low});
  // Low is already marked, so the sequence starts at 4 and comes back to 1 last. Each press
  // therefore changes the level, and a button that did nothing would be noticed.
  for (int level : {4, 2, 3, 1}) {
    ASSERT_TRUE(Press("ButtonQuality" + std::to_string(level))) << level;
    Frames(1);
    auto q = static_cast<QualityLevel>(level);
    // The fallback 0 is none of the pressed levels 1 to 4, so a missing key fails here and cannot
    // pass for a stored one.
    EXPECT_EQ(SettingsStore::GetInt("GraphicQualitySetting", 0), level);
    EXPECT_EQ(DesktopHost::qualityLevel(), q) << "applied at once";
    // The expected settings are computed with the same SoftwareGpu() answer as the running host,
    // so the check holds with and without a hardware GPU.
    EXPECT_EQ(Renderer::quality(), GraphicsQuality::For(q, DesktopHost::SoftwareGpu()));
    EXPECT_EQ(Marked(s), std::vector{static_cast<EGraphicQuality>(level)});
  }
}

TEST_F(SettingsScreensTest, TheStoredLevelIsMarkedAndAValueThatIsNoLevelReadsAsLow) {
  struct Case {
    int stored;
    EGraphicQuality marked;
  };
  // Values 3 and 4 are real levels and keep their mark. The others cover just below the range (0),
  // above it (9) and a negative number (-2), and all three end at Low.
  for (Case c : {Case{3, EGraphicQuality::High}, Case{4, EGraphicQuality::Ultra}, Case{0, EGraphicQuality::Low},
                 Case{9, EGraphicQuality::Low}, Case{-2, EGraphicQuality::Low}}) {
    SettingsStore::SetInt("GraphicQualitySetting", c.stored);
    UISettingControler* s = OpenSettings();
    EXPECT_EQ(Marked(s), std::vector{c.marked}) << c.stored;
    // The applied level must agree with the mark: with 9 stored, both the highlighted button and
    // the host's level are Low.
    EXPECT_EQ(DesktopHost::qualityLevel(), static_cast<QualityLevel>(c.marked)) << c.stored;
    // The panel is closed and its animation given time to finish, so the next round's OpenSettings
    // opens it afresh and reads the newly stored value.
    s->Hide();
    Seconds(0.5f);
  }
}

// ---- Back --------------------------------------------------------------------------------------

TEST_F(SettingsScreensTest, BackFromTheMenuOnlyClosesThePanel) {
  GameStateManager::Main();
  UISettingControler* s = OpenSettings();
  ASSERT_TRUE(Press("ButtonSettingsBack"));
  Seconds(0.5f);
  EXPECT_TRUE(Hidden(s->anim));
  // Back must not bring up the pause panel when the settings were opened from the menu; the next
  // test covers the opposite route.
  EXPECT_TRUE(Hidden(ui->uiPauseRamp));
}

TEST_F(SettingsScreensTest, SettingsOpenedFromThePausePanelGoBackToIt) {
  StartRamp(0, 0);
  // Pause is requested from a running ramp, so the state checked at the end is one that was really
  // entered during play.
  Play();
  GameStateManager::Pause();
  Seconds(0.5f);
  ASSERT_TRUE(Shown(ui->uiPauseRamp));
  ASSERT_TRUE(Press("ButtonPauseSettings"));
  Seconds(0.6f);
  UISettingControler* s = SettingsScreens::Settings();
  EXPECT_TRUE(Shown(s->anim));
  EXPECT_TRUE(Hidden(ui->uiPauseRamp)) << "the settings stand in its place";
  ASSERT_TRUE(Press("ButtonSettingsBack"));
  Seconds(0.6f);
  EXPECT_TRUE(Hidden(s->anim));
  EXPECT_TRUE(Shown(ui->uiPauseRamp));
  // Returning to the pause panel must not resume the ramp: visibility of the panel and the game
  // state are separate things, so both are checked.
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause) << "still paused";
}

TEST_F(SettingsScreensTest, TheControlsPageAndTheLanguageChoiceReturnToTheSettings) {
  UISettingControler* s = OpenSettings();
  // Both sub-pages follow the same path: opening one hides the settings, and its own back button
  // shows them again. The third element only names the page in failure messages.
  for (auto [open, back, page] : {std::tuple{"ButtonControls", "ButtonControlsBack", std::string("UIControls")},
                                  std::tuple{"ButtonLanguage", "ButtonLanguageClose", std::string("PopupSelectLanguage")}}) {
    ASSERT_TRUE(Press(open)) << open;
    Seconds(0.6f);
    EXPECT_TRUE(Hidden(s->anim)) << page;
    ASSERT_TRUE(Press(back)) << back;
    Seconds(0.6f);
    EXPECT_TRUE(Shown(s->anim)) << "back from " << page;
  }
  UIControlsController* controls = SettingsScreens::Controls();
  // Every row of the page has its action, keys and pad buttons in the string table.
  std::vector<Text*> texts = controls->GetComponentsInChildren<Text>(true);
  // Guards the loop below, which would pass without checking anything if the page had no labels.
  EXPECT_GT(texts.size(), 30u);
  // A label that still contains a CONTROLS_ key shows the key itself instead of a text from the
  // table.
  for (Text* t : texts) EXPECT_EQ(t->text.find("CONTROLS_"), std::string::npos) << t->text;
}

// ---- volumes, window, version label ------------------------------------------------------------

TEST_F(SettingsScreensTest, VolumeSlidersAndTogglesDriveThePlayersAndAreStored) {
  GameObject* music = GameObject::Create("MusicManager");
  music->AddComponent<AudioSource>();
  music->AddComponent<MusicManager>();
  GameObject* sounds = GameObject::Create("SoundManager");
  // Since C++17 the right side of an assignment is evaluated first, so the AudioSource is added to
  // the object before the SoundManager that receives it.
  sounds->AddComponent<SoundManager>()->audioSource = sounds->AddComponent<AudioSource>();
  // The players get two frames to start before the panel opens and its controls are compared with
  // their volumes.
  Frames(2);
  UISettingControler* s = OpenSettings();
  // The music slider ends at 0.75, not 1, so "full volume" for music means 0.75 in the checks
  // below.
  EXPECT_FLOAT_EQ(s->musicSlider->maxValue, 0.75f);
  EXPECT_FLOAT_EQ(s->musicSlider->value(), MusicManager::Volume());
  EXPECT_TRUE(s->musicToggle->isOn());

  s->musicToggle->Click();  // off
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0);
  // A muted volume is stored as a real 0; the fallback -1 tells that apart from a key that was
  // never written.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("MusicManager", -1), 0);
  EXPECT_FLOAT_EQ(s->musicSlider->value(), 0);
  s->musicToggle->Click();  // on: full volume
  EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.75f);

  // Here the slider leads and the toggle follows: 0.3 reaches the player and the store and leaves
  // the toggle on, while 0 turns it off without a click.
  s->soundSlider->SetValue(0.3f);
  EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.3f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("SoundManager", -1), 0.3f);
  EXPECT_TRUE(s->soundToggle->isOn());
  s->soundSlider->SetValue(0);
  EXPECT_FALSE(s->soundToggle->isOn()) << "a silent slider shows the toggle off";
}

TEST_F(SettingsScreensTest, TheFullScreenChoiceIsKept) {
  UISettingControler* s = OpenSettings();
  EXPECT_FALSE(s->fullscreenToggle->isOn());
  s->fullscreenToggle->Click();
  // The fallback is the opposite of the expected value, here and in the last check of the test, so
  // a key that was not written fails both times.
  EXPECT_EQ(SettingsStore::GetInt("WindowFullscreen", 0), 1);
  EXPECT_TRUE(DesktopHost::IsFullscreen());
  s->Hide();
  Seconds(0.5f);
  s = OpenSettings();
  EXPECT_TRUE(s->fullscreenToggle->isOn()) << "shows the kept choice";
  s->fullscreenToggle->Click();
  EXPECT_EQ(SettingsStore::GetInt("WindowFullscreen", 1), 0);
}

TEST_F(SettingsScreensTest, TenTapsOnTheVersionLabelSwitchTheDebugModeOnAndTheNextOneOff) {
  UISettingControler* s = OpenSettings();
  ASSERT_NE(s->versionInfo, nullptr);
  // rfind with position 0 can match only at the start, so this tests for the prefix and leaves the
  // version number open.
  EXPECT_EQ(s->versionInfo->text->text.rfind("VERSION ", 0), 0u) << s->versionInfo->text->text;
  // Nine taps are one short of the switch, so the mode must still be off after the loop.
  for (int tap = 1; tap <= 9; ++tap) ASSERT_TRUE(Press("VersionInfo"));
  EXPECT_FALSE(DebugMode::IsOn());
  ASSERT_TRUE(Press("VersionInfo"));
  EXPECT_TRUE(DebugMode::IsOn()) << "the tenth tap";
  EXPECT_EQ(SettingsStore::GetInt("DebugModeIsOn", 0), 1);
  // Switching off takes a single tap: the count does not start again at ten once the mode is on.
  ASSERT_TRUE(Press("VersionInfo"));
  EXPECT_FALSE(DebugMode::IsOn()) << "the eleventh";
}

// ---- language ----------------------------------------------------------------------------------

TEST_F(SettingsScreensTest, TheLanguageChoiceOpensByItselfOnTheFirstStartOnly) {
  // 0 makes this count as a first start. Opening the popup turns it into 1, and that stored 1
  // keeps the second starter quiet.
  SettingsStore::SetInt("FIRST_TIME_LOCALIZATION", 0);
  auto starter = [] {
    GameObject* go = GameObject::Create("Starter");
    // The popup is handed over as a function, so it is fetched when the component asks for it and
    // not when the starter is created.
    go->AddComponent<ShowLocallizationFirstTime>()->settingLocalizationTf = [] { return SettingsScreens::Language(); };
  };
  starter();
  Seconds(0.6f);
  PopupSelectLanguageController* popup = SettingsScreens::Language();
  EXPECT_TRUE(Shown(popup->anim));
  EXPECT_EQ(SettingsStore::GetInt("FIRST_TIME_LOCALIZATION", 0), 1);
  ASSERT_TRUE(Press("ButtonLanguageClose"));
  Seconds(0.5f);
  ASSERT_TRUE(Hidden(popup->anim));
  starter();  // the next start
  Seconds(0.6f);
  EXPECT_TRUE(Hidden(popup->anim));
}

TEST_F(SettingsScreensTest, TicksFollowTheLanguageAndALanguageTheTableLacksIsIgnored) {
  PopupSelectLanguageController* popup = SettingsScreens::Language();
  popup->Show();
  Seconds(0.6f);
  // Collects all ticked buttons, so a tick left behind on the previous language shows up as a
  // second entry.
  auto ticked = [&] {
    std::vector<std::string> on;
    for (SelectLanguageBtn* b : popup->buttons)
      if (b->tickIcon->sprite == b->tickOn) on.push_back(LanguageName(b->language));
    return on;
  };
  EXPECT_EQ(ticked(), std::vector<std::string>{"English"});
  ASSERT_TRUE(Press("ButtonSpanish"));
  EXPECT_EQ(Localization::CurrentLanguage(), "Spanish");
  EXPECT_EQ(ticked(), std::vector<std::string>{"Spanish"});
  EXPECT_EQ(SettingsStore::GetString("Language"), "Spanish");
  // None has no table of its own, so the call must leave the language and the tick on Spanish.
  popup->SetLanguage(ELanguage::None);
  EXPECT_EQ(Localization::CurrentLanguage(), "Spanish");
  EXPECT_EQ(ticked(), std::vector<std::string>{"Spanish"});
  EXPECT_EQ(popup->GetBtnCurrentLanguage()->language, ELanguage::Spanish);
}

TEST_F(SettingsScreensTest, TheKeptLanguageIsTheOneTheNextStartOpensIn) {
  SettingsStore::SetString("Language", "Japanese");
  LanguageSetting::ApplyStored();
  EXPECT_EQ(Localization::CurrentLanguage(), "Japanese");
  // Japanese is still current from the step above, so an unknown name must keep it and not fall
  // back to English.
  SettingsStore::SetString("Language", "Klingon");
  LanguageSetting::ApplyStored();
  EXPECT_EQ(Localization::CurrentLanguage(), "Japanese") << "a name the table lacks changes nothing";
}

// Every label of every built screen, active or not, against the catalogue of `language`.
std::vector<std::string> LabelsIn(const std::string& language) {
  std::vector<std::string> found;
  // The argument true includes inactive objects, so labels on closed screens are counted too.
  for (Text* t : GameObject::FindObjectsOfType<Text>(true))
    if (LanguageTextRefresh::FindSource(t->text, language)) found.push_back(t->text);
  return found;
}

// The texts of `language` that read differently in the current one.
std::vector<std::string> LeftOver(const std::string& language) {
  std::vector<std::string> left;
  for (Text* t : GameObject::FindObjectsOfType<Text>(true)) {
    auto match = LanguageTextRefresh::FindSource(t->text, language);
    // A label is left over when its text is found in `language` but renders differently now. With
    // Japanese current, "Level 3" is traced to DETAIL_TITLE with the value 3 and renders as "レベル
    // 3", so it is reported. Words that are the same in both languages are not.
    if (match && LanguageTextRefresh::Render(*match) != t->text) left.push_back(match->id + ": " + t->text);
  }
  return left;
}

TEST_F(SettingsScreensTest, SwitchingToJapaneseAndBackRelabelsEveryScreen) {
  GameStateManager::Main();
  StartRamp(0, 0);  // the HUD and its labels too
  // The returned panels are not needed; the calls make sure both exist before the labels are
  // gathered.
  SettingsScreens::Settings();
  SettingsScreens::Controls();
  // The level index counts from zero, so 2 gives the title "Level 3".
  ui->UILevelDetail->Init(0, 2);
  Seconds(0.6f);
  const std::vector<std::string> english = LabelsIn("English");
  // Without a good number of recognised labels, the empty-list checks below would prove little.
  ASSERT_GT(english.size(), 150u);

  PopupSelectLanguageController* popup = SettingsScreens::Language();
  popup->Show();
  Seconds(0.6f);
  ASSERT_TRUE(Press("ButtonJapanese"));
  EXPECT_EQ(Localization::CurrentLanguage(), "Japanese");
  std::vector<std::string> left = LeftOver("English");
  EXPECT_TRUE(left.empty()) << "still in English: " << ::testing::PrintToString(left);
  EXPECT_EQ(UiBuilder::LabelOf(ui->MainMenuUI->GetComponent<UIMainMenuController>()->btnPlay)->text,
            Localization::TextIn("Japanese", "MENU_PLAY"));
  EXPECT_EQ(ui->UILevelDetail->title->text, "レベル 3") << "values keep their place";

  ASSERT_TRUE(Press("ButtonEnglish"));
  left = LeftOver("Japanese");
  EXPECT_TRUE(left.empty()) << "still in Japanese: " << ::testing::PrintToString(left);
  EXPECT_EQ(ui->UILevelDetail->title->text, "Level 3");
  std::vector<std::string> now = LabelsIn("English"), before = english;
  std::sort(now.begin(), now.end());
  std::sort(before.begin(), before.end());
  std::vector<std::string> lost;
  // Both lists must be sorted for set_difference, which also respects duplicates: a text seen
  // three times before and twice now is reported once. Extra labels in `now`, such as those of the
  // language popup fetched after the first list, do no harm.
  std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(lost));
  EXPECT_TRUE(lost.empty()) << "not back in English: " << ::testing::PrintToString(lost);
}

// This test uses no fixture, so it loads the string tables itself and resets them at the end.
TEST(LanguageTextRefresh, FindsTheTextALabelCameFromWithItsValues) {
  Localization::Load(std::filesystem::path(AIRTIME_TESTS_DIR) / ".." / "content" / "locale");
  struct Case {
    const char* shown;
    const char* id;  // "" when nothing may match
    std::vector<std::string> values;
  };
  // The matching rows show the text around the values being stripped: "Crashes 2 / 5" yields 2 and
  // 5. The rows after it must match nothing: bare numbers, a title without its number and a name
  // that is no table text.
  for (const Case& c : {Case{"Play", "", {}}, Case{"Level 12", "DETAIL_TITLE", {"12"}},
                        Case{"+1000 coins", "MENU_FREE_COINS", {"1000"}},
                        Case{"Crashes 2 / 5", "HUD_MISSION_CRASHES", {"2", "5"}},
                        Case{"12:30", "", {}}, Case{"x3", "", {}}, Case{"3/9", "", {}}, Case{"Level ", "", {}},
                        Case{"Red Devil", "", {}}}) {
    auto match = LanguageTextRefresh::FindSource(c.shown, "English");
    // "Play" has an empty id in its row but must match. Its id is left unchecked, and it is
    // handled before the branch that takes an empty id as "no match".
    if (std::string(c.shown) == "Play") {
      ASSERT_TRUE(match.has_value());
      EXPECT_TRUE(match->values.empty());
      continue;
    }
    if (!*c.id) {
      EXPECT_FALSE(match.has_value()) << c.shown << " -> " << (match ? match->id : "");
      continue;
    }
    ASSERT_TRUE(match.has_value()) << c.shown;
    EXPECT_EQ(match->id, c.id) << c.shown;
    EXPECT_EQ(match->values, c.values) << c.shown;
  }
  Localization::SetCurrentLanguage("French");
  EXPECT_EQ(LanguageTextRefresh::Render({"HUD_MISSION_CRASHES", {"2", "5"}}), "Collisions 2 / 5");
  // The title takes one value, as "Level 12" shows. Given two, Render returns the id itself
  // instead of a half-filled text.
  EXPECT_EQ(LanguageTextRefresh::Render({"DETAIL_TITLE", {"1", "2"}}), "DETAIL_TITLE") << "values that fit no text";
  Localization::Reset();
}

// ---- rating ------------------------------------------------------------------------------------

struct RateCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of characters
  // GoogleTest accepts there.
  const char* name;
  ReviewErrorCode requestError;
  bool launchSucceeds;
  // True when the outcome must be the store page, which is the fallback for a failed request as
  // well as a failed launch.
  bool storePage;
  const char* log;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one the fixture already has.
class RatePopupTest : public SettingsScreensTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RatePopupTest, RateStoresAtOnceAndEndsInTheReviewCardOrTheStorePage) {
  const RateCase& c = GetParam();
  StoreReview::Behaviour b;
  b.requestError = c.requestError;
  b.launchSucceeds = c.launchSucceeds;
  // The outcome is set before the popup opens, since the press on Rate starts the review.
  StoreReview::Configure(b);
  std::vector<std::string> urls, lines;
  Application::SetUrlOpener([&](const std::string& url) { urls.push_back(url); });
  int sink = Log::AddSink([&](const LogLine& line) { lines.push_back(line.text); });
  int continued = 0;
  SettingsStore::SetInt("isRate", 0);
  ui->ShowRatePopup([&] { ++continued; });
  Seconds(0.7f);
  ASSERT_TRUE(Press("ButtonRate"));
  EXPECT_EQ(SettingsStore::GetInt("isRate", 0), 1) << "before the review has an outcome";
  // Pressed again with no time passed, the button must refuse, or a double tap would start two
  // reviews.
  EXPECT_FALSE(Press("ButtonRate")) << "one review at a time";
  Seconds(1.5f);
  Log::RemoveSink(sink);
  EXPECT_TRUE(Hidden(ui->UIRate->anim));
  EXPECT_EQ(continued, 1) << "the chain goes on after the popup";
  if (c.storePage)
    EXPECT_EQ(urls, std::vector<std::string>{"https://play.google.com/store/apps/details?id=" + Application::identifier()});
  else
    EXPECT_TRUE(urls.empty());
  // A card needs both steps to succeed. In the NoStore row the launch would succeed, but the
  // request fails first, so the count stays 0.
  EXPECT_EQ(StoreReview::cardsShown(), c.launchSucceeds && c.requestError == ReviewErrorCode::NoError ? 1 : 0);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.log) != std::string::npos; }))
      << c.log;
}

// One row succeeds and the other two each break a single step, so either failure is shown to lead
// to the store page on its own.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RatePopupTest,
    ::testing::Values(RateCase{"Reviewed", ReviewErrorCode::NoError, true, false, "LaunchReviewFlow: True True NoError"},
                      RateCase{"NoStore", ReviewErrorCode::PlayStoreNotFound, true, true,
                               "Handle error when loading review prompt"},
                      RateCase{"LaunchFails", ReviewErrorCode::NoError, false, true, "LaunchReviewFlow: False True NoError"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
