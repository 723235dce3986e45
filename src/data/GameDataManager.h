#pragma once
// The content catalogue: cars, drivers, wheels, modes, ramp seasons with their levels, generic
// levels and car-jump levels, read-only while the game runs. The single entry point for
// look-ups by id; callers may also walk the tables directly.
//
// The tables come from the content folder when the instance is created (see CatalogLoader).
// Content with any error leaves every table empty: the game must not start on it, and
// `LoadErrors()` says why (each error is also logged).
//
// Look-ups search in table order and take the first match, so a duplicate id shadows the
// records after it. Look-ups that return a record give null for an unknown id. The derived
// look-ups (`GetItemAvatar`, `GetGameModeUnlockType`, ...), `GetWheel` and
// `GetJumpModeLevelData` expect an id taken from the tables; for any other they log an error
// and give an empty value.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Base/LazySingleton.h"
#include "data/CatalogLoader.h"

class GameDataManager : public LazySingleton<GameDataManager> {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;
  using ItemType = Base::Tallowin::ItemType;
  using UnlockType = Base::Tallowin::UnlockType;
  using LevelData = Base::Tallowin::LevelData;
  using ModeData = Base::Tallowin::ModeData;
  using RampData = Base::Tallowin::RampData;
  using LevelUnlockType = Base::Tallowin::LevelUnlockGameData::LevelUnlockType;
  using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;
  using SubMissionGameData = Base::Tallowin::SubMissionGameData;

  static constexpr const char* kSingletonName = "GameDataManager";

  GameDataManager();

  // ---- tables: never null; empty until content has been loaded --------------------------
  std::shared_ptr<const Base::Tallowin::CarGameData> carDatas;
  std::shared_ptr<const Base::Tallowin::CharacterGameData> charDatas;
  std::shared_ptr<const Base::Tallowin::LevelGameData> levelRampDatas;
  std::shared_ptr<const Base::Tallowin::RampGameData> rampDatas;
  std::shared_ptr<const Base::Tallowin::ModeGameData> modeDatas;
  std::shared_ptr<const Base::Tallowin::JumpGameData> jumpModeDatas;
  std::shared_ptr<const Base::Tallowin::WheelGameData> wheelDatas;
  // How each car and wheel drives (for the vehicle physics).
  std::shared_ptr<const Base::Tallowin::CarTuningGameData> carTuning;

  // ---- loading -----------------------------------------------------------------------
  // Reads and checks every table. On success the tables are replaced; with any error all of
  // them are emptied, each error is logged and the list is returned. Empty list: success.
  std::vector<std::string> Load();
  bool IsLoaded() const { return loaded_; }
  const std::vector<std::string>& LoadErrors() const { return loadErrors_; }
  // The same check without an instance (start-up, tools): the errors, each logged.
  static std::vector<std::string> CheckContent();
  // Puts every table of `catalog` in place (tests and tools that build content in memory).
  void SetCatalog(const Catalog& catalog);

  // ---- tables ------------------------------------------------------------------------
  const Base::Tallowin::CarGameData& GetCarData() const { return *carDatas; }
  const Base::Tallowin::CharacterGameData& GetCharData() const { return *charDatas; }
  const Base::Tallowin::WheelGameData& GetWheelData() const { return *wheelDatas; }
  const Base::Tallowin::RampGameData& GetRampData() const { return *rampDatas; }
  const Base::Tallowin::JumpGameData& GetJumpModeData() const { return *jumpModeDatas; }

  // ---- garage items ------------------------------------------------------------------
  // Null for `None` and for an unknown id.
  const BaseItemData* GetItemData(ItemType type, std::int32_t id) const;
  const std::string& GetItemAvatar(ItemType type, std::int32_t id) const;
  UnlockType GetItemUnlockType(ItemType type, std::int32_t id) const;
  std::int32_t GetItemUnlockPrice(ItemType type, std::int32_t id) const;
  // The wheel's object template (resource path).
  const std::string& GetWheel(std::int32_t wheelID) const;

  // ---- generic levels ----------------------------------------------------------------
  const LevelData* GetLevelData(std::int32_t levelID) const;
  int GetTotalLevel() const;

  // ---- modes -------------------------------------------------------------------------
  const ModeData* GetGameModeData(ModeData::ModeType modeType) const;
  ModeData::UnlockType GetGameModeUnlockType(ModeData::ModeType modeType) const;
  std::int32_t GetGameModeUnlockPrice(ModeData::ModeType modeType) const;

  // ---- ramp seasons and their levels ---------------------------------------------------
  const RampData* GetRampSeasonData(std::int32_t seasonID) const;
  RampData::UnlockType GetRampSeasonUnlockType(std::int32_t seasonID) const;
  std::int32_t GetRampSeasonUnlockPrice(std::int32_t seasonID) const;
  const std::string& GetRampSeasonAvatar(std::int32_t seasonID) const;
  const std::vector<LevelData>& GetRampSeasonLevels(std::int32_t seasonID) const;
  // 5 stars per level (3 main, 2 sub-missions), whatever the level's missions.
  int GetRampSeasonTotalStar(std::int32_t seasonID) const;
  const LevelData* GetRampLevelData(std::int32_t seasonID, std::int32_t levelID) const;
  LevelUnlockType GetRampLevelUnlockType(std::int32_t seasonID, std::int32_t levelID) const;
  std::int32_t GetRampLevelUnlockValue(std::int32_t seasonID, std::int32_t levelID) const;
  EMainMissionType GetRampLevelMainMission(std::int32_t seasonID, std::int32_t levelID) const;
  const std::vector<float>& GetRampLevelMainMissionValues(std::int32_t seasonID, std::int32_t levelID) const;
  const std::vector<SubMissionGameData>& GetRampLevelSubMission(std::int32_t seasonID, std::int32_t levelID) const;

  // ---- car jump ----------------------------------------------------------------------
  const LevelData* GetJumpModeLevelData(std::int32_t levelID) const;

  // ---- driving tuning (null for an unknown id) -----------------------------------------
  const Base::Tallowin::CarTuningData* GetCarTuning(std::int32_t carID) const;
  const Base::Tallowin::WheelTuningData* GetWheelTuning(std::int32_t wheelID) const;

 protected:
  void OnSingletonAwake() override;

 private:
  void Clear();
  const LevelData* RequireRampLevel(const char* operation, std::int32_t seasonID, std::int32_t levelID) const;
  const RampData* RequireSeason(const char* operation, std::int32_t seasonID) const;
  const BaseItemData* RequireItem(const char* operation, ItemType type, std::int32_t id) const;
  const ModeData* RequireMode(const char* operation, ModeData::ModeType modeType) const;

  bool loaded_ = false;
  std::vector<std::string> loadErrors_;
};
