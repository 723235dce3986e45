// Cost of one physics step with driving cars on a box ground and a ramp, by number of cars.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/StuntCarBuilder.h"

namespace {

void BM_PhysicsStepWithCars(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  GameObject* ground = GameObject::Create("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
  GameObject* ramp = GameObject::Create("ramp");
  ramp->transform().SetPosition({0, 0, 60});
  ramp->AddComponent<MeshCollider>()->SetSharedMesh(Mesh::Wedge({200, 3, 14}));
  const int cars = static_cast<int>(state.range(0));
  for (int i = 0; i < cars; ++i) {
    GameObject* car = StuntCarBuilder::Build();
    car->transform().SetPosition({-90.0f + 6.0f * static_cast<float>(i % 30), 0.1f, -6.0f * static_cast<float>(i / 30)});
    auto* c = car->GetComponent<CarController>();
    c->externalInput = true;
    c->SetThrottleInput(0.7f);
    c->SetSteerInput(i % 2 ? 0.2f : -0.2f);
  }
  for (int i = 0; i < 50; ++i) Engine::Tick(0.02f);  // settle and get going
  for (auto _ : state) Engine::Tick(0.02f);       // one frame of exactly one fixed step
  state.SetItemsProcessed(state.iterations() * cars);
  Engine::Reset();
}
BENCHMARK(BM_PhysicsStepWithCars)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
