// The bot playing a whole ramp level headless: mode scene, level scene, driving to the finish
// and on to Complete. "sim_s" is simulated seconds per wall-clock second (goal: 1000 or more).
#include <string>

#include <benchmark/benchmark.h>

#include "Base/GameStateManager.h"
#include "LevelBenchSupport.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Plays one level from the mode scene's load to Complete; the simulated seconds it took, or a
// negative number when the bot did not finish within ten minutes of game time.
double PlayLevel(int season, int level) {
  OpenRampLevel(season, level);
  GameObject::Create("Bot")->AddComponent<Autopilot>();
  long frames = 2;
  while (GameStateManager::CurrentState() != GameState::Complete) {
    if (frames > 60 * 600) return -1;
    Engine::Tick(kFrame);
    ++frames;
  }
  return frames * static_cast<double>(kFrame);
}

void BM_BotPlaysLevel(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  Storage::OpenInMemory();
  int season = static_cast<int>(state.range(0));
  int level = static_cast<int>(state.range(1));
  double simulated = 0;
  for (auto _ : state) {
    double seconds = PlayLevel(season, level);
    if (seconds < 0) {
      state.SkipWithError("the bot did not finish the level");
      break;
    }
    simulated += seconds;
  }
  state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["level_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
  Engine::Reset();
  Storage::Close();
}
BENCHMARK(BM_BotPlaysLevel)
    ->ArgNames({"season", "level"})
    ->Args({0, 0})
    ->Args({0, 6})
    ->Args({0, 11})
    ->Args({1, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
