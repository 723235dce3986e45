// How a ramp level's headless frame grows with the objects in it: SS0_LV0 with the bot driving,
// plus N props (a box body each, as a level's crash-able props are) standing on a slab beside
// the course. Each iteration is one fixed 1/60 s frame, so the time per iteration is a frame's
// wall time.
#include <string>

#include <benchmark/benchmark.h>

#include "Base/GameStateManager.h"
#include "LevelBenchSupport.h"
#include "gameplay/level/Autopilot.h"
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

// SS0_LV0 with the bot and `count` props; the props settle and the bot gets going before the
// frames are timed.
void OpenLevelWithProps(int count) {
  OpenRampLevel(0, 0);
  GameObject::Create("Bot")->AddComponent<Autopilot>();
  AddProps(count);
  for (int i = 0; i < 180; ++i) Engine::Tick(kFrame);
}

void BM_RampLevelFrameWithProps(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  Storage::OpenInMemory();
  OpenLevelWithProps(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Engine::Tick(kFrame);
    if (GameStateManager::CurrentState() == GameState::Complete) {
      state.PauseTiming();
      OpenLevelWithProps(static_cast<int>(state.range(0)));
      state.ResumeTiming();
    }
  }
  state.counters["props"] = static_cast<double>(state.range(0));
  Engine::Reset();
  Storage::Close();
}
BENCHMARK(BM_RampLevelFrameWithProps)->ArgName("props")->Arg(0)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
