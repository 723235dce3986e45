// A person in the garage of the real executable, at the keyboard (--input-script; in a window as
// SDL key events): buys the coin car, unlocks the video car, paints the car (one colour dropped,
// one kept), fits other wheels, picks a driver, meets that driver in the next level, and after a
// restart finds everything kept. Along the way the garage says why what cannot be done is not:
// too few coins, a video closed early. The pad alone does the same (D-pad, A, B).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "platform/store/Storage.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {




// A player who has saved up 7000 coins: a first short run makes the progress record, then the
// coins are put in it.
void StartWithCoins(const std::string& dataDir, int coins) {
  ProcessResult r = RunAirtime("--headless --seconds 3 --quiet --data-dir " + dataDir);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  Storage::Open(dataDir + "/" + Storage::kFileName);
  auto text = RecordStore::Load("user_data");
  ASSERT_TRUE(text.has_value());
  nlohmann::json record = nlohmann::json::parse(*text);
  record["coin"] = coins;
  RecordStore::Save("user_data", record.dump());
  Storage::Close();
}

// Focus rules the script leans on: the menu opens on Play with Garage above it; the garage opens
// on the selected car's item; Return on an item chooses it and moves to its action button, and
// using the action brings the focus back to the item; the customise bar opens on Paint, the paint
// screen on its first colour; Esc is Back. {video} is what happens while a video plays;
// {video-closed} closes the first one early and asks for another.
const std::string kGarageByKeyboard = R"(
wait-log OnSceneLoaded: MainMenu
wait 2
press Up
press Return
wait-log [Garage] camera view Car
wait 1
screenshot {dir}/garage.png
# the coin car (Dune Buggy, 6000): choose, buy, select
press Right
press Right
press Return
wait-log [Garage] showroom car 2 Dune Buggy
press Return
wait-log [Garage] bought Dune Buggy for 6000 coins
press Return
press Return
wait-log [Garage] selected Dune Buggy
# the video car (Muscle V8, three videos), the first one closed early, once
# the network has a video ready (the first loads take a few seconds)
wait 8
press Right
press Return
wait-log [Garage] showroom car 3 Muscle V8
press Return
{video-closed}{video}wait-log [Garage] video counted for Muscle V8: 2 left
# the next video loads while the player looks
wait 3
press Return
press Return
{video}wait-log [Garage] video counted for Muscle V8: 1 left
wait 3
press Return
press Return
{video}wait-log [Garage] video counted for Muscle V8: 0 left
wait 0.5
screenshot {dir}/video-car.png
# back on the Dune Buggy: Up from its Selected button is Customise
press Left
press Return
wait-log [Garage] showroom car 2 Dune Buggy
press Up
press Return
wait 1.5
screenshot {dir}/customise.png
# paint: red tried and dropped, then blue kept for 500
press Return
wait-log [Garage] camera view FreeLockPaint
wait 1
press Return
wait 0.5
screenshot {dir}/paint-preview.png
press Escape
wait-log [Garage] paint back to
wait 1
press Return
wait 1
press Down
press Right
press Return
press Down
press Down
press Down
press Down
press Down
press Return
wait 0.5
press Return
wait-log [Garage] paint kept #3A86FF on car 2
wait 0.5
press Escape
wait 1
# wheels: Sport Alloy for 500, fitted and chosen
press Right
press Return
wait-log [Garage] camera view Wheel
wait 1
press Right
press Return
press Return
wait-log [Garage] bought Sport Alloy for Dune Buggy for 500 coins
press Return
press Return
wait-log [Garage] selected Sport Alloy
wait 0.5
screenshot {dir}/wheels.png
press Escape
wait 1
press Escape
wait 1
# drivers: Rosa costs 3000 (too much now), Kenji is picked
press Up
press Right
press Return
wait-log [Garage] camera view Character
wait 1
press Right
press Right
press Right
press Return
press Return
wait-log [Garage] Not enough coins: 3000 more needed.
press Left
press Return
press Return
wait-log [Garage] selected Kenji
wait 0.5
screenshot {dir}/driver.png
press Escape
wait-log [Garage] camera view Default
wait 1.5
screenshot {dir}/menu.png
# the next level opens its driver choice on Kenji
press Return
{after-play}wait 1.5
press Return
wait 1.5
press Return
wait 1.5
press Return
wait-log OnSceneLoaded: SS0_LV0
wait-text Kenji
wait 1
screenshot {dir}/level.png
quit
)";

std::string Script(const std::string& dir, const std::string& videoClosed, const std::string& video,
                   const std::string& afterPlay) {
  std::string s = Replaced(kGarageByKeyboard, "{dir}", dir);
  s = Replaced(s, "{video-closed}", videoClosed);
  s = Replaced(s, "{video}", video);
  return Replaced(s, "{after-play}", afterPlay);
}

// What the garage run left in the progress record, and what the next start shows.
void ExpectEverythingKept(const std::string& dataDir) {
  nlohmann::json p = StoredProgress(dataDir);
  ASSERT_TRUE(p.contains("cars")) << p.dump();
  EXPECT_EQ(p["coin"], 0) << "6000 + 500 paint + 500 wheels";
  EXPECT_EQ(p["currentCar"], 2);
  EXPECT_EQ(p["currentCharacter"], 2);
  auto car = [&](int id) {
    for (const auto& c : p["cars"])
      if (c["id"] == id) return c;
    return nlohmann::json();
  };
  ASSERT_FALSE(car(2).is_null()) << p.dump();
  EXPECT_EQ(car(2)["isUnlocked"], true);
  EXPECT_EQ(car(2)["carColor"], "#3A86FF");
  EXPECT_EQ(car(2)["wheelID"], 1);
  ASSERT_FALSE(car(3).is_null());
  EXPECT_EQ(car(3)["isUnlocked"], true);
  EXPECT_EQ(car(3)["currentUnlockAmount"], 0);

  // A restart: the showroom puts up the kept car with its paint and wheels, and the kept driver.
  TempDir scratch;
  std::string log = scratch.File("restart.log");
  ProcessResult r = RunAirtime("--headless --seconds 8 --quiet --data-dir " + dataDir + " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("[Garage] showroom car 2 Dune Buggy paint #3A86FF wheels 1"), std::string::npos) << text;
  EXPECT_NE(text.find("[Garage] showroom driver 2 Kenji"), std::string::npos) << text;
}

const std::vector<std::string> kGarageStory = {
    "[Garage] bought Dune Buggy for 6000 coins",
    "[Garage] selected Dune Buggy",
    "[Garage] The video was not watched to the end, so it does not count.",
    "[Garage] video counted for Muscle V8: 2 left",
    "[Garage] video counted for Muscle V8: 0 left",
    "[Garage] camera view FreeLockPaint",
    "[Garage] paint back to",
    "[Garage] paint kept #3A86FF on car 2",
    "[Garage] camera view Wheel",
    "[Garage] selected Sport Alloy",
    "[Garage] Not enough coins: 3000 more needed.",
    "[Garage] selected Kenji",
    "OnSceneLoaded: SS0_LV0"};

TEST(GarageByKeyboard, HeadlessBuyPaintWheelsDriverAndAllKeptAfterARestart) {
  TempDir dir;
  StartWithCoins(dir.str(), 7000);
  // Headless the network plays each video to its end. A video closed early is shown by a
  // separate short run whose network cuts every video short.
  {
    TempDir closing;
    StartWithCoins(closing.str(), 0);
    WriteFile(closing.File("services.json"), R"({"ads":{"showPolicy":"CloseEarly","closeEarlySeconds":1}})");
    ScriptedRun early = PlayScript(closing, R"(timeout 60
wait-log OnSceneLoaded: MainMenu
wait 2
press Up
press Return
wait-log [Garage] camera view Car
wait 5
press Right
press Right
press Right
press Return
press Return
wait-log [Garage] The video was not watched to the end, so it does not count.
wait 0.5
quit
)",
                                   "--headless --seconds 120");
    ASSERT_EQ(early.result.exitCode, 0) << early.result.output << early.log;
    nlohmann::json p = StoredProgress(closing.str());
    for (const auto& c : p["cars"]) EXPECT_NE(c["id"], 3) << "a video closed early counts for nothing";
  }
  // The main run: every video plays to its end, so the early close is not in it.
  ScriptedRun run = PlayScript(dir, "timeout 60\n" + Script(dir.str(), "", "", ""), "--headless --seconds 400");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  std::vector<std::string> story = kGarageStory;
  story.erase(story.begin() + 2);  // no early close in this run
  ExpectInOrder(run.log, story);
  EXPECT_EQ(run.log.find("[Autopilot]"), std::string::npos) << "no bot took part";
  ExpectEverythingKept(dir.str());
}

TEST(GarageByKeyboard, InAWindowWithTheTestAdsAndAllKeptAfterARestart) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  StartWithCoins(dir.str(), 7000);
  // In a window the test ad covers the game with a close button (Esc): closed at once it does
  // not pay; left to its end (its countdown) and then closed it does.
  const std::string closedEarly =
      "wait-text Reward in\nwait 0.3\npress Escape\nwait-log [Garage] The video was not watched\nwait 0.5\n"
      "wait 3\npress Return\npress Return\n";
  const std::string watched = "wait-text Reward earned\nwait 0.3\npress Escape\n";
  ScriptedRun run = PlayScript(
      dir,
      "timeout 90\nwait-text AppOpen\nwait 0.5\npress Escape\n" +
          Script(dir.str(), closedEarly, watched, "wait-text Interstitial\nwait 0.5\npress Escape\nwait 1\n"),
      "--seconds 500");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  ExpectInOrder(run.log, kGarageStory);
  ExpectEverythingKept(dir.str());
  for (const char* shot : {"garage.png", "video-car.png", "customise.png", "paint-preview.png", "wheels.png", "driver.png", "menu.png", "level.png"})
    EXPECT_GT(std::filesystem::file_size(dir.File(shot)), 1000u) << shot;
}

// The pad alone: the D-pad moves, A chooses and buys, B goes back.
TEST(GarageByPad, BuysACarAndGoesBackWithThePad) {
  TempDir dir;
  StartWithCoins(dir.str(), 6000);
  ScriptedRun run = PlayScript(dir, R"(timeout 60
wait-log OnSceneLoaded: MainMenu
wait 2
pad 11
pad 0
wait-log [Garage] camera view Car
wait 1
pad 14
pad 14
pad 0
wait-log [Garage] showroom car 2 Dune Buggy
pad 0
wait-log [Garage] bought Dune Buggy for 6000 coins
pad 0
pad 0
wait-log [Garage] selected Dune Buggy
pad 1
wait-log [Garage] camera view Default
wait 1
quit
)",
                               "--headless --seconds 120", "pad");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  nlohmann::json p = StoredProgress(dir.str());
  EXPECT_EQ(p["coin"], 0);
  EXPECT_EQ(p["currentCar"], 2);
}

}  // namespace
