// One running game owns a data folder: a second start on it stops with a clear message, and a
// copy that died leaves the folder free.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/app/DataFolderLock.h"
#include "platform/app/Runner.h"
#include "support/Process.h"
#include "support/TempDir.h"

// POSIX leaves this declaration to the program. StartGame passes it to posix_spawn so that the
// child runs with the test's own environment.
extern char** environ;

namespace {

TEST(DataFolderLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  // Both holders live in this one process, so the lock has to refuse by holder and not merely by
  // process. That is also why the expected message carries the test's own id.
  DataFolderLock first, second;
  std::string error;
  ASSERT_TRUE(first.Acquire(dir.str(), error)) << error;
  EXPECT_FALSE(second.Acquire(dir.str(), error));
  EXPECT_NE(error.find("is in use by another copy of the game (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << error;
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.str(), error)) << error;
}

TEST(DataFolderLockTest, AFolderThatCannotHoldTheLockFileIsNamed) {
  DataFolderLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire("/nonexistent-airtime-folder", error));
  EXPECT_NE(error.find("cannot create the lock file /nonexistent-airtime-folder/airtime.lock"), std::string::npos)
      << error;
}

// The game started in the background on `dir`, running until it is killed.
pid_t StartGame(const std::string& dir) {
  std::string bin = std::string(AIRTIME_BIN_DIR) + "/airtime";
  std::string log = dir + "/first.log";
  // The array only borrows the text of `bin`, `dir` and `log`, so those strings must stay alive
  // and unchanged until posix_spawn has returned. The closing nullptr marks the end of the
  // arguments.
  const char* argv[] = {bin.c_str(), "--headless", "--quiet", "--seconds", "100000", "--data-dir",
                        dir.c_str(),  "--log-file", log.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, bin.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// True once the game holding `dir` has written its id into the lock file.
bool WaitForHolder(const std::string& dir, pid_t pid) {
  // 200 tries 25 ms apart give the game about five seconds to come up. The file is opened afresh
  // each time and the whole first line must equal the id, so a missing file or another process's
  // id just means another try.
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(dir + "/" + DataFolderLock::kFileName);
    std::string text;
    if (std::getline(in, text) && text == std::to_string(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(DataFolderLockTest, TheRealGameRefusesASecondCopyAndAKilledCopyFreesTheFolder) {
  TempDir dir;
  pid_t first = StartGame(dir.str());
  ASSERT_GT(first, 0);
  // A failed ASSERT returns from the test at once, and this destructor then keeps the endless game
  // from outliving it. On the normal path the child has already been killed and waited for below,
  // so kill reports an error and the wait is skipped.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } reaper{first};
  ASSERT_TRUE(WaitForHolder(dir.str(), first));

  ProcessResult second = RunAirtime("--headless --seconds 1 --data-dir " + dir.str());
  EXPECT_EQ(second.exitCode, kExitFolderInUse) << second.output;
  EXPECT_NE(second.output.find("airtime: the data folder " + dir.str() + " is in use by another copy of the game (process " +
                               std::to_string(first) + ")"),
            std::string::npos)
      << second.output;

  kill(first, SIGKILL);
  // SIGKILL is only sent by the line above. Waiting here makes sure the process is gone before the
  // third copy tries the folder, otherwise the two could overlap.
  waitpid(first, nullptr, 0);
  ProcessResult third = RunAirtime("--headless --seconds 1 --quiet --data-dir " + dir.str());
  EXPECT_EQ(third.exitCode, 0) << third.output;
}

}  // namespace
