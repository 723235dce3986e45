// The jump bot playing a whole jump level headless: mode scene "JumpGamePlay", the level scene,
// the run-up, the flight, the landing and on to Complete. "sim_s" is simulated seconds per
// wall-clock second; "distance_m" the flight the bot's style reached.
#include <string>

#include <benchmark/benchmark.h>

#include "Base/GameStateManager.h"
#include "data/CatalogLoader.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/jump/JumpAutopilot.h"
#include "gameplay/jump/JumpGameManager.h"
#include "gameplay/jump/JumpScenes.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Plays jump level `level` in `style` from the mode scene's load to Complete; the simulated
// seconds it took (and the distance flown), or a negative number after ten minutes of game time.
double PlayJumpLevelOnce(int level, JumpAutopilot::Style style, float& distance) {
  Engine::Reset();
  UserDataManager::ResetShutdown();
  GameDataManager::ResetShutdown();
  GameObject* state = GameObject::Create("GameStateManager");
  state->AddComponent<GameStateManager>();
  GameObject::DontDestroyOnLoad(state);
  Catalog catalog = CatalogLoader::Load().catalog;
  RegisterJumpScenes(RegisterLevelScenes(10, catalog), catalog);
  UserDataManager::Instance()->SetCurrentJumpModeLevel(level);
  SceneManager::LoadScene("JumpGamePlay", LoadSceneMode::Single);
  Engine::Tick(kFrame);
  SceneManager::LoadScene("JUMP_LV" + std::to_string(level), LoadSceneMode::Additive);
  Engine::Tick(kFrame);
  GameObject::Create("JumpBot")->AddComponent<JumpAutopilot>()->style = style;
  long frames = 2;
  while (GameStateManager::CurrentState() != GameState::Complete) {
    if (frames > 60 * 600) return -1;
    Engine::Tick(kFrame);
    ++frames;
  }
  JumpGameManager* jump = JumpGameManager::Instance();
  distance = jump ? jump->Distance() : 0;
  return frames * static_cast<double>(kFrame);
}

void BM_BotPlaysJumpLevel(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  Storage::OpenInMemory();
  int level = static_cast<int>(state.range(0));
  auto style = static_cast<JumpAutopilot::Style>(state.range(1));
  double simulated = 0;
  float distance = 0;
  for (auto _ : state) {
    double seconds = PlayJumpLevelOnce(level, style, distance);
    if (seconds < 0) {
      state.SkipWithError("the bot did not finish the jump level");
      break;
    }
    simulated += seconds;
  }
  state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["level_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
  state.counters["distance_m"] = distance;
  Engine::Reset();
  Storage::Close();
}
BENCHMARK(BM_BotPlaysJumpLevel)
    ->ArgNames({"level", "style"})
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({5, 1})
    ->Args({5, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
