// Every way the outside services can let the game down, on the first hour's road: a person starts
// the real executable (headless, keys and the mouse through --input-script), gets to the menu,
// plays the first level to the menu again and asks for the free-coins video. Each case of the
// services file's failure settings must end back in play with nothing lost: the start-up ends,
// every ad that fails, never loads or never answers gives the game back, and a video that did
// not play pays nothing.
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/TempDir.h"

namespace {

// The menu, the first level and the free-coins video. The driver is chosen once play time runs
// (an interstitial the network does show holds the game for its length first).
const std::string kFirstLevelAndAVideo = kCloseFirstLanguageChoice + R"(
wait 1.5
click Play
wait 1.5
press Return
wait 1.5
press Return
wait 1.5
press Return
wait-log OnSceneLoaded: SS0_LV0
wait-text Choose your driver
wait-play 2
press Return
)" + kWalkToTheCarAndGetIn + R"(hold W
wait-log Play --> WaitComplete
release W
wait-log WaitComplete --> Complete
wait-text Street Racer is yours
wait 1
click OK
wait-text Level complete!
wait 5
press Escape
wait-log OnSceneLoaded: MainMenu
wait 2
click +1000 coins
wait 10
# back in the menu, whatever the video did: Play still leads on
click Play
wait-text Choose a mode
wait 1
quit
)";

// Every ad unit the game asks for, from its ads settings.
std::set<std::string> GameAdUnits() {
  std::string text = ReadFile(std::string(AIRTIME_TESTS_DIR) + "/../content/ads/AdsSettingsAsset.json");
  std::set<std::string> units;
  std::regex unit("ca-app-pub-[0-9]+/[0-9]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), unit); it != std::sregex_iterator(); ++it)
    units.insert(it->str());
  return units;
}

std::string NoAnswerFromAnyUnit() {
  nlohmann::json units = nlohmann::json::object();
  for (const std::string& u : GameAdUnits()) units[u] = {{"noAnswer", true}};
  return nlohmann::json{{"ads", {{"units", units}}}}.dump();
}

struct FailureCase {
  const char* name;
  std::string services;  // the services file
  bool videoPays;        // the free-coins video plays to its end and pays (no ad without consent)
  const char* logged;    // a line the failure leaves in the log ("" for none)
};

class ServiceFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ServiceFailures, TheFirstLevelIsPlayedAndEveryWaitGivesTheGameBack) {
  const FailureCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.File("services.json"), c.services);
  ScriptedRun run = PlayScript(dir, "timeout 120\n" + kFirstLevelAndAVideo,
                               "--headless --seconds 900 --services " + dir.File("services.json"));
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  ExpectInOrder(run.log, {"StateChanged: None --> Main", "StateChanged: Ready --> Play",
                          "StateChanged: WaitComplete --> Complete", "OnSceneLoaded: MainMenu"});
  if (*c.logged) EXPECT_NE(run.log.find(c.logged), std::string::npos) << c.logged << "\n" << run.log;
  EXPECT_EQ(run.log.find("ERROR input script"), std::string::npos) << run.log;

  nlohmann::json p = StoredProgress(dir.str());
  ASSERT_TRUE(p.contains("coin")) << p.dump();
  long long credited = 0;
  std::regex line("credited: ([0-9]+)");
  for (auto it = std::sregex_iterator(run.log.begin(), run.log.end(), line); it != std::sregex_iterator(); ++it)
    credited += std::stoll((*it)[1]);
  EXPECT_EQ(p["coin"].get<long long>(), credited) << "the coins are what the screens credited";
  const std::string paid = "[MainMenu] free coins credited: 1000";
  std::size_t video = run.log.find(paid);
  EXPECT_EQ(video != std::string::npos, c.videoPays) << "the free-coins video paid";
  if (video != std::string::npos)
    EXPECT_EQ(run.log.find("free coins credited", video + paid.size()), std::string::npos) << "paid once";
  EXPECT_EQ(p["rampSeason"][0]["highestLevel"], 1) << "the finish is kept";
}

const FailureCase kCases[] = {
    {"Defaults", "{}", true, ""},
    {"AdsFailToLoad", R"({"ads": {"fillRate": 0, "testUnitsFill": false}})", false, ""},
    {"AdLoadsNeverAnswer", NoAnswerFromAnyUnit(), false, ""},
    {"AdsFailToShow", R"({"ads": {"showPolicy": "FailToShow"}})", false, ""},
    {"AdClosedEarly", R"({"ads": {"showPolicy": "CloseEarly"}})", false, ""},
    {"AdDismissalNeverArrives", R"({"ads": {"faults": {"dropClose": true}}})", true, ""},
    {"AdNeverAnswersAfterShow", R"({"ads": {"faults": {"dropAll": true}}})", false, ""},
    {"AdNetworkStartFails", R"({"ads": {"initSucceeds": false}})", false, ""},
    {"ConsentFormError", R"({"consent": {"formPolicy": "Error"}})", false, "UMP "},
    {"ConsentNeverAnswers", R"({"consent": {"formPolicy": "NoAnswer"}})", false, "consent has not answered"},
    {"ConsentUpdateError", R"({"consent": {"updateError": "The consent service could not be reached"}})", false, "UMP "},
    {"ConsentDeclined", R"({"consent": {"formPolicy": "Decline"}})", true, "UMP "},
    {"RemoteFetchFails", R"({"remoteConfig": {"fetchOutcome": "Error"}})", true, ""},
    {"RemoteFetchNeverAnswers", R"({"remoteConfig": {"fetchOutcome": "Pending"}})", true, ""},
    {"RemoteDefaultsNeverAnswer", R"({"remoteConfig": {"defaultsOutcome": "Pending"}})", true, ""},
    {"RemoteFetchThrows", R"({"remoteConfig": {"fetchOutcome": "Exception"}})", true, ""},
    {"PlatformUnavailable", R"({"platform": {"dependencyStatus": "UnavailableOther"}})", true, ""},
    {"Offline", R"({"network": {"reachability": "NotReachable"}})", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Settings, ServiceFailures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
