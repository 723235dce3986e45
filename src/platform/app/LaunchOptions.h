#pragma once
// What the runner was asked to do. The platform's flags: game logic never reads them; the
// runner, the scene setup for a direct level start and the bot do.
#include <string>

struct LaunchOptions {
  bool headless = false;
  std::string dataDir;        // empty: the default data folder
  long long frames = -1;      // headless run length; -1 runs until the game quits
  double seconds = -1;
  bool autoplay = false;
  std::string startLevel;     // a level scene name, e.g. "SS0_LV0"
  int levels = -1;            // --autoplay from the menu: stop after this many levels (-1: never)
  double minutes = -1;        // --autoplay from the menu: every mode in turn for this many game minutes
  bool modes = false;         // --autoplay from the menu: one level of every mode, then stop
  std::string servicesFile;
  std::string logFile;
  std::string screenshot;     // a PNG written at the end of the run (desktop)
  int width = 0;              // window size; 0: the size kept from the last run, else 1280x720
  int height = 0;
  bool quiet = false;         // console shows warnings and errors only
  std::string inputScript;    // keys and pad buttons played as a person would (InputScript.h)
  bool unlockAll = false;     // developer: --start-level may open locked levels
  int fpsCap = -1;            // window: frames a second at most; -1 = targetFrameRate without vsync, 0 = none
  int quality = 0;            // window: graphics quality preset, 1 Low .. 4 Ultra; 0: the stored choice
  bool passTiming = false;    // window: time each render pass and log the means at the end

  static LaunchOptions& Current();
};

// Parses the command line. Returns -1 to go on, or the exit code to stop with (0 after --help,
// 2 after a bad flag, with usage written to stderr).
int ParseLaunchOptions(int argc, char** argv, LaunchOptions& options);
