// How a ramp level's headless frame grows with the objects in it: SS0_LV0 with the bot driving,
// plus N props (a box body each, as a level's crash-able props are) standing on a slab beside
// the course. "us_per_frame" is the wall time of one fixed 1/60 s frame.
#include <string>

#include <benchmark/benchmark.h>

#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Storage.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void LoadFirstRampLevel() {
  Engine::Reset();
  UserDataManager::ResetShutdown();
  GameDataManager::ResetShutdown();
  GameObject* state = GameObject::Create("GameStateManager");
  state->AddComponent<GameStateManager>();
  GameObject::DontDestroyOnLoad(state);
  RegisterLevelScenes(10, CatalogLoader::Load().catalog);
  UserDataManager* progress = UserDataManager::Instance();
  if (!progress->GetUserRampSeason(0)) progress->SetHighestRampSeasonLevel(0, 0);
  progress->SetCurrentRampSeason(0);
  progress->SetCurrentRampSeasonLevel(0, 0);
  SceneManager::LoadScene("RampGamePlay", LoadSceneMode::Single);
  Engine::Tick(kFrame);
  SceneManager::LoadScene("SS0_LV0", LoadSceneMode::Additive);
  Engine::Tick(kFrame);
  GameObject::Create("Bot")->AddComponent<Autopilot>();
}

// `count` boxes in a grid on their own slab, 300 m beside the course.
void AddProps(int count) {
  GameObject* slab = GameObject::Create("PropSlab");
  slab->transform().SetPosition({300, -1, 0});
  slab->AddComponent<BoxCollider>()->SetSize({400, 2, 400});
  for (int i = 0; i < count; ++i) {
    GameObject* prop = GameObject::Create("Prop" + std::to_string(i));
    prop->transform().SetPosition({120 + static_cast<float>(i % 40) * 3, 0.5f, -60 + static_cast<float>(i / 40) * 3});
    prop->AddComponent<BoxCollider>();
    prop->AddComponent<Rigidbody>()->SetMass(20);
  }
}

void BM_RampLevelFrameWithProps(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  Storage::OpenInMemory();
  LoadFirstRampLevel();
  AddProps(static_cast<int>(state.range(0)));
  // The props settle and the bot gets going before the frames are timed.
  for (int i = 0; i < 180; ++i) Engine::Tick(kFrame);
  long frames = 0;
  for (auto _ : state) {
    Engine::Tick(kFrame);
    ++frames;
    if (GameStateManager::CurrentState() == GameState::Complete) {
      state.PauseTiming();
      LoadFirstRampLevel();
      AddProps(static_cast<int>(state.range(0)));
      for (int i = 0; i < 180; ++i) Engine::Tick(kFrame);
      state.ResumeTiming();
    }
  }
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
  state.counters["props"] = static_cast<double>(state.range(0));
  Engine::Reset();
  Storage::Close();
}
BENCHMARK(BM_RampLevelFrameWithProps)->ArgName("props")->Arg(0)->Arg(100)->Arg(400)->Arg(1600)->UseRealTime();

}  // namespace
