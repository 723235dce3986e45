// The real executable started twice on one data folder: a value the console published in the
// first run and stopped publishing before the second is the build's own again.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Process.h"
#include "support/TempDir.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// Moves the remote configuration's cache `hours` into the past, as if that much time had gone by.
void AgeRemoteCache(const TempDir& dir, const std::string& name, int hours) {
  nlohmann::json cache = nlohmann::json::parse(dir.Read(name));
  const std::int64_t age = hours * 3600'000LL;
  for (const char* snapshot : {"fetched", "activated"})
    if (cache.contains(snapshot)) cache[snapshot]["fetchTimeMs"] = cache[snapshot]["fetchTimeMs"].get<std::int64_t>() - age;
  for (auto& at : cache["networkFetchesMs"]) at = at.get<std::int64_t>() - age;
  WriteFile(dir.File(name), cache.dump());
}

// Runs the game headless with `services` as its services file; gives that run's log.
std::string RunWithServices(const TempDir& dir, const std::string& services, const std::string& name) {
  WriteFile(dir.File(name + ".json"), services);
  ProcessResult r = RunAirtime("--headless --frames 900 --quiet --data-dir " + dir.File("data") + " --services " +
                               dir.File(name + ".json") + " --log-file " + dir.File(name + ".log"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return dir.Read(name + ".log");
}

TEST(RemoteRollbackRun, AWithdrawnBuildNumberEndsTheReview) {
  TempDir dir;
  const std::string inReview = "GameConfig.bundleVersion: 0 - ";
  const std::string appOpenLoad = "AD SPLASH AppOpen is ";

  std::string first = RunWithServices(dir, R"({"remoteConfig":{"published":{"bundleVersion":"0"}}})", "first");
  ASSERT_NE(first.find(inReview), std::string::npos) << first;
  EXPECT_EQ(first.find(appOpenLoad), std::string::npos) << "a build in review loads no app-open ad\n" << first;

  AgeRemoteCache(dir, "data/remote_config.json", 13);  // past the 12-hour cache
  std::string second = RunWithServices(dir, R"({"remoteConfig":{"published":{}}})", "second");
  EXPECT_EQ(second.find(inReview), std::string::npos) << second;
  EXPECT_NE(second.find(appOpenLoad), std::string::npos) << second;
}

}  // namespace
