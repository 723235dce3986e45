// Airtime: the game in a window, or the same game headless for tests, bots and benchmarks.
#include "platform/app/LaunchOptions.h"
#include "platform/app/Runner.h"
#include "scenes/GameSetup.h"

int main(int argc, char** argv) {
  LaunchOptions options;
  if (int code = ParseLaunchOptions(argc, argv, options); code >= 0) return code;
  GameHooks hooks;
  hooks.registerGame = GameSetup::RegisterGame;
  return RunGame(options, hooks);
}
