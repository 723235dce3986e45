// The real executable, headless, as a player's machine or CI would start it.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/GameRunSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

TEST(HeadlessRun, StartsToMainMenuAndWritesLogFile) {
  TempDir dir;
  std::string log = dir.File("run.log");
  // The frame limit makes the game end by itself, so the log is complete when it is read back
  // below.
  ProcessResult r = RunAirtime("--headless --frames 600 --quiet --data-dir " + dir.str() + " --log-file " + log);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("INFO StateChanged: None --> Main"), std::string::npos) << text;
}

TEST(HeadlessRun, BadFlagsGiveUsageAndExitCode2) {
  ProcessResult r = RunAirtime("--headless --frames notanumber");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << "usage lists the flags";
  // An unknown flag must give the same code as a malformed value; 2 keeps usage errors apart from
  // the 1 of a damaged store.
  EXPECT_EQ(RunAirtime("--no-such-flag").exitCode, 2);
}

TEST(HeadlessRun, DamagedStoreStopsTheGameAndLeavesFileAlone) {
  TempDir dir;
  std::string db = dir.File("airtime.db");
  {
    // The inner scope closes the stream, so the text is on disk before the game opens the file.
    std::ofstream out(db);
    out << "definitely not sqlite";
  }
  ProcessResult r = RunAirtime("--headless --frames 10 --data-dir " + dir.str());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("airtime.db"), std::string::npos) << r.output;
  // Comparing the whole content catches a store that was recreated, truncated or appended to.
  EXPECT_EQ(ReadFile(db), "definitely not sqlite");
}

}  // namespace
