// The city bot playing one whole special-city run headless: the mode scene, the city, a run
// of the default length with drifts and jumps, to Complete. "sim_s" is simulated seconds per
// wall-clock second; "coins" what the run's banners and pickups paid.
#include <benchmark/benchmark.h>

#include "Base/GameStateManager.h"
#include "ads/AdsManager.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/city/CityBot.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/city/CityModeScene.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One run from the mode scene's load to Complete; the simulated seconds, or -1 when it did not
// end within five minutes of game time.
double PlayCityRun(int& coins) {
  Engine::Reset();
  UserDataManager::ResetShutdown();
  GameDataManager::ResetShutdown();
  GameObject* state = GameObject::Create("GameStateManager");
  state->AddComponent<GameStateManager>();
  GameObject::DontDestroyOnLoad(state);
  RegisterCityScenes();
  SPCityGameManager::isTimeToShowAds = [] { return false; };
  int before = UserDataManager::Instance()->GetUserCoin();
  SceneManager::LoadScene("SpecialCityGamePlay", LoadSceneMode::Single);
  Engine::Tick(kFrame);
  SceneManager::LoadScene("SpecialCityLevel", LoadSceneMode::Additive);
  Engine::Tick(kFrame);
  GameObject::Create("CityBot")->AddComponent<CityBot>();
  long frames = 2;
  while (GameStateManager::CurrentState() != GameState::Complete) {
    if (frames > 60 * 300) return -1;
    Engine::Tick(kFrame);
    ++frames;
  }
  coins = UserDataManager::Instance()->GetUserCoin() - before;
  return frames * static_cast<double>(kFrame);
}

void BM_BotPlaysCityRun(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  Storage::OpenInMemory();
  double simulated = 0, paid = 0;
  for (auto _ : state) {
    int coins = 0;
    double seconds = PlayCityRun(coins);
    if (seconds < 0) {
      state.SkipWithError("the city run did not end");
      break;
    }
    simulated += seconds;
    paid += coins;
  }
  state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["run_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
  state.counters["coins"] = benchmark::Counter(paid, benchmark::Counter::kAvgIterations);
  SPCityGameManager::isTimeToShowAds = [] { return AdsManager::IsTimeToShowAds(); };
  Engine::Reset();
  Storage::Close();
}
BENCHMARK(BM_BotPlaysCityRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
