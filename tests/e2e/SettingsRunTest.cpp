// The settings as a person uses them in the real executable: with the keyboard from the menu,
// the language and the graphics quality are changed and the panel closed; the next start opens
// in that language at that quality, without the first start's language choice. The window's
// size and the full-screen choice are kept between starts.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/GameRunSupport.h"
#include "platform/store/Storage.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {



struct Stored {
  int quality, firstTime;
  std::string language;
};

Stored ReadStore(const std::string& dataDir) {
  Storage::Open(dataDir + "/" + Storage::kFileName);
  Stored s{SettingsStore::GetInt("GraphicQualitySetting", -1), SettingsStore::GetInt("FIRST_TIME_LOCALIZATION", -1),
           SettingsStore::GetString("Language", "")};
  Storage::Close();
  return s;
}

void SetStored(const std::string& dataDir, const std::vector<std::pair<std::string, int>>& values) {
  Storage::Open(dataDir + "/" + Storage::kFileName);
  for (const auto& [key, value] : values) SettingsStore::SetInt(key, value);
  Storage::Close();
}

// Past the consent dialog (Return on Consent) and the app-open test ad (Esc on its Close).
const std::string kThroughStart = R"(
timeout 120
wait-text Consent
press Return
wait-text AppOpen
wait 0.5
press Escape
)";

// The first start's language choice is closed; the menu's focus starts on Play: up to Garage,
// up to No ads, left to Settings. In the settings the focus starts on the quality in use (Low):
// down to High, right to Ultra. Down twice reaches Language (past Full screen); in the language
// choice, down twice from English is Japanese. Esc closes the choice (the settings come back in
// Japanese), Esc again closes the settings.
const std::string kChangeLanguageAndQuality = R"(
wait-text Language
wait 0.5
press Escape
wait 1
press Up
press Up
press Left
press Return
wait-text Graphics quality
wait 0.5
press Down
press Right
press Return
wait 0.3
screenshot {dir}/settings-ultra.png
press Down
press Down
press Return
wait-text Français
wait 0.5
press Down
press Down
press Return
wait 0.5
screenshot {dir}/language-japanese.png
press Escape
wait-text グラフィック品質
wait 0.5
screenshot {dir}/settings-japanese.png
press Escape
wait 1
screenshot {dir}/menu-japanese.png
quit
)";

TEST(SettingsRun, KeysChangeTheLanguageAndTheQualityAndTheNextStartKeepsBoth) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  std::string script = dir.File("keys.txt"), log = dir.File("run.log");
  WriteFile(script, kThroughStart + Replaced(kChangeLanguageAndQuality, "{dir}", dir.str()));
  ProcessResult r = RunAirtime("--seconds 200 --quiet --data-dir " + dir.str() + " --input-script " + script +
                               " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("airtime: graphics quality Low"), std::string::npos) << "a first start is at Low";
  Stored s = ReadStore(dir.str());
  EXPECT_EQ(s.quality, 4);
  EXPECT_EQ(s.language, "Japanese");
  EXPECT_EQ(s.firstTime, 1);
  for (const char* shot : {"settings-ultra.png", "language-japanese.png", "settings-japanese.png", "menu-japanese.png"})
    EXPECT_GT(std::filesystem::file_size(dir.File(shot)), 1000u) << shot;

  // The next start (consent is kept, the app-open test ad comes again): Ultra from the first
  // frame, the menu in Japanese, no language choice.
  std::string again = dir.File("again.txt"), log2 = dir.File("run2.log");
  WriteFile(again, "timeout 120\nwait-text AppOpen\nwait 0.5\npress Escape\nwait-text プレイ\nwait 1\nscreenshot " +
                       dir.File("second-start.png") + "\nquit\n");
  r = RunAirtime("--seconds 200 --quiet --data-dir " + dir.str() + " --input-script " + again + " --log-file " + log2);
  ASSERT_EQ(r.exitCode, 0) << r.output << ReadFile(log2);
  std::string text = ReadFile(log2);
  EXPECT_NE(text.find("airtime: graphics quality Ultra"), std::string::npos) << text;

  // A flag still wins for its run.
  std::string log3 = dir.File("run3.log");
  r = RunAirtime("--seconds 1 --quiet --quality 2 --data-dir " + dir.str() + " --log-file " + log3);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(ReadFile(log3).find("airtime: graphics quality Medium"), std::string::npos);
  EXPECT_EQ(ReadStore(dir.str()).quality, 4) << "the flag is not stored";
}

TEST(SettingsRun, TheWindowSizeAndTheFullScreenChoiceAreKeptBetweenStarts) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  auto run = [&](const std::string& flags) {
    std::string log = dir.File("run.log");
    std::filesystem::remove(log);
    ProcessResult r = RunAirtime("--seconds 1 --quiet " + flags + " --data-dir " + dir.str() + " --log-file " + log);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return ReadFile(log);
  };
  run("--width 1024 --height 640");
  EXPECT_NE(run("").find(", 1024x640"), std::string::npos) << "the size of the last run";
  SetStored(dir.str(), {{"WindowFullscreen", 1}});
  std::string full = run("");
  EXPECT_EQ(full.find(", 1024x640"), std::string::npos) << "full screen fills the display:\n" << full;
  SetStored(dir.str(), {{"WindowFullscreen", 0}});
  EXPECT_NE(run("").find(", 1024x640"), std::string::npos) << "windowed again at the kept size";
  // A damaged kept size opens the default window.
  SetStored(dir.str(), {{"WindowWidth", 5}, {"WindowHeight", 99999}});
  EXPECT_NE(run("").find(", 1280x720"), std::string::npos);
}

// Headless, from the menu into the first level: Esc pauses with the pause panel up, its
// Settings button (up twice and right from Resume) opens the settings, and their Back (Esc)
// brings the pause panel back with the game still paused. The pause panel used to stay
// invisible in the running game (it woke up only when first shown, and waking forgot the show).
const std::string kSettingsFromPause = R"(
timeout 60
wait-log OnSceneLoaded: MainMenu
wait-text Language
wait 0.5
press Escape
wait 1.5
press Return
wait 1.5
press Return
wait 1.5
press Return
wait 1.5
press Return
wait-log OnSceneLoaded: SS0_LV0
wait 2
press Return
wait-log Ready --> Play
wait 1
press Escape
wait-text Paused
wait 0.5
press Up
press Up
press Right
press Return
wait-text Graphics quality
wait 0.5
press Escape
wait 1
wait-text Paused
quit
)";

TEST(SettingsRun, ThePausePanelShowsAndItsSettingsGoBackToIt) {
  TempDir dir;
  std::string script = dir.File("keys.txt"), log = dir.File("run.log");
  WriteFile(script, kSettingsFromPause);
  ProcessResult r = RunAirtime("--headless --seconds 200 --quiet --data-dir " + dir.str() + " --input-script " + script +
                               " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output << ReadFile(log);
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("StateChanged: Play --> Pause"), std::string::npos);
  EXPECT_EQ(text.find("StateChanged: Pause --> Play"), std::string::npos) << "Back from the settings does not resume";
}

}  // namespace
