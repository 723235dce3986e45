// Cost of the frame loop itself: an empty scene, and many routines waiting on the next frame.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

class Host : public Component {};

void BM_EmptySceneFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  for (auto _ : state) Engine::Tick(1.0f / 60.0f);
  Engine::Reset();
}
BENCHMARK(BM_EmptySceneFrame);

Routine WaitForever() {
  for (;;) co_await NextFrame();
}

void BM_Resume10kRoutines(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  for (int i = 0; i < 10000; ++i) host->StartCoroutine(WaitForever());
  for (auto _ : state) Engine::Tick(1.0f / 60.0f);
  Engine::Reset();
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
