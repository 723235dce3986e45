// The save file's cost: one save (graph, bytes, temp file, fsync, rename), one load of the
// record the game keeps, and both in turn. Goal: median under 1 ms.
// One progress save: the whole progress record of a player well into the game, as JSON, into
// the record store's database file. Goal: median under 2 ms. Run under both durability
// settings (argument 0: synchronous=FULL, the game's; 1: NORMAL) to show what surviving a
// power cut costs per save.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "Base/FileData.h"
#include "data/GameData.h"
#include "data/GameDataNrbf.h"
#include "data/Constant.h"
#include "data/Tallowin/UserData.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/serial/Nrbf.h"
#include "platform/store/Storage.h"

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

// Which part of the round trip is timed.
enum class SaveStep { Save, Load, Both };

// Saves and loads in a fresh folder under `root`; the wall clock counts, flushes included.
void SaveFileIn(benchmark::State& state, const fs::path& root, SaveStep step) {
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
  FileData::Save("bench", data);
  for (auto _ : state) {
    if (step != SaveStep::Load) FileData::Save("bench", data);
    if (step == SaveStep::Save) continue;
    std::shared_ptr<GameData> loaded = FileData::Load<GameData>("bench");
    if (!loaded) state.SkipWithError("the save file did not load");
    benchmark::DoNotOptimize(loaded);
  }
  Application::SetPersistentDataPath(saved);
  fs::remove_all(dir, ec);
}

// On the disk the game's data folder lives on: includes the device's flush of the new file.
void BM_SaveThenLoad(benchmark::State& state) { SaveFileIn(state, fs::temp_directory_path(), SaveStep::Both); }
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_SaveFileSave(benchmark::State& state) { SaveFileIn(state, fs::temp_directory_path(), SaveStep::Save); }
BENCHMARK(BM_SaveFileSave)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_SaveFileLoad(benchmark::State& state) { SaveFileIn(state, fs::temp_directory_path(), SaveStep::Load); }
BENCHMARK(BM_SaveFileLoad)->Unit(benchmark::kMicrosecond)->UseRealTime();

// In a memory-backed folder: the game's own share of the cost, without the device.
void BM_SaveThenLoadInMemoryFolder(benchmark::State& state) { SaveFileIn(state, "/dev/shm", SaveStep::Both); }
BENCHMARK(BM_SaveThenLoadInMemoryFolder)->Unit(benchmark::kMicrosecond)->UseRealTime();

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

// Every car, driver and mode of the shipped catalogue owned, wheels bought, two seasons of
// levels played with their results.
Base::Tallowin::UserData LateGameProgress() {
  using namespace Base::Tallowin;
  Base::Tallowin::UserData data;
  data.coin = 48250;
  data.currentCar = 5;
  data.currentCharacter = 3;
  data.currentRampSeason = 1;
  for (int id = 1; id < 9; ++id) {
    UserCarData car;
    car.id = id;
    car.isUnlocked = id % 3 != 0;
    car.currentUnlockAmount = car.isUnlocked ? 0 : 2;
    car.carColor = "#FF8800";
    car.wheelID = id % 4;
    for (int w = 1; w < 6; ++w) car.wheels.push_back(UserWheelData{{w, 0, true}});
    data.cars.push_back(car);
  }
  for (int id = 3; id < 6; ++id) data.characters.push_back(UserCharacterData{{id, 0, true}});
  for (int id = 2; id < 5; ++id) data.modes.push_back(UserModeData{{id, 0, true}});
  data.rampSeason.push_back(UserRampSeasonData{{1, 0, true}, 0, 0, 0, {}});
  for (UserRampSeasonData& season : data.rampSeason) {
    int levels = season.id == 0 ? 12 : 6;
    season.highestLevel = levels - 1;
    for (int level = 0; level < levels; ++level) {
      UserLevelData result;
      result.levelID = level;
      result.mainMission = {"Time", 1 + level % 3};
      result.subMissions = {{"AirTime", level % 2}, {"PerfectLevel", 1}};
      season.totalStar += result.mainMission.missionStar + result.subMissions[0].missionStar + 1;
      season.levels.push_back(result);
    }
  }
  data.jumpMode = {4, 3};
  return data;
}

// What the progress manager's SaveData does, against a database file under `root`.
void ProgressSaveIn(benchmark::State& state, const fs::path& root) {
  const Storage::Sync sync = state.range(0) == 0 ? Storage::Sync::Full : Storage::Sync::Normal;
  state.SetLabel(sync == Storage::Sync::Full ? "synchronous=FULL" : "synchronous=NORMAL");
  Log::SetConsoleEnabled(false);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    state.SkipWithError("no such folder");
    return;
  }
  const fs::path dir = root / ("airtime-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  Storage::Open((dir / Storage::kFileName).string(), sync);
  Base::Tallowin::UserData progress = LateGameProgress();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ++progress.coin;  // every save follows a change
    const std::string text = progress.ToJson();
    RecordStore::Save(Constant::USER_DATA_KEY, text);
    bytes = text.size();
  }
  state.counters["record_bytes"] = static_cast<double>(bytes);
  Storage::Close();
  fs::remove_all(dir, ec);
}

void BM_ProgressSave(benchmark::State& state) { ProgressSaveIn(state, fs::temp_directory_path()); }
BENCHMARK(BM_ProgressSave)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_ProgressSaveInMemoryFolder(benchmark::State& state) { ProgressSaveIn(state, "/dev/shm"); }
BENCHMARK(BM_ProgressSaveInMemoryFolder)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
