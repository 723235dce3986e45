// A new player's first hour on the real executable, from the splash with the simulated services
// at their defaults: the first start's language choice, the menu, the first level (a pause on
// the way), the reward car of the first finish, the garage (the reward car chosen, a car too dear
// for now), a jump with the video that multiplies its coins, and the car those coins buy. The
// keyboard does most of it, the mouse and a pad the rest (--input-script; in a window as SDL
// events). In a window the consent dialog, the app-open ad and the interstitials come up too and
// are answered as a person would, with screenshots of each step. What the screens paid is what
// the progress record keeps.
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/TempDir.h"

namespace {

// Focus rules the script leans on: each screen opens on its main action (the menu's Play, the
// ramp mode, the next level, the level detail's Play, the driver choice's Play, the pause
// panel's Resume, the jump screens' Next and x5); in the garage Return or pad A on an item
// chooses it and moves to its action button. {window-...} are the steps only a window has.
const std::string kFirstHour = R"({start}wait-log OnSceneLoaded: MainMenu
wait-text Language
wait 0.5
screenshot {dir}/language.png
press Escape
wait 1.5
screenshot {dir}/menu.png
# menu: Play with the mouse
click Play
{after-play}wait 1.5
press Return
wait 1.5
press Return
wait 1.5
# the level detail's Play with the pad's A
pad 0
wait-log OnSceneLoaded: SS0_LV0
wait 2
screenshot {dir}/driver-choice.png
pad 0
)" + kWalkToTheCarAndGetIn + R"(hold W
wait 2
screenshot {dir}/driving.png
# a pause on the way: Return straight away goes on playing
press Escape
wait-text Paused
wait 0.5
screenshot {dir}/pause.png
press Return
wait-log Pause --> Play
wait-log Play --> WaitComplete
release W
wait-log WaitComplete --> Complete
{level-end}wait-text Street Racer is yours
screenshot {dir}/reward-car.png
wait 1
click OK
wait-text Level complete!
wait 5
screenshot {dir}/level-complete.png
press Escape
wait-log OnSceneLoaded: MainMenu
wait 2
# garage: the reward car chosen with the pad
pad 11
pad 0
wait-log [Garage] camera view Car
wait 1
screenshot {dir}/garage.png
pad 14
pad 0
wait-log [Garage] showroom car 1 Street Racer
pad 0
wait-log [Garage] selected Street Racer
wait 1
screenshot {dir}/garage-reward-car.png
click Dune Buggy
wait-log [Garage] showroom car 2 Dune Buggy
wait 0.5
click 6000
wait-log [Garage] Not enough coins
wait 0.5
screenshot {dir}/garage-not-enough.png
wait 1
press Escape
wait-log [Garage] camera view Default
wait 1.5
# a jump
)" + kFromTheMenuIntoTheFirstJumpLevel + R"({start-interstitial}wait-play 2
screenshot {dir}/jump-driver.png
{window-back-to-menu}press Return
)" + kWalkToTheCarAndGetIn + R"(hold W
hold LeftShift
wait 5
screenshot {dir}/jump-run-up.png
wait-log Play --> WaitComplete
release W
release LeftShift
wait-log WaitComplete --> Complete
wait-text Rally Coupe is yours
wait 1
screenshot {dir}/reward-car-2.png
pad 1
wait-text Jump complete
wait 4
screenshot {dir}/jump-complete.png
press Return
wait-text Five times your coins
wait 1
screenshot {dir}/jump-bonus.png
press Return
{rewarded}wait-log [JumpEnd] bonus credited
wait 1
# the bonus's Next leads to the next jump; the driver choice's Back to the menu
press Return
wait-log OnSceneLoaded: JUMP_LV1
wait-text Choose your driver
wait-play 1
screenshot {dir}/jump-next.png
click Back
wait-log OnSceneLoaded: MainMenu
wait 2
# the coins of the jump buy the Dune Buggy
press Up
press Return
wait-log [Garage] camera view Car
wait 1
click Dune Buggy
wait-log [Garage] showroom car 2 Dune Buggy
press Return
wait-log [Garage] bought Dune Buggy for 6000 coins
press Return
press Return
wait-log [Garage] selected Dune Buggy
wait 1
screenshot {dir}/garage-bought.png
press Escape
wait-log [Garage] camera view Default
wait 1.5
screenshot {dir}/menu-end.png
quit
)";

struct WindowSteps {
  const char* name;
  const char* headless;
  const char* window;
};

// What a window adds: the consent dialog (Return on Consent) and the app-open ad before the
// menu, and the interstitials after the first Play, at the first level's end and at the jump's
// start when their pacing lets them come (the pacing clock runs on the window's real time),
// each closed with the mouse. Headless no cover shows, but the start
// interstitial still holds the game for its length, so the driver is chosen after play resumes.
const WindowSteps kWindowSteps[] = {
    {"{start}", "",
     "wait-text Consent\nscreenshot {dir}/consent.png\npress Return\nwait-text AppOpen\nwait 0.5\n"
     "screenshot {dir}/app-open.png\nclick Close\nwait 1\n"},
    {"{after-play}", "", "wait 1\nscreenshot {dir}/after-play.png\nclick-if 5 Close\nwait 1\n"},
    {"{start-interstitial}", "", "wait 1\nscreenshot {dir}/jump-start.png\nclick-if 5 Close\nwait 1\n"},
    {"{window-back-to-menu}", "",
     "click Back\nwait-log OnSceneLoaded: MainMenu\nwait 1.5\nscreenshot {dir}/menu-end.png\nquit\n"},
    {"{level-end}", "", "click-if 4 Close\nwait 1\n"},
    {"{rewarded}", "", "wait-text Reward earned\nwait 0.5\nscreenshot {dir}/reward-video.png\nclick Close\n"},
};

std::string FirstHourScript(const std::string& dir, bool window) {
  std::string s = "timeout 150\n" + kFirstHour;
  for (const WindowSteps& step : kWindowSteps) s = Replaced(s, step.name, window ? step.window : step.headless);
  return Replaced(s, "{dir}", dir);
}

// Every coin the screens and pick-ups credited, less what the garage took.
long long CreditedLessSpent(const std::string& log) {
  long long total = 0;
  std::regex credited("credited: ([0-9]+)"), bought("bought .* for ([0-9]+) coins");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), credited); it != std::sregex_iterator(); ++it)
    total += std::stoll((*it)[1]);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), bought); it != std::sregex_iterator(); ++it)
    total -= std::stoll((*it)[1]);
  return total;
}

// Up to the jump's driver choice, headless and in a window alike.
void ExpectTheFirstLevelAndTheGarage(const ScriptedRun& run, const std::string& dataDir) {
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  const std::string& log = run.log;
  ExpectInOrder(log, {"StateChanged: None --> Main", "OnSceneLoaded: SS0_LV0", "StateChanged: Ready --> Play",
                      "StateChanged: Play --> Pause", "StateChanged: Pause --> Play", "StateChanged: Play --> WaitComplete",
                      "StateChanged: WaitComplete --> Complete", "[LevelEnd] level reward credited:",
                      "[Garage] selected Street Racer", "[Garage] Not enough coins:", "OnSceneLoaded: JUMP_LV0"});
  for (const char* bot : {"[Autopilot]", "[MenuAutopilot]", "[JumpAutopilot]"})
    EXPECT_EQ(log.find(bot), std::string::npos) << bot << " took part";
  nlohmann::json p = StoredProgress(dataDir);
  ASSERT_TRUE(p.contains("cars")) << p.dump();
  EXPECT_EQ(p["coin"].get<long long>(), CreditedLessSpent(log)) << "coins = credited rewards - purchases";
  EXPECT_GT(p["coin"].get<long long>(), 0);
  EXPECT_EQ(p["rampSeason"][0]["highestLevel"], 1) << "the first level opened the second";
}

bool Owned(const nlohmann::json& progress, int car) {
  for (const auto& c : progress["cars"])
    if (c["id"] == car) return c.value("isUnlocked", false);
  return false;
}

TEST(FirstHour, HeadlessFromTheSplashThroughALevelTheGarageAndAJump) {
  TempDir dir;
  ScriptedRun run = PlayScript(dir, FirstHourScript(dir.str(), false), "--headless --seconds 900");
  ExpectTheFirstLevelAndTheGarage(run, dir.str());
  ExpectInOrder(run.log, {"OnSceneLoaded: JUMP_LV0", "[JumpEnd] jump reward credited:", "[JumpEnd] bonus credited:",
                          "OnSceneLoaded: JUMP_LV1", "[Garage] bought Dune Buggy for 6000 coins",
                          "[Garage] selected Dune Buggy"});
  nlohmann::json p = StoredProgress(dir.str());
  EXPECT_EQ(p["jumpMode"]["highestLevel"], 1) << "the first jump opened the second";
  EXPECT_EQ(p["currentCar"], 2) << "the Dune Buggy is driven now";
  EXPECT_TRUE(Owned(p, 1)) << "the reward car of the first finish";
  EXPECT_TRUE(Owned(p, 2)) << "the car bought";
  EXPECT_TRUE(Owned(p, 4)) << "the reward car of the second finish";
}

// The fifth finish opens the special city. The bot plays the first five levels (the stretch the
// tests here walk by hand up to the first jump); then a person takes the city's card with the
// mouse and drives a run; the coin offer left alone pays its base, and the next run starts.
TEST(FirstHour, AfterFiveFinishesACityRunIsTakenFromTheMenu) {
  TempDir dir;
  std::string services = dir.File("services.json");
  WriteFile(services, R"({"remoteConfig": {"published": {"timeSessionSPCity": 14}}})");
  ProcessResult bot = RunAirtime("--headless --quiet --autoplay --levels 5 --data-dir " + dir.str() +
                                 " --services " + services);
  ASSERT_EQ(bot.exitCode, 0) << bot.output;
  const long long before = StoredProgress(dir.str())["coin"].get<long long>();
  ScriptedRun run = PlayScript(dir, R"(timeout 150
wait-log OnSceneLoaded: MainMenu
wait 1.5
click Play
wait 1.5
click Special City
wait-log OnSceneLoaded: SpecialCityLevel
wait-play 1
)" + kDriveACityRunToItsEnd + R"(wait-log coin offer
wait-log Complete --> Play
wait 1
quit
)", "--headless --seconds 400 --services " + services, "city");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  ExpectInOrder(run.log, {"OnSceneLoaded: MainMenu", "StateChanged: Ready --> Play", "OnSceneLoaded: SpecialCityLevel",
                          "StateChanged: Play --> Complete", "[CityEndScreens] coin offer x",
                          "StateChanged: Complete --> Play", "[CityEnd] coin offer credited:"});
  EXPECT_EQ(run.log.find("[CityBot]"), std::string::npos) << "the person drove";
  nlohmann::json p = StoredProgress(dir.str());
  EXPECT_EQ(p["coin"].get<long long>(), before + CreditedLessSpent(run.log)) << "coins = credited rewards - purchases";
}

// In a window the covers come up and are closed as a person would; the run goes as far as the
// jump's driver choice (frame times vary in a window, and the flight with them) and back.
TEST(FirstHour, InAWindowThroughConsentTheAdsALevelAndTheGarageToAJump) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  ScriptedRun run = PlayScript(dir, FirstHourScript(dir.str(), true), "--seconds 600");
  ExpectTheFirstLevelAndTheGarage(run, dir.str());
  ExpectInOrder(run.log, {"UMP ", "AppOpen timeOut --> try show: Close", "OnSceneLoaded: JUMP_LV0",
                          "StateChanged: Ready --> Main"});
  nlohmann::json p = StoredProgress(dir.str());
  EXPECT_EQ(p["currentCar"], 1) << "the reward car chosen in the garage";
  EXPECT_TRUE(Owned(p, 1));
  for (const char* shot : {"consent.png", "app-open.png", "language.png", "menu.png", "after-play.png",
                           "driver-choice.png", "driving.png", "pause.png", "reward-car.png", "level-complete.png",
                           "garage.png", "garage-reward-car.png", "garage-not-enough.png", "jump-start.png",
                           "jump-driver.png", "menu-end.png"})
    EXPECT_GT(std::filesystem::file_size(dir.File(shot)), 1000u) << shot;
}

}  // namespace
