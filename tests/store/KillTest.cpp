// The short kill test: the real game SIGKILLed ten times at random moments of play, of the
// saves at a level's end and of two copies starting on one folder; every file must still read
// and no completed level may be lost. tools/killtest.py --kills 200 is the full run.
#include <string>

#include <gtest/gtest.h>

#include "support/Process.h"

namespace {

TEST(KillTest, TenKillsLeaveEveryFileReadableAndEveryCompletedLevelKept) {
  const std::string script = std::string(AIRTIME_TESTS_DIR) + "/../tools/killtest.py";
  ProcessResult r = RunCommand("python3 '" + script + "' --kills 10 --seed 7 --bin-dir '" AIRTIME_BIN_DIR "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("every file readable, no completed level lost"), std::string::npos) << r.output;
}

}  // namespace
