// The save file's cost: one save (graph, bytes, temp file, fsync, rename) plus one load of the
// record the game keeps. Goal: median under 1 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "Base/FileData.h"
#include "data/GameData.h"
#include "data/GameDataNrbf.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/serial/Nrbf.h"

namespace {

namespace fs = std::filesystem;

GameData Typical() {
  GameData data;
  data.userData->SetAbTesting("B");
  data.userData->SetAdInterstitial(31);
  data.userData->SetAdRewarded(12);
  data.userData->SetTotalSoftCurrency(12500);
  data.userData->advertising_id = "38400000-8cf0-11bd-b23e-10b96e40000d";
  data.gameConfig->forceVersion = "1.4.0";
  return data;
}

// Saves and loads in a fresh folder under `root`; the wall clock counts, flushes included.
void SaveThenLoadIn(benchmark::State& state, const fs::path& root) {
  Log::SetConsoleEnabled(false);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    state.SkipWithError("no such folder");
    return;
  }
  const fs::path dir = root / ("airtime-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string saved = Application::persistentDataPath();
  Application::SetPersistentDataPath(dir.string());
  const GameData data = Typical();
  for (auto _ : state) {
    FileData::Save("bench", data);
    std::shared_ptr<GameData> loaded = FileData::Load<GameData>("bench");
    if (!loaded) state.SkipWithError("the save file did not load");
    benchmark::DoNotOptimize(loaded);
  }
  Application::SetPersistentDataPath(saved);
  fs::remove_all(dir, ec);
}

// On the disk the game's data folder lives on: includes the device's flush of the new file.
void BM_SaveThenLoad(benchmark::State& state) { SaveThenLoadIn(state, fs::temp_directory_path()); }
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// In a memory-backed folder: the game's own share of the cost, without the device.
void BM_SaveThenLoadInMemoryFolder(benchmark::State& state) { SaveThenLoadIn(state, "/dev/shm"); }
BENCHMARK(BM_SaveThenLoadInMemoryFolder)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same without the disk: mapping and the codec only.
void BM_GraphRoundTrip(benchmark::State& state) {
  const GameData data = Typical();
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = nrbf::Write(*ToNrbf(data));
    GameData back;
    FromNrbf(*nrbf::Read(bytes), back);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_GraphRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
