/*
 * Declares the command line with CLI11, parses it into an options object and tells the caller
 * whether to go on. Each option is bound to a field of that object, so parsing writes the values
 * directly and an option not given leaves its field as it was. Value ranges are checked during the
 * parse, whereas the links between options named in the help texts are not checked here.
 */
#include "platform/app/LaunchOptions.h"

#include <iostream>

#include <CLI/CLI.hpp>

LaunchOptions& LaunchOptions::Current() {
  // Built on the first call and shared by every later one. Parsing does not fill it by itself: it
  // writes to whichever object it is handed.
  static LaunchOptions options;
  return options;
}

// Returns -1 when the program should carry on; 0 or 2 is an exit code, for help shown or a command
// line that was refused.
int ParseLaunchOptions(int argc, char** argv, LaunchOptions& o) {
  CLI::App app{"Airtime - a car stunt game", "airtime"};
  app.add_flag("--headless", o.headless, "Run the same game without a window, at a fixed 1/60 s frame");
  app.add_option("--data-dir", o.dataDir, "Persistent data folder (default: the XDG data folder)");
  // Zero passes this check, unlike the one on --minutes, which demands a value above zero.
  app.add_option("--frames", o.frames, "Stop after N frames (window and headless)")->check(CLI::NonNegativeNumber);
  app.add_option("--seconds", o.seconds, "Stop after S seconds of game time (window and headless)")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--autoplay", o.autoplay,
               "A bot plays: from the splash through the menus and end screens, level after level, or with "
               "--start-level that level only (quits 1 s after the finish; exit 2 if it cannot be played). In a "
               "window it also answers the consent dialog and closes test ads");
  app.add_option("--start-level", o.startLevel,
                 "Open this level (e.g. SS0_LV0, JUMP_LV2, SpecialCityLevel) once the start-up has ended; a locked level is refused (exit 2)");
  app.add_option("--levels", o.levels, "With --autoplay from the menu: stop after N levels, exit code 0")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--modes", o.modes,
               "With --autoplay from the menu: play one level of every mode (ramp, car jump, ...), exit code 0");
  app.add_option("--minutes", o.minutes,
                 "With --autoplay from the menu: play every mode in turn, with a visit to the garage after each "
                 "round, for M minutes of game time, then exit 0")
      ->check(CLI::PositiveNumber);
  app.add_flag("--unlock-all", o.unlockAll, "Developer: let --start-level open a locked level (its season is then open in this profile)");
  app.add_option("--input-script", o.inputScript,
                 "Play keys and pad buttons from this file (window and headless; see InputScript.h); exit 3 if it fails");
  app.add_option("--services", o.servicesFile, "Settings file of the simulated outside services (JSON)");
  app.add_option("--log-file", o.logFile, "Write every log line to this file");
  app.add_option("--screenshot", o.screenshot, "Save a PNG of the last frame (window only)");
  // Both ends of a range are allowed, so 320 and 7680 are accepted and 319 is an error.
  app.add_option("--width", o.width, "Window width (window only; default: the size kept from the last run, else 1280)")->check(CLI::Range(320, 7680));
  app.add_option("--height", o.height, "Window height (window only; default: the size kept from the last run, else 720)")->check(CLI::Range(240, 4320));
  app.add_flag("--quiet", o.quiet, "Console shows warnings and errors only");
  app.add_option("--fps-cap", o.fpsCap,
                 "Window: at most N frames a second (0 = uncapped; default: the target frame rate when there is no vsync)")
      ->check(CLI::Range(0, 1000));
  app.add_option("--quality", o.quality, "Window: graphics quality, 1 Low to 4 Ultra (default: the choice made in the settings, else Low)")->check(CLI::Range(1, 4));
  app.add_flag("--pass-timing", o.passTiming, "Window: time each render pass and log the means at the end");
  try {
    // Help requests and bad input both leave the parse as exceptions, so the binding of all
    // options has to be finished before this call.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help request is caught first because its type derives from ParseError; in the other
    // order, asking for help would end as an error with code 2. Requested help goes to standard
    // output, a complaint to standard error.
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "airtime: " << e.what() << "\n\n" << app.help();
    return 2;
  }
  return -1;
}
