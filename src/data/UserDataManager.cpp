/*
 * Holds the player's progress in memory and answers questions about it, changes it and stores it.
 * LoadData reads the stored text, lets UserData::FromJson repair its form, then checks its ids
 * against the catalogue, so the catalogue should be loaded first. Afterwards the methods work on
 * _userData, and SaveData writes the whole record as JSON. The flag savesBlocked_ links the two:
 * it is set when stored text could be lost by overwriting it, and turns SaveData into a no-op.
 * Record pointers handed out point into the vectors of _userData, so adding to a list or loading
 * again can invalidate them.
 */
#include "data/UserDataManager.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "flow/SceneHelper.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"

using namespace Base::Tallowin;

namespace {

constexpr const char* kTag = "[UserDataManager] ";

// Counters saturate instead of wrapping: a wrapped balance would be a plainly wrong result.
std::int32_t Add(std::int32_t a, std::int64_t b) {
  // The sum is formed in 64 bits before clamping: 2147483600 plus 100 gives 2147483647.
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  sum = std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(sum);
}

// Returns the first match, which is what makes the first of several records with one id the one in
// use. The pointer is valid only until the vector grows or is replaced.
template <typename T>
T* FindId(std::vector<T>& items, std::int32_t id) {
  for (T& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// The partial unlock shared by cars, drivers, wheels, modes and seasons: pay towards an
// existing record, or create one that owes the catalogue price less this payment.
template <typename T>
void PayTowards(std::vector<T>& list, std::int32_t id, std::int32_t price, int value) {
  T* record = FindId(list, id);
  if (record) {
    // Payments come in as negative values, because the amount is added: 500 owed and a value of
    // -200 leave 300.
    record->currentUnlockAmount = Add(record->currentUnlockAmount, value);
  } else {
    // The type's own defaults apply, so a car first recorded by a part payment already has its
    // stock wheel.
    T fresh;
    fresh.id = id;
    fresh.currentUnlockAmount = Add(price, value);
    list.push_back(std::move(fresh));
    // Taken after push_back, which may move the whole list to new storage.
    record = &list.back();
  }
  // Worked out again on each call, so the flag follows the amount in both directions. An overpaid
  // item stays unlocked with a negative amount.
  record->isUnlocked = record->currentUnlockAmount <= 0;
}

// Null when there is no catalogue or it lacks the item, so callers need just one test.
const BaseItemData* CatalogueItem(ItemType type, std::int32_t id) {
  GameDataManager* catalogue = GameDataManager::Instance();
  return catalogue ? catalogue->GetItemData(type, id) : nullptr;
}

}  // namespace

// ---- lifecycle ------------------------------------------------------------------------------

void UserDataManager::OnSingletonAwake() { LoadData(); }

void UserDataManager::Start() {
  // Only the manager that is the singleton asks for the menu, and only once. The flag is set
  // before loading, so a failed load is not tried again by another Start.
  if (!HasInstance() || Instance() != this || menuRequested_) return;
  menuRequested_ = true;
  // The scene loader adds the menu on top of the scene this manager came with; without a
  // loader nothing happens.
  SceneHelper::LoadScene(Constant::SCENE_HOME, [](bool loaded) {
    // The callback captures nothing, so it does not depend on this manager still existing when it
    // runs.
    if (!loaded) Log::Error(std::string(kTag) + "the scene \"" + Constant::SCENE_HOME + "\" could not be loaded");
  });
}

void UserDataManager::LoadData() {
  // Cleared first, so that a new load is not held back by the failure of an earlier one.
  savesBlocked_ = false;
  std::optional<std::string> text;
  try {
    text = RecordStore::Load(Constant::USER_DATA_KEY);
  } catch (const std::exception& e) {
    // Whatever is stored may still be fine: never write over it this run.
    Log::Error(std::string(kTag) + "cannot read the progress record (" + e.what() +
               "); playing on a new record that will not be saved");
    // The stored text was never obtained, so no copy of it can be kept. Blocking saves is what
    // protects it, and the early return skips the save at the end.
    savesBlocked_ = true;
    _userData = UserData();
    return;
  }
  // Nothing stored means a first start; the new record is written at the end of this method.
  if (!text) {
    _userData = UserData();
  } else {
    try {
      std::vector<std::string> repairs;
      _userData = UserData::FromJson(*text, &repairs);
      // Adds to the same list as FromJson and must run before the test below, so that unknown ids
      // also lead to a copy of the old text.
      RepairAgainstCatalogue(_userData, repairs);
      if (!repairs.empty()) {
        for (const std::string& repair : repairs) Log::Warning(std::string(kTag) + "progress record: " + repair);
        // The record as it was stays at hand for support (airtime-save quarantine).
        if (!KeepCorruptCopy(*text, "the progress record as stored before its repair")) savesBlocked_ = true;
      }
    } catch (const UserDataFormatError& e) {
      // The copy has to be made before the save at the end, which replaces the stored text. If it
      // fails, saves are blocked so that the only copy survives.
      bool kept = KeepCorruptCopy(*text);
      Log::Error(std::string(kTag) + "the stored progress record cannot be read (" + e.what() + "); " +
                 (kept ? "starting a new record" : "playing on a new record that will not be saved"));
      savesBlocked_ = !kept;
      _userData = UserData();
    }
  }
  // Stores the new or repaired record at once, so the same repairs are not reported at the next
  // start. Does nothing when saves were blocked above.
  SaveData();
}

namespace {

// Leaves out the records whose id the catalogue does not know, noting each.
template <typename T, typename Known>
void KeepKnown(std::vector<T>& items, const std::string& path, Known known, std::vector<std::string>& repairs) {
  std::vector<T> kept;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Kept records stay in their order, so the first of several with one id remains the first.
    if (known(items[i].id)) {
      kept.push_back(std::move(items[i]));
    } else {
      // The index counts in the list as FromJson returned it, where elements that were not objects
      // are already gone.
      repairs.push_back(path + "[" + std::to_string(i) + "].id: " + std::to_string(items[i].id) +
                        " is not in the catalogue; record left out");
    }
  }
  items = std::move(kept);
}

// Replaces a selection the catalogue does not know by a new record's.
void KnownOrFresh(std::int32_t& id, std::int32_t fresh, const char* path, bool known,
                  std::vector<std::string>& repairs) {
  // The caller passes the result of the check, so cars, wheels and seasons can share this. The
  // replacement itself is not looked up in the catalogue.
  if (known) return;
  repairs.push_back(std::string(path) + ": " + std::to_string(id) + " is not in the catalogue; using " +
                    std::to_string(fresh));
  id = fresh;
}

}  // namespace

void UserDataManager::RepairAgainstCatalogue(UserData& data, std::vector<std::string>& repairs) {
  GameDataManager* catalogue = GameDataManager::Instance();
  // Without a loaded catalogue no id could be confirmed, and going on would risk dropping good
  // records. The record is left as it is.
  if (!catalogue || !catalogue->IsLoaded()) {
    Log::Warning(std::string(kTag) + "no catalogue: the progress record's ids are not checked");
    return;
  }
  // Returns a test for one item type, which is called directly for a single selection or handed to
  // KeepKnown for a list.
  auto item = [catalogue](ItemType type) {
    return [catalogue, type](std::int32_t id) { return catalogue->GetItemData(type, id) != nullptr; };
  };
  auto season = [catalogue](std::int32_t id) { return catalogue->GetRampSeasonData(id) != nullptr; };
  auto mode = [catalogue](std::int32_t id) { return catalogue->GetGameModeData(static_cast<ModeType>(id)) != nullptr; };
  const UserData fresh;
  // The selections are checked against the catalogue only; whether the player has a record for
  // them, or has unlocked them, is not asked.
  KnownOrFresh(data.currentCar, fresh.currentCar, "currentCar", item(ItemType::Car)(data.currentCar), repairs);
  KnownOrFresh(data.currentCharacter, fresh.currentCharacter, "currentCharacter",
               item(ItemType::Character)(data.currentCharacter), repairs);
  KnownOrFresh(data.currentRampSeason, fresh.currentRampSeason, "currentRampSeason", season(data.currentRampSeason),
               repairs);
  KeepKnown(data.cars, "cars", item(ItemType::Car), repairs);
  // Runs after unknown cars are gone, so the index in these paths refers to the shortened list.
  for (std::size_t i = 0; i < data.cars.size(); ++i) {
    UserCarData& car = data.cars[i];
    const std::string path = "cars[" + std::to_string(i) + "]";
    KeepKnown(car.wheels, path + ".wheels", item(ItemType::Wheel), repairs);
    // -1 marks a wheel chosen for a locked car. It is no catalogue id and must not be repaired.
    if (car.wheelID != -1)
      KnownOrFresh(car.wheelID, UserCarData().wheelID, (path + ".wheelID").c_str(), item(ItemType::Wheel)(car.wheelID),
                   repairs);
  }
  KeepKnown(data.characters, "characters", item(ItemType::Character), repairs);
  KeepKnown(data.modes, "modes", mode, repairs);
  KeepKnown(data.rampSeason, "rampSeason", season, repairs);
}

std::string UserDataManager::NewCorruptKey() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string key = kCorruptKeyPrefix + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  std::string candidate = key;
  // Two copies made in the same second would share a key, so the later ones get ".1", ".2" and so
  // on, and no earlier copy is overwritten.
  for (int n = 1; RecordStore::Exists(candidate); ++n) candidate = key + "." + std::to_string(n);
  return candidate;
}

// False means that no copy exists; LoadData then blocks saves. The search for a free key is inside
// the try, so an exception there counts as a failure too.
bool UserDataManager::KeepCorruptCopy(const std::string& text, const std::string& what) {
  try {
    const std::string candidate = NewCorruptKey();
    RecordStore::Save(candidate, text);
    Log::Error(std::string(kTag) + "kept " + what + " as \"" + candidate + "\"");
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string(kTag) + "cannot keep a copy of " + what + ": " + e.what());
    return false;
  }
}

void UserDataManager::SaveData() {
  if (savesBlocked_) return;
  try {
    RecordStore::Save(Constant::USER_DATA_KEY, _userData.ToJson());
  } catch (const std::exception& e) {
    // A failed save is only logged. The change stays in memory, and since each save writes the
    // whole record, the next one that succeeds carries it as well.
    Log::Error(std::string(kTag) + "cannot save the progress record: " + e.what());
  }
}

// ---- coins and counters ---------------------------------------------------------------------

void UserDataManager::UpdateUserCoin(int value) {
  int old = _userData.coin;
  _userData.coin = Add(_userData.coin, value);
  // Gets the balances before and after, the latter already saturated, so their difference can be
  // smaller than `value`. It is called before the save and so does not depend on its success.
  OnCoinChanged(old, _userData.coin);
  SaveData();
}

// Stores the number as given: a lower one replaces a higher one, so the comparison is up to the
// caller.
void UserDataManager::SetHighestLevel(int i) {
  _userData.highestLevel = i;
  SaveData();
}

void UserDataManager::SetCurrentLevel(int i) {
  _userData.currentLevel = i;
  SaveData();
}

// ---- cars and drivers -----------------------------------------------------------------------

UserCarData* UserDataManager::FindCar(std::int32_t id) { return FindId(_userData.cars, id); }

// Null for an item without a record, which is the normal state of one never paid for. Wheels also
// give null, because their records live inside each car.
UserItemBaseData* UserDataManager::GetUserItemData(ItemType type, std::int32_t id) {
  switch (type) {
    case ItemType::Car: return FindCar(id);
    case ItemType::Character: return FindId(_userData.characters, id);
    default: return nullptr;
  }
}

bool UserDataManager::IsItemUnlocked(const BaseItemData* item) {
  if (!item) return false;
  UserItemBaseData* record = GetUserItemData(item->itemType, item->id);
  // No record counts as locked.
  return record && record->isUnlocked;
}

bool UserDataManager::IsItemSelected(const BaseItemData* item) const {
  if (!item) return false;
  if (item->itemType == ItemType::Car) return item->id == _userData.currentCar;
  if (item->itemType == ItemType::Character) return item->id == _userData.currentCharacter;
  return false;
}

void UserDataManager::SetCurrentCar(int id) {
  _userData.currentCar = id;
  SaveData();
}

void UserDataManager::SetCurrentCharacter(int id) {
  _userData.currentCharacter = id;
  SaveData();
}

void UserDataManager::UpdateUserItemCurrentUnlockAmount(const BaseItemData* item, int value) {
  if (!item) return;
  if (item->itemType == ItemType::Car) PayTowards(_userData.cars, item->id, item->unlockPrice, value);
  else if (item->itemType == ItemType::Character) PayTowards(_userData.characters, item->id, item->unlockPrice, value);
  else return;
  SaveData();
}

// Unlocks without payment, creating the record if needed. Item types other than car and driver are
// ignored and nothing is saved.
void UserDataManager::SetUserItemUnlock(const BaseItemData* item) {
  if (!item) return;
  UserItemBaseData* record = GetUserItemData(item->itemType, item->id);
  if (!record) {
    if (item->itemType == ItemType::Car) {
      _userData.cars.emplace_back();
      record = &_userData.cars.back();
    } else if (item->itemType == ItemType::Character) {
      _userData.characters.emplace_back();
      record = &_userData.characters.back();
    } else {
      return;
    }
    // A default record has id 0, so without this line it would pass for item 0.
    record->id = item->id;
  }
  // Cleared along with the flag, because PayTowards derives the flag from this amount: with a
  // remainder left, the next part payment could lock the item again.
  record->currentUnlockAmount = 0;
  record->isUnlocked = true;
  SaveData();
}

// ---- paint and wheels -----------------------------------------------------------------------

std::string UserDataManager::GetCarColor(const BaseItemData* item) {
  // A car that is locked or has no record gives the same "" as one never painted. Passing this
  // test also guarantees that FindCar below finds a record.
  if (!item || item->itemType != ItemType::Car || !IsItemUnlocked(item)) return "";
  UserCarData* car = FindCar(item->id);
  if (car->carColor.empty()) SaveData();  // a never-painted car is stored with "" too
  return car->carColor;
}

void UserDataManager::SetCarColor(const BaseItemData* item, const std::string& hexColor) {
  if (!item || item->itemType != ItemType::Car || !IsItemUnlocked(item)) return;
  // The caller passes the digits without the sign: "FF0000" is stored as "#FF0000".
  FindCar(item->id)->carColor = "#" + hexColor;
  SaveData();
}

// Null has two meanings: the car has no record, which is logged, or this wheel has no record on
// the car yet, which is not.
UserWheelData* UserDataManager::GetWheelByCar(const BaseItemData* car, std::int32_t wheelID) {
  UserCarData* record = car ? FindCar(car->id) : nullptr;
  if (!record) {
    Log::Error(std::string(kTag) + "GetWheelByCar: the car has no record");
    return nullptr;
  }
  return FindId(record->wheels, wheelID);
}

bool UserDataManager::IsWheelUnlocked(const BaseItemData* car, std::int32_t wheelID) {
  UserCarData* record = car ? FindCar(car->id) : nullptr;
  UserWheelData* wheel = record ? FindId(record->wheels, wheelID) : nullptr;
  return wheel && wheel->isUnlocked;
}

bool UserDataManager::IsWheelSelected(const BaseItemData* car, std::int32_t wheelID) {
  // The unlock test runs first because it rules out a null item and a car without a record, which
  // the second half could not handle.
  return IsItemUnlocked(car) && FindCar(car->id)->wheelID == wheelID;
}

void UserDataManager::UpdateWheelCurrentUnlockAmount(const BaseItemData* car, std::int32_t wheelID, int value) {
  UserCarData* record = car ? FindCar(car->id) : nullptr;
  if (!record) {
    Log::Error(std::string(kTag) + "UpdateWheelCurrentUnlockAmount: the car has no record");
    return;
  }
  std::int32_t price = 0;
  // The catalogue price matters only for the first payment. Once the wheel has a record,
  // PayTowards ignores the price and the 0 has no effect. A wheel priced 300 with a first value of
  // -100 is recorded with 200 owed.
  if (!FindId(record->wheels, wheelID)) {
    const BaseItemData* wheel = CatalogueItem(ItemType::Wheel, wheelID);
    if (!wheel) {
      Log::Error(std::string(kTag) + "UpdateWheelCurrentUnlockAmount: no wheel " + std::to_string(wheelID) +
                 " in the catalogue");
      return;
    }
    price = wheel->unlockPrice;
  }
  PayTowards(record->wheels, wheelID, price, value);
  SaveData();
}

int UserDataManager::GetCarWheelID(std::int32_t carID) {
  UserCarData* record = FindCar(carID);
  if (!record) {
    Log::Error(std::string(kTag) + "GetCarWheelID: car " + std::to_string(carID) + " has no record");
    // 0 is also the stock wheel's id, so only the log tells a missing car from one on its stock
    // wheel. For an existing record the result can be -1.
    return 0;
  }
  return record->wheelID;
}

void UserDataManager::SetCarWheel(std::int32_t carID, std::int32_t wheelID) {
  UserCarData* record = FindCar(carID);
  if (!record) {
    Log::Error(std::string(kTag) + "SetCarWheel: car " + std::to_string(carID) + " has no record");
    return;
  }
  const BaseItemData* car = CatalogueItem(ItemType::Car, carID);
  // The unlock check needs the catalogue item, so a car the catalogue does not know is treated as
  // locked and gets -1. Whether the wheel itself is unlocked is not checked.
  record->wheelID = (car && IsItemUnlocked(car)) ? wheelID : -1;
}

// ---- modes ----------------------------------------------------------------------------------

bool UserDataManager::IsGameModeUnlocked(ModeType modeType) {
  UserModeData* mode = FindId(_userData.modes, static_cast<std::int32_t>(modeType));
  return mode && mode->isUnlocked;
}

void UserDataManager::UpdateGameModeCurrentUnlockAmount(ModeType modeType, int value) {
  auto id = static_cast<std::int32_t>(modeType);
  std::int32_t price = 0;
  // As with wheels, the catalogue is needed only for a mode without a record; later payments work
  // without it.
  if (!FindId(_userData.modes, id)) {
    GameDataManager* catalogue = GameDataManager::Instance();
    const ModeData* mode = catalogue ? catalogue->GetGameModeData(modeType) : nullptr;
    if (!mode) {
      Log::Error(std::string(kTag) + "UpdateGameModeCurrentUnlockAmount: no mode " + ToString(modeType) +
                 " in the catalogue");
      return;
    }
    price = mode->unlockPrice;
  }
  PayTowards(_userData.modes, id, price, value);
  SaveData();
}

// ---- ramp seasons ---------------------------------------------------------------------------

UserRampSeasonData* UserDataManager::GetUserRampSeason(std::int32_t seasonID) {
  return FindId(_userData.rampSeason, seasonID);
}

UserRampSeasonData* UserDataManager::GetUserLastestRampSeason() {
  // The season added last, which need not be the one with the highest id.
  return _userData.rampSeason.empty() ? nullptr : &_userData.rampSeason.back();
}

bool UserDataManager::IsRampSeasonUnlocked(std::int32_t seasonID) {
  UserRampSeasonData* season = GetUserRampSeason(seasonID);
  return season && season->isUnlocked;
}

void UserDataManager::UpdateUserRampSeasonUnlockAmount(std::int32_t seasonID, int value) {
  std::int32_t price = 0;
  if (!GetUserRampSeason(seasonID)) {
    GameDataManager* catalogue = GameDataManager::Instance();
    const RampData* season = catalogue ? catalogue->GetRampSeasonData(seasonID) : nullptr;
    if (!season) {
      Log::Error(std::string(kTag) + "UpdateUserRampSeasonUnlockAmount: no ramp season " + std::to_string(seasonID) +
                 " in the catalogue");
      return;
    }
    price = season->unlockPrice;
  }
  PayTowards(_userData.rampSeason, seasonID, price, value);
  SaveData();
}

int UserDataManager::GetUserRampSeasonTotalStar(std::int32_t seasonID) {
  UserRampSeasonData* season = GetUserRampSeason(seasonID);
  return season ? season->totalStar : 0;
}

int UserDataManager::GetTotalAllRampSeasonStar() {
  // Summed in 64 bits and saturated once at the end.
  std::int64_t total = 0;
  for (const UserRampSeasonData& entry : _userData.rampSeason) total += GetUserRampSeason(entry.id)->totalStar;
  return Add(0, total);
}

void UserDataManager::UpdateUserRampSeasonTotalStar(std::int32_t seasonID, int amount) {
  // A season without a record is passed over; no record is created for it.
  if (UserRampSeasonData* season = GetUserRampSeason(seasonID)) season->totalStar = Add(season->totalStar, amount);
  SaveData();
}

// Looks up and logs, but creates nothing, so callers still have to handle null. `operation` names
// the calling method in the log.
UserRampSeasonData* UserDataManager::RequireSeason(const char* operation, std::int32_t seasonID) {
  UserRampSeasonData* season = GetUserRampSeason(seasonID);
  if (!season)
    Log::Error(std::string(kTag) + operation + ": ramp season " + std::to_string(seasonID) + " has no record");
  return season;
}

// ---- ramp levels ----------------------------------------------------------------------------

UserLevelData* UserDataManager::GetUserRampLevelData(std::int32_t seasonID, std::int32_t levelID) {
  UserRampSeasonData* season = GetUserRampSeason(seasonID);
  if (!season) return nullptr;
  for (UserLevelData& level : season->levels)
    if (level.levelID == levelID) return &level;
  return nullptr;
}

bool UserDataManager::IsLevelUnlocked(std::int32_t seasonID, std::int32_t levelID) {
  UserRampSeasonData* season = GetUserRampSeason(seasonID);
  // Reaching a level opens it and those with lower ids: with a highest level of 4, level 4 is open
  // and level 5 is not.
  return season && season->isUnlocked && season->highestLevel >= levelID;
}

// The season's stars only grow: a replay adds what it gained on the main mission and on each
// sub-mission, and the stored result takes the new main mission only when it gained, and the
// new sub-mission list whenever any sub-mission gained.
void UserDataManager::UpdateUserRampLevelData(std::int32_t seasonID, std::int32_t levelID, const UserLevelData& data) {
  if (!RequireSeason("UpdateUserRampLevelData", seasonID)) return;
  // The pointer stays valid through the star updates below, since they change a total and do not
  // touch the level list.
  if (UserLevelData* stored = GetUserRampLevelData(seasonID, levelID)) {
    // For a stored 1 star with sub-missions 0 and 1, a replay with 3 stars and sub-missions 1 and
    // 1 gains 2 here and 1 in the loop, so the season total grows by 3.
    int gain = data.mainMission.missionStar - stored->mainMission.missionStar;
    UpdateUserRampSeasonTotalStar(seasonID, std::max(gain, 0));
    int sum = 0;
    for (std::size_t i = 0; i < data.subMissions.size(); ++i) {
      // A sub-mission the stored result lacks (the level gained one since) counts from 0.
      int before = i < stored->subMissions.size() ? stored->subMissions[i].missionStar : 0;
      int diff = data.subMissions[i].missionStar - before;
      // Sub-missions are compared by position, so both lists must be in the same order. A loss on
      // one does not cancel a gain on another.
      if (diff >= 0) sum += diff;
    }
    UpdateUserRampSeasonTotalStar(seasonID, sum);
    stored->levelID = data.levelID;
    if (gain > 0) stored->mainMission = data.mainMission;
    if (sum > 0) stored->subMissions = data.subMissions;
  } else {
    // The result is filed under data.levelID, which must equal the levelID argument, or the next
    // lookup will not find it and will add the level again.
    GetUserRampSeason(seasonID)->levels.push_back(data);
    UpdateUserRampSeasonTotalStar(seasonID, data.mainMission.missionStar);
    for (const auto& sub : data.subMissions) UpdateUserRampSeasonTotalStar(seasonID, sub.missionStar);
  }
  // Needed after a replay: the star updates have saved already, but the stored result was changed
  // after them.
  SaveData();
}

void UserDataManager::SetHighestRampSeasonLevel(std::int32_t seasonID, std::int32_t levelID) {
  UserRampSeasonData* season = GetUserRampSeason(seasonID);
  if (!season) {
    UserRampSeasonData fresh;
    fresh.id = seasonID;
    // A season first recorded here counts as unlocked with nothing owed. One that already has a
    // record keeps its lock state.
    fresh.isUnlocked = true;
    _userData.rampSeason.push_back(std::move(fresh));
    season = &_userData.rampSeason.back();
  }
  // Set as given, with no comparison, so a lower level replaces a higher one.
  season->highestLevel = levelID;
  SaveData();
}

int UserDataManager::GetHighestRampSeasonLevel(std::int32_t seasonID) {
  UserRampSeasonData* season = RequireSeason("GetHighestRampSeasonLevel", seasonID);
  return season ? season->highestLevel : 0;
}

// Unlike SetHighestRampSeasonLevel, this does not create a missing season; it logs the error and
// saves nothing.
void UserDataManager::SetCurrentRampSeasonLevel(std::int32_t seasonID, std::int32_t levelID) {
  UserRampSeasonData* season = RequireSeason("SetCurrentRampSeasonLevel", seasonID);
  if (!season) return;
  season->currentLevel = levelID;
  SaveData();
}

int UserDataManager::GetCurrentRampSeasonLevel(std::int32_t seasonID) {
  UserRampSeasonData* season = RequireSeason("GetCurrentRampSeasonLevel", seasonID);
  return season ? season->currentLevel : 0;
}

// ---- car jump -------------------------------------------------------------------------------

void UserDataManager::SetHighestJumpModeLevel(int id) {
  // The jump mode is a plain member of the record, not a list entry, so there is no lookup that
  // could fail.
  _userData.jumpMode.highestLevel = id;
  SaveData();
}

void UserDataManager::SetCurrentJumpModeLevel(int id) {
  // Not compared with the highest level reached.
  _userData.jumpMode.currentLevel = id;
  SaveData();
}
