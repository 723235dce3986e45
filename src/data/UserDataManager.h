#pragma once
// The player's progress against the catalogue: coins, what is unlocked or partly paid for,
// paint and wheels per car, the selected car and driver, the best result of every ramp level
// with its stars, and the car-jump progress. The record is the game's real save: it is loaded
// once when the manager is created and written whole to the record store under "user_data"
// after every change (the few operations that do not save say so).
//
// On its first update the manager has the scene loader add the main menu, wherever it was
// created; a SceneHelper must exist by then.
//
// The stored record is read field by field: a field of the wrong type or out of range takes a
// new record's value, a selection the catalogue does not know is replaced and a car, driver,
// wheel, mode or season record it does not know is left out, each with a warning naming the
// field; the rest is kept. The stored text as it was (after any repair, or when it cannot be
// read at all) is kept under "user_data.corrupt." + unix time before the new record replaces
// it, so the player's data is never overwritten without a copy; airtime-save lists and
// restores these copies.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Base/LazySingleton.h"
#include "data/Tallowin/BaseItemData.h"
#include "data/Tallowin/ModeData.h"
#include "data/Tallowin/UserData.h"
#include "platform/core/Event.h"

class UserDataManager : public LazySingleton<UserDataManager> {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;
  using ItemType = Base::Tallowin::ItemType;
  using ModeType = Base::Tallowin::ModeData::ModeType;
  using UserItemBaseData = Base::Tallowin::UserItemBaseData;
  using UserWheelData = Base::Tallowin::UserWheelData;
  using UserRampSeasonData = Base::Tallowin::UserRampSeasonData;
  using UserLevelData = Base::Tallowin::UserLevelData;

  static constexpr const char* kSingletonName = "UserDataManager";
  static constexpr const char* kCorruptKeyPrefix = "user_data.corrupt.";
  // A key under kCorruptKeyPrefix that no record uses yet: the prefix, the unix time and, when
  // taken, a count. Reads the record store (throws StoreError when it cannot).
  static std::string NewCorruptKey();

  // The record. Screens read its fields directly; changes go through the operations below
  // (the level list's play button sets `currentLevel` itself and then calls SaveData).
  Base::Tallowin::UserData _userData;

  // (previous balance, new balance), after every coin change.
  Event<int, int> OnCoinChanged;

  // ---- lifecycle ---------------------------------------------------------------------
  // Asks the scene loader (SceneHelper) to add "MainMenu"; once per manager.
  void Start() override;
  // Loads the stored record, or starts a new one; then saves.
  void LoadData();
  void SaveData();

  // ---- coins -------------------------------------------------------------------------
  int GetUserCoin() const { return _userData.coin; }
  bool IsEnoughCoin(int value) const { return _userData.coin >= value; }
  // Negative to spend; there is no lower bound (callers compare first).
  void UpdateUserCoin(int value);

  // ---- the record's own level counters (generic level list) -------------------------------
  void SetHighestLevel(int i);
  int GetHighestLevel() const { return _userData.highestLevel; }
  void SetCurrentLevel(int i);
  int GetCurrentLevel() const { return _userData.currentLevel; }
  bool IsLevelUnlocked(int levelID) const { return _userData.highestLevel >= levelID; }

  // ---- cars and drivers ----------------------------------------------------------------
  // The first car (Car) or driver (Character) record with that id; null for other types.
  UserItemBaseData* GetUserItemData(ItemType type, std::int32_t id);
  bool IsItemUnlocked(const BaseItemData* item);
  bool IsItemSelected(const BaseItemData* item) const;
  int GetCurrentCar() const { return _userData.currentCar; }
  void SetCurrentCar(int id);
  int GetCurrentCharacter() const { return _userData.currentCharacter; }
  void SetCurrentCharacter(int id);
  // Pays `value` (negative) towards a car or driver; a first payment creates its record
  // owing the catalogue price.
  void UpdateUserItemCurrentUnlockAmount(const BaseItemData* item, int value);
  // Unlocks a car or driver outright.
  void SetUserItemUnlock(const BaseItemData* item);

  // ---- paint and wheels ----------------------------------------------------------------
  // "" for a car that is not unlocked.
  std::string GetCarColor(const BaseItemData* item);
  // Stores "#" + hexColor for an unlocked car; nothing for any other.
  void SetCarColor(const BaseItemData* item, const std::string& hexColor);
  // The wheel record of that car; null when the car or the wheel has none.
  UserWheelData* GetWheelByCar(const BaseItemData* car, std::int32_t wheelID);
  bool IsWheelUnlocked(const BaseItemData* car, std::int32_t wheelID);
  bool IsWheelSelected(const BaseItemData* car, std::int32_t wheelID);
  // Pays `value` towards a wheel of a car that has a record.
  void UpdateWheelCurrentUnlockAmount(const BaseItemData* car, std::int32_t wheelID, int value);
  int GetCarWheelID(std::int32_t carID);
  // Stores the wheel (-1 for a car unknown to the catalogue or not unlocked). Does not save.
  void SetCarWheel(std::int32_t carID, std::int32_t wheelID);

  // ---- modes -------------------------------------------------------------------------
  bool IsGameModeUnlocked(ModeType modeType);
  void UpdateGameModeCurrentUnlockAmount(ModeType modeType, int value);

  // ---- ramp seasons --------------------------------------------------------------------
  void SetCurrentRampSeason(int id) { _userData.currentRampSeason = id; }  // does not save
  int GetCurrentRampSeason() const { return _userData.currentRampSeason; }
  UserRampSeasonData* GetUserRampSeason(std::int32_t seasonID);
  // The last season record; null only for a record with no seasons at all.
  UserRampSeasonData* GetUserLastestRampSeason();
  bool IsRampSeasonUnlocked(std::int32_t seasonID);
  void UpdateUserRampSeasonUnlockAmount(std::int32_t seasonID, int value);
  int GetUserRampSeasonTotalStar(std::int32_t seasonID);
  int GetTotalAllRampSeasonStar();
  // Adds to a season's stars when it has a record; saves in any case.
  void UpdateUserRampSeasonTotalStar(std::int32_t seasonID, int amount);

  // ---- ramp levels ---------------------------------------------------------------------
  UserLevelData* GetUserRampLevelData(std::int32_t seasonID, std::int32_t levelID);
  bool IsLevelUnlocked(std::int32_t seasonID, std::int32_t levelID);
  // Merges a level result so that the season's stars only grow (see the .cpp).
  void UpdateUserRampLevelData(std::int32_t seasonID, std::int32_t levelID, const UserLevelData& data);
  // Creates the season's record (unlocked) when it has none.
  void SetHighestRampSeasonLevel(std::int32_t seasonID, std::int32_t levelID);
  // These three need the season's record; without one they log an error (and give 0).
  int GetHighestRampSeasonLevel(std::int32_t seasonID);
  void SetCurrentRampSeasonLevel(std::int32_t seasonID, std::int32_t levelID);
  int GetCurrentRampSeasonLevel(std::int32_t seasonID);

  // ---- car jump ----------------------------------------------------------------------
  void SetHighestJumpModeLevel(int id);
  int GetHighestJumpModeLevel() const { return _userData.jumpMode.highestLevel; }
  void SetCurrentJumpModeLevel(int id);
  int GetCurrenJumpModeLevel() const { return _userData.jumpMode.currentLevel; }
  bool IsLevelJumpUnlocked(int levelID) const { return _userData.jumpMode.highestLevel >= levelID; }

 protected:
  void OnSingletonAwake() override;  // LoadData

 private:
  Base::Tallowin::UserCarData* FindCar(std::int32_t id);
  UserRampSeasonData* RequireSeason(const char* operation, std::int32_t seasonID);
  // Fixes what only the catalogue can tell; adds one line per repair.
  static void RepairAgainstCatalogue(Base::Tallowin::UserData& data, std::vector<std::string>& repairs);
  // Keeps unreadable stored text under its own key; false when even that failed.
  bool KeepCorruptCopy(const std::string& text, const std::string& what = "the unreadable progress record");

  bool menuRequested_ = false;
  bool savesBlocked_ = false;  // the unreadable record could not be copied aside
};
