#pragma once
// Shared pieces of the data tests: a fresh data folder with in-memory stores, captured profile
// reports, and a GameData with every stored field away from its default.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Base/DataManagerBase.h"
#include "Base/FileData.h"
#include "Base/UserDataBase.h"
#include "data/DataManager.h"
#include "data/GameDataJson.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/store/Storage.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace data_test {

using Report = std::pair<std::string, std::string>;

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new file each time: truncating one in place makes ext4 flush it to the disk on close.
inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::remove(path.c_str());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every stored member with a value that differs from its constructor default; texts include a
// null where the default is a text and a text where the default is null.
inline nlohmann::json EveryFieldChangedJson() {
  return nlohmann::json::parse(R"({
    "gameConfig": {
      "bundleVersion": 1207, "forceVersion": "3.1.4", "inAppUpdate": false, "FTUE_Play": false,
      "_FTUE_Character": null, "_FTUE_CharacterSelect": true, "_FTUE_Level": "SS2_LV5",
      "_FTUE_LevelVariant": "b", "_timePlayToShowAd": 31.5, "_timePlayToShowAdReduce": 7.25,
      "_timeToWaitOpenAd": 2.5, "_timePlayToShowOpenAd": 44.0, "_adShowFromLevel": -4,
      "_adInterOnStart": false, "_adInterOnComplete": false, "adShowInterFTUE": 6,
      "adUseBackup": true, "adUseBackupRewardInter": true, "adUseBackupBannerInter": true,
      "adUseOpenBackup": true, "adUseNative": true, "_adUseNativeClickReLoad": false,
      "_adUseNativeTimeReLoad": 61.0, "_adUseNativeBannerHeight": 180.5, "adUseInPlay": true,
      "forceInterToReward": true, "_rewardLevel": -1, "_rewardByAd": 0, "_rewardLevelScale": -0.5,
      "_reviceCountDown": -7, "_reviceCountMax": -1, "_reviceNoThankCountDown": 9, "_reviceFree": 4,
      "_reviceType": 3, "_addMoreHere": false
    },
    "userData": {
      "id": "u-42", "name": null, "countryCode": "DE",
      "_isNew": true, "_totalSoftCurrency": -20, "_totalSoftEarn": 2147483647, "_totalSoftSpend": 11,
      "_totalHardCurrency": 5, "_totalHardEarn": 6, "_totalHardSpend": 1, "_versionInstall": 88,
      "_versionCurrent": 90, "_session": 13, "_totalPlay": 9000000000, "_totalTimePlay": -5,
      "_adInterstitial": 31, "_adRewarded": 12, "_adBanner": 9223372036854775807,
      "_abTesting": "C", "user_id": "", "advertising_id": "ad-1", "appsflyer_id": "af-2",
      "ironSource_id": "is-3",
      "totalWin": 17, "totalComplete": 23, "_isFirstTime": false, "_levelPoint": 3.75,
      "_winPoint": 0.0, "_losePoint": 2.0, "_winStreak": 4, "_loseStreak": 1,
      "levelData": {"_process": 12.5, "_level": 11, "levelMax": 40, "processBase": 300,
                    "processStep": 25, "processScale": 1.5},
      "shield": 0.3333333, "nitro": -2
    }
  })");
}

inline GameData EveryFieldChanged() {
  GameData data;
  GameDataJson::FromJson(EveryFieldChangedJson(), data);
  return data;
}

// A clean engine, an empty data folder as the persistent data path, in-memory stores and the
// profile's reports captured instead of sent.
class DataTest : public EngineTest {
 protected:
  TempDir dir;
  std::vector<Report> reports;

  void SetUp() override {
    EngineTest::SetUp();
    DataManager::ResetStatics();
    Storage::OpenInMemory();
    savedPath_ = Application::persistentDataPath();
    Application::SetPersistentDataPath(dir.str());
    Base::UserDataBase::SetUserPropertySink(
        [this](const std::string& title, const std::string& value) { reports.emplace_back(title, value); });
    Base::UserDataBase::SeedRandom(20240601);
  }

  void TearDown() override {
    EngineTest::TearDown();
    DataManager::ResetStatics();
    Base::UserDataBase::SetUserPropertySink({});
    Application::SetPersistentDataPath(savedPath_);
    Storage::OpenInMemory();
  }

  // One run's data manager, loaded by its first update.
  DataManager* StartRun(std::int32_t bundleVersion = 9) {
    DataManager* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
    manager->bundleVersion = bundleVersion;
    Frames(1);
    return manager;
  }

  // The engine goes down as at the end of a process; the next StartRun is a new start.
  void EndRun() {
    Engine::Reset();
    DataManager::ResetStatics();
  }

  std::string SavePath() const { return FileData::Path(DataManagerBase::SAVEFILE); }

  bool Reported(const std::string& title, const std::string& value) const {
    for (const Report& r : reports)
      if (r.first == title && r.second == value) return true;
    return false;
  }

 private:
  std::string savedPath_;
};

}  // namespace data_test
