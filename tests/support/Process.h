#pragma once
// Runs a command through the shell and collects its exit code and combined output.
#include <cstdio>
#include <string>

#include <sys/wait.h>

struct ProcessResult {
  int exitCode = -1;
  std::string output;
};

inline ProcessResult RunCommand(const std::string& command) {
  ProcessResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) r.output += buf;
  int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The game executable built next to the tests, as a command. The tests' own SDL video driver
// (dummy, for in-process checks) is not handed on, so a window run opens a real window.
inline std::string AirtimeCommand() { return "env -u SDL_VIDEODRIVER " + std::string(AIRTIME_BIN_DIR) + "/airtime"; }

inline ProcessResult RunAirtime(const std::string& args) { return RunCommand(AirtimeCommand() + " " + args); }
