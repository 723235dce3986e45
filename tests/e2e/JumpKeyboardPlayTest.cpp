// A person at the keyboard plays a jump level on the real executable, headless: from the menu
// through the mode selection's Car Jump card, the driver choice and the walk to the car, then
// the run-up with the throttle (and the nitro) held, the flight and the landing. The rating the
// keys reach and the coins the success screen pays land in the progress record. No bot drives.
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

std::string JumpByKeyboard(const std::string& runUp) {
  return "timeout 200\n" + kCloseFirstLanguageChoice + R"(
wait 1
)" + kFromTheMenuIntoTheFirstJumpLevel + R"(wait 2
press Return
)" + kWalkToTheCarAndGetIn + R"()" + runUp + R"(
wait-log Play --> WaitComplete
release W
release LeftShift
wait-log WaitComplete --> Complete
wait 2.5
press Escape
wait 3
quit
)";
}

struct KeysCase {
  const char* name;
  const char* runUp;
  const char* rating;
};

class JumpKeyboardPlay : public ::testing::TestWithParam<KeysCase> {};

TEST_P(JumpKeyboardPlay, TheKeysReachTheirBandAndTheRecordHoldsWhatTheScreenPaid) {
  TempDir dir;
  ScriptedRun run = PlayScript(dir, JumpByKeyboard(GetParam().runUp), "--headless --seconds 300");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
  const std::string& text = run.log;
  EXPECT_EQ(text.find("[JumpAutopilot]"), std::string::npos) << "no bot took part";
  std::smatch credited;
  ASSERT_TRUE(std::regex_search(text, credited, std::regex("jump reward credited: ([0-9]+) \\(([A-Za-z]+)\\)"))) << text;
  EXPECT_EQ(credited[2].str(), GetParam().rating);
  nlohmann::json progress = StoredProgress(dir.str());
  EXPECT_EQ(progress["coin"].get<long long>(), std::stoll(credited[1])) << "a fresh profile holds just the jump's pay";
  EXPECT_EQ(progress["jumpMode"]["highestLevel"], 1);
}

const KeysCase kKeys[] = {
    // Over the pads with the nitro held all the way.
    {"PadsAndNitro", "hold W\nhold LeftShift", "Excellent"},
    // The throttle alone, over the pads.
    {"ThrottleOnly", "hold W", "Great"},
    // Fast down the run-up, hard on the brakes before the kicker, and a crawl over its lip.
    {"BrakedToACrawl", "hold W\nwait-text 00:53:\nrelease W\nhold S\nwait 6\nrelease S\n"
                           "press W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\n"
                           "press W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\n"
                           "press W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\n"
                           "press W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\n"
                           "press W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0\npress W 0.5\nwait 1.0",
     "NotBad"},
};

INSTANTIATE_TEST_SUITE_P(Keys, JumpKeyboardPlay, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
