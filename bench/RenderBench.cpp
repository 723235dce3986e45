// CPU side of the renderer's extras: a frame of full particle pools, and merging a level's worth
// of static blocks. (The rendered frame rate itself: tools/perf/report.py rendered passes.)
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/StaticBatch.h"

namespace {

// Times emission and update together: 8 kinds times 5 spawns is 40 new particles for each step of
// 1/60 s.
void BM_ParticleFrame(benchmark::State& state) {
  ParticleSystem::SetActive(true);
  ParticleSystem::Seed(3);
  std::vector<ParticleSystem::KindId> kinds;
  for (int k = 0; k < 8; ++k) {
    ParticleKind kind;
    kind.name = "bench " + std::to_string(k);
    // Tied to the lifetime and the spawn loop below: 5 a frame over 60 frames of a 1 s life makes
    // 300, so change the three together.
    kind.capacity = 300;
    kind.lifetime = 1;
    kind.gravity = {0, -2, 0};
    kind.drag = 0.5f;
    kinds.push_back(ParticleSystem::Register(kind));
  }
  for (auto _ : state) {
    // Each kind emits a sixtieth of its pool a frame: the pools stay full.
    for (auto id : kinds)
      for (int i = 0; i < 5; ++i) {
        ParticleSystem::Spawn s;
        s.velocity = ParticleSystem::RandomInSphere(3);
        ParticleSystem::Emit(id, s);
      }
    ParticleSystem::Update(1.0f / 60.0f);
  }
  // The switch is static and would otherwise stay on for benchmarks run later in the same process.
  ParticleSystem::SetActive(false);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_MergeStaticLevel(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  auto box = Mesh::Box(glm::vec3(4, 1, 8));
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* go = GameObject::Create("block");
    // Three blocks to a row: i = 7 lands in column 1, row 2, at x = 5, z = 18.
    go->transform().SetPosition({static_cast<float>(i % 3) * 5, 0, static_cast<float>(i / 3) * 9});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = box;
    // Four reds in turn, 0 to 0.6, over one shared mesh, so blocks differ in colour and place
    // only.
    r->color = glm::vec4(i % 4 * 0.2f, 0.5f, 0.5f, 1);
    r->isStatic = true;
  }
  // Outlives the loop so that the counter can read the last build's size.
  std::vector<StaticBatch> batches;
  for (auto _ : state) {
    StaticBatching::Build(MeshRenderer::all(), 64, batches);
    benchmark::DoNotOptimize(batches.data());
  }
  state.counters["batches"] = static_cast<double>(batches.size());
  Engine::Reset();
}
BENCHMARK(BM_MergeStaticLevel)->Arg(300)->Unit(benchmark::kMicrosecond);

// Uses 300 static renderers, as many as the merge benchmark, so the two costs compare directly;
// this one reports in the default nanoseconds.
void BM_StaticSignature(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  auto box = Mesh::Box();
  for (int i = 0; i < 300; ++i) {
    auto* r = GameObject::Create("block")->AddComponent<MeshRenderer>();
    r->mesh = box;
    r->isStatic = true;
  }
  for (auto _ : state) benchmark::DoNotOptimize(StaticBatching::Signature(MeshRenderer::all()));
  Engine::Reset();
}
BENCHMARK(BM_StaticSignature);

}  // namespace
