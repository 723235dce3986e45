#pragma once
// Window tests run only when asked for (AIRTIME_DISPLAY_TESTS=1) and a display is there, e.g.
// the private Xvfb that scripts/test.sh starts.
#include <cstdlib>
#include <string>

inline bool DisplayTestsWanted() {
  const char* wanted = std::getenv("AIRTIME_DISPLAY_TESTS");
  const char* display = std::getenv("DISPLAY");
  return wanted && std::string(wanted) == "1" && display && *display;
}
