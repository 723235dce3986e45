// Cost of the shipped models: reading a car's glTF file, and building a catalogue car dressed in
// its (already read) model or, as headless runs do, in its plain stand-in.
#include <benchmark/benchmark.h>

#include "data/GameDataManager.h"
#include "gameplay/vehicles/VehicleTemplates.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/GltfModel.h"
#include "platform/render/ModelLibrary.h"

namespace {

void BM_ReadCarModel(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  auto file = ModelLibrary::Locate("models/cars/car_" + std::to_string(state.range(0)) + ".glb");
  if (file.empty()) {
    state.SkipWithError("no generated models next to the benchmark");
    return;
  }
  for (auto _ : state) {
    std::string error;
    auto model = GltfModel::Load(file, error);
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(BM_ReadCarModel)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

// Arg 1: dressed in the model; 0: headless, the stand-in.
void BM_BuildCatalogCar(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  Application::SetHeadless(state.range(0) == 0);
  GameDataManager::Instance();
  ModelLibrary::Get("models/cars/car_1.glb");  // read before timing, as a level reads it once
  for (auto _ : state) {
    GameObject* car = BuildCatalogCar(1);
    state.PauseTiming();
    GameObject::Destroy(car);
    Engine::Tick(1.0f / 60);
    state.ResumeTiming();
  }
  Application::SetHeadless(false);
  Engine::Reset();
}
BENCHMARK(BM_BuildCatalogCar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
