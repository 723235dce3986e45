// A long bot run from the splash: every mode in turn with a visit to the garage after each
// round, offers taken and declined by the seeded choice. The stored coins must be what the
// screens credited minus what the garage took, the analytics stream must carry the purchases,
// and the process's memory must stay flat from round to round.
#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

std::vector<long long> Captured(const std::string& text, const std::string& pattern) {
  std::vector<long long> values;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    values.push_back(std::stoll((*it)[1]));
  return values;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

long long Sum(const std::vector<long long>& values) {
  long long sum = 0;
  for (long long v : values) sum += v;
  return sum;
}

TEST(LongRun, EveryModeInTurnWithGarageVisitsAndTheBooksBalance) {
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime("--headless --autoplay --minutes 20 --quiet --data-dir " + dir.str() + " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("[MenuAutopilot] played every mode in turn for 20 minutes"), std::string::npos) << text;
  EXPECT_EQ(text.find("cannot go on"), std::string::npos) << text;

  std::vector<long long> rounds = Captured(text, "round ([0-9]+) of every mode played");
  ASSERT_GE(rounds.size(), 2u) << "a long run plays every mode more than once";
  for (const char* leg : {"the ramp leg has ended", "the car jump leg has ended"})
    EXPECT_GE(Count(text, leg), rounds.size()) << leg;
  EXPECT_GE(Captured(text, "pressed ButtonGarage \\(a visit after round ([0-9]+)\\)").size(), 2u);

  // Coins: everything the screens and pickups credited, less what the garage took.
  long long credited = Sum(Captured(text, "credited: ([0-9]+)"));
  std::vector<long long> purchases = Captured(text, "\\[Garage\\] bought [^\\n]* for ([0-9]+) coins");
  ASSERT_FALSE(purchases.empty()) << "the garage sold something in a long run";
  long long spent = Sum(purchases);
  nlohmann::json progress = StoredProgress(dir.str());
  EXPECT_EQ(progress["coin"].get<long long>(), credited - spent) << "credited " << credited << ", spent " << spent;

  // Analytics: every purchase is a spend event of its price.
  long long spendEvents = 0;
  int wins = 0;
  std::ifstream in(dir.File("analytics.jsonl"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    nlohmann::json e = nlohmann::json::parse(line);
    if (e["name"] == "spend_virtual_currency") spendEvents += e["params"]["value"].get<long long>();
    if (e["name"] == "level_win_all") ++wins;
  }
  EXPECT_EQ(spendEvents, spent);
  EXPECT_GE(wins, static_cast<int>(rounds.size())) << "a ramp level won every round";

  // Memory: the later half of the run needs no more than the first half plus a little. The
  // address sanitizer keeps freed memory resident on purpose (its leak checker covers leaks there).
  std::vector<long long> kb = Captured(text, "memory after [0-9]+ levels: ([0-9]+) KB");
  ASSERT_GE(kb.size(), 4u) << text;
  if (kAddressSanitizer) return;
  std::size_t half = kb.size() / 2;
  long long early = *std::max_element(kb.begin(), kb.begin() + static_cast<long>(half));
  long long late = *std::max_element(kb.begin() + static_cast<long>(half), kb.end());
  EXPECT_LE(late, early + 8 * 1024) << "resident memory grew from " << early << " KB to " << late << " KB";
}

}  // namespace
