// The special city played on the real executable, headless: a person's run with the keys
// (drive, then the run's end, the new-car popup and the coin offer declined with Esc, the next
// run starting), and the bot's run (--start-level SpecialCityLevel --autoplay). Runs are cut to
// 14 s through the remote run length.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {


std::string ShortRuns(TempDir& dir) {
  std::string services = dir.File("services.json");
  WriteFile(services, R"({"remoteConfig": {"published": {"timeSessionSPCity": 14}}})");
  return services;
}

TEST(CityExecutable, APersonDrivesARunDeclinesTheOfferAndTheNextRunStarts) {
  TempDir dir;
  std::string script = dir.File("keys.txt"), log = dir.File("run.log");
  WriteFile(script, R"(
timeout 120
wait-log Ready --> Play
wait 1
)" + kDriveACityRunToItsEnd + R"(wait 1.5
press Escape
wait-log coin offer
wait 1
press Escape
wait-log declined
wait-log --> Play
wait 1
quit
)");
  ProcessResult r = RunAirtime("--headless --seconds 200 --quiet --unlock-all --start-level SpecialCityLevel --data-dir " +
                               dir.str() + " --services " + ShortRuns(dir) + " --input-script " + script +
                               " --log-file " + log);
  std::string text = ReadFile(log);
  ASSERT_EQ(r.exitCode, 0) << r.output << text;
  EXPECT_NE(text.find("declined: the base 2000"), std::string::npos) << text;
  nlohmann::json progress = StoredProgress(dir.str());
  ASSERT_TRUE(progress.is_object());
  EXPECT_GE(progress.value("coin", 0), 2000) << progress.dump();
}

TEST(CityExecutable, TheBotDrivesARunToItsEnd) {
  TempDir dir;
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime("--headless --seconds 200 --quiet --autoplay --unlock-all --start-level SpecialCityLevel "
                               "--data-dir " + dir.str() + " --services " + ShortRuns(dir) + " --log-file " + log);
  std::string text = ReadFile(log);
  ASSERT_EQ(r.exitCode, 0) << r.output << text;
  EXPECT_NE(text.find("[CityBot] driving"), std::string::npos) << text;
  EXPECT_NE(text.find("--> Complete"), std::string::npos) << text;
}

}  // namespace
