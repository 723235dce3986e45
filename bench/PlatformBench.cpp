// The engine pieces a headless frame leans on: world poses read down deep hierarchies, frames
// of a scene full of components that never update, and loading the shipped music without a
// sound device (only the length is read). The whole-process figures (start to exit, peak
// memory, rendered frame rate, start-up) are measured by tools/perf/report.py.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace {

class Idle : public Component {};

// A chain of `depth` transforms; every iteration moves the root (or not) and reads the leaf.
void BM_WorldPoseOfDeepChild(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  const int depth = static_cast<int>(state.range(0));
  const bool moving = state.range(1) != 0;
  GameObject* root = GameObject::Create("root");
  Transform* leaf = &root->transform();
  for (int i = 0; i < depth; ++i) {
    GameObject* child = GameObject::Create("child", leaf);
    child->transform().SetLocalPosition({0, 0, 1});
    child->transform().SetLocalEulerAngles({0, 10, 0});
    leaf = &child->transform();
  }
  float x = 0;
  for (auto _ : state) {
    if (moving) root->transform().SetLocalPosition({x += 0.01f, 0, 0});
    glm::vec3 p = leaf->position();
    glm::quat r = leaf->rotation();
    glm::mat4 m = leaf->localToWorldMatrix();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(m);
  }
  Engine::Reset();
}
BENCHMARK(BM_WorldPoseOfDeepChild)->ArgNames({"depth", "moving"})->Args({8, 0})->Args({8, 1})->Args({2, 1});

// Frames of a scene with thousands of components that have nothing to do each frame.
void BM_FrameWithIdleComponents(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  for (int i = 0; i < state.range(0); ++i) GameObject::Create("prop")->AddComponent<Idle>();
  Engine::Tick(1.0f / 60.0f);
  for (auto _ : state) Engine::Tick(1.0f / 60.0f);
  Engine::Reset();
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Loading both shipped music tracks headless: only their headers are read.
void BM_LoadMusicWithoutDevice(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  for (auto _ : state) {
    AudioClip::ClearCache();
    auto menu = AudioClip::Load("MainMenuMusic");
    auto play = AudioClip::Load("GamePlayMusic");
    if (!menu || !play) {
      state.SkipWithError("the shipped music is missing");
      break;
    }
    benchmark::DoNotOptimize(menu->length() + play->length());
  }
  AudioClip::ClearCache();
}
BENCHMARK(BM_LoadMusicWithoutDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
