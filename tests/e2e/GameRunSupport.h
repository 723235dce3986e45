#pragma once
// Helpers for tests that run the real executable: a person's run played from an input script,
// reading its files back, and the display check.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/Storage.h"
#include "support/DisplayTests.h"
#include "support/Process.h"
#include "support/TempDir.h"

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Every `what` in `text` replaced by `with` (a script's {placeholders}).
inline std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Each text must appear after the one before it.
inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const std::string& line : expected) {
    std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << text;
    at = found + line.size();
  }
}

// The progress record a run left in its data folder (null when there is none).
inline nlohmann::json StoredProgress(const std::string& dataDir) {
  Storage::Open(dataDir + "/" + Storage::kFileName);
  auto text = RecordStore::Load("user_data");
  Storage::Close();
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

// A person's run: `script` is written beside the data in `dir` and played on the real executable
// with `flags` (--headless, --seconds, --services, ...); the log is kept in the folder.
struct ScriptedRun {
  ProcessResult result;
  std::string log;
};
inline ScriptedRun PlayScript(const TempDir& dir, const std::string& script, const std::string& flags,
                              const std::string& name = "keys") {
  std::string scriptFile = dir.File(name + ".txt"), logFile = dir.File(name + ".log");
  WriteFile(scriptFile, script);
  ProcessResult r = RunAirtime(flags + " --quiet --data-dir " + dir.str() + " --input-script " + scriptFile +
                               " --log-file " + logFile);
  return {r, ReadFile(logFile)};
}

// The first start's language choice, closed with Esc (English is kept), once the menu is up.
inline const std::string kCloseFirstLanguageChoice = R"(
wait-log OnSceneLoaded: MainMenu
wait-text Language
wait 0.5
press Escape
)";

// From the main menu's Play (focused) to the mode choice's Car Jump card (two to the right),
// until the first jump level has loaded.
inline const std::string kFromTheMenuIntoTheFirstJumpLevel = R"(
press Return
wait 1.5
press Right
wait 0.3
press Right
wait 0.3
press Return
wait-log OnSceneLoaded: JUMP_LV0
)";

// A special city run once it plays: full throttle, a handbrake turn to the right (a drift), on
// to the run's end.
inline const std::string kDriveACityRunToItsEnd = R"(
hold W
wait 3
press D 0.8
hold Space
wait 0.6
release Space
wait 2
release W
wait-log Play --> Complete
)";

// From the driver choice's Play: the driver (first slot) walks forward, then across to the car of
// the first slot, and gets in with E.
inline const std::string kWalkToTheCarAndGetIn = R"(
wait-log Ready --> Play
wait 0.5
hold W
wait 1.6
release W
hold A
wait 2
release A
wait 0.3
press E 0.2
wait 1
)";
