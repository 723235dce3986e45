// The real game binary: a headless run through a level reads no model at all; a window run
// dresses the showroom's car and drivers in their models.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/DisplayTests.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Runs the built game as a separate process and judges it by its log. RunGame writes a service
// settings file into the test's temporary directory, plays from SS0_LV0 for a fixed number of
// frames, expects exit code 0 and returns the log's text, which the two tests search for model
// library lines.
std::string RunGame(const TempDir& dir, bool headless, int frames) {
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the game starts.
  std::ofstream(dir.File("services.json")) << R"({"ads": {"overlay": "off"}, "consent": {"form": "policy", "formPolicy": "Consent"}})";
  std::string log = dir.File("run.log");
  ProcessResult r = RunAirtime(std::string(headless ? "--headless " : "") + "--autoplay --start-level SS0_LV0 --frames " + std::to_string(frames) + " --quiet " +
                               "--services " + dir.File("services.json") + " --data-dir " + dir.File("data") + " --log-file " + log);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return dir.Read("run.log");
}

TEST(VehicleModelsRun, AHeadlessLevelReadsNoModel) {
  TempDir dir;
  std::string text = RunGame(dir, true, 1500);
  ASSERT_NE(text.find("Ready --> Play"), std::string::npos) << "the level ran";
  // A missing line means something only because the check above has shown that the log was written
  // and play began.
  EXPECT_EQ(text.find("[ModelLibrary]"), std::string::npos) << text;
}

TEST(VehicleModelsRun, AWindowRunDressesItsCarsAndDriversInTheirModels) {
  if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
  TempDir dir;
  std::string text = RunGame(dir, false, 400);
  EXPECT_NE(text.find("[ModelLibrary] read models/cars/car_0.glb"), std::string::npos) << text;
  EXPECT_NE(text.find("[ModelLibrary] read models/characters/char_0.glb"), std::string::npos) << text;
  EXPECT_NE(text.find("[ModelLibrary] read models/wheels/wheel_0.glb"), std::string::npos) << text;
  EXPECT_EQ(text.find("WARN [ModelLibrary]"), std::string::npos) << "every model loads";
}

}  // namespace
