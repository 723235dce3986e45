// scripts/play.sh without a display: the headless run must not touch the player's real profile
// (the consent answer, the progress), so it plays on a temporary folder that it removes.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(PlayScript, HeadlessFallbackPlaysOnATemporaryDataFolder) {
  TempDir home;
  const std::string xdg = home.File("xdg");
  const std::string tmp = home.File("tmp");
  fs::create_directories(tmp);
  const std::string build = fs::path(AIRTIME_BIN_DIR).parent_path().string();
  ProcessResult r = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY AIRTIME_PLAY_NO_BUILD=1 BUILD_DIR='" + build +
                               "' HOME='" + home.str() + "' XDG_DATA_HOME='" + xdg + "' TMPDIR='" + tmp +
                               "' bash '" + AIRTIME_TESTS_DIR + "/../scripts/play.sh'");
  ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
  EXPECT_NE(r.output.find("on the temporary data folder"), std::string::npos);
  EXPECT_NE(r.output.find("ended after"), std::string::npos);
  // Nothing was written where the player's profile lives, and the temporary folder is gone.
  EXPECT_FALSE(fs::exists(xdg)) << "the headless run wrote into the real data folder";
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
