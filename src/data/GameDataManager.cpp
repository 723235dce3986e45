/*
 * Holds the game's content catalogue and answers lookups by id or type. Load asks CatalogLoader
 * for the tables and either installs them through SetCatalog or falls back to empty ones. The
 * constructor and both of those paths go through Clear, so the table pointers are set before a
 * lookup uses them without a null test. Find-style getters return a pointer into a table or null;
 * the Require helpers also log a miss, and the value getters built on them answer with a neutral
 * value. Results point into the current tables, so fetch them again after a Load or SetCatalog.
 */
#include "data/GameDataManager.h"

#include "platform/core/Log.h"

using namespace Base::Tallowin;

namespace {

constexpr const char* kTag = "[GameDataManager] ";

// Scans from the front, so among duplicates the first entry wins. The pointer refers to the
// element inside the vector, and null means no match.
template <typename T, typename Pred>
const T* FindFirst(const std::vector<T>& items, Pred pred) {
  for (const T& item : items)
    if (pred(item)) return &item;
  return nullptr;
}

// Works for types with an `id` member; levels are keyed by levelID and go through FindLevel.
template <typename T>
const T* FindId(const std::vector<T>& items, std::int32_t id) {
  return FindFirst(items, [&](const T& item) { return item.id == id; });
}

const LevelData* FindLevel(const std::vector<LevelData>& levels, std::int32_t levelID) {
  return FindFirst(levels, [&](const LevelData& level) { return level.levelID == levelID; });
}

// Getters that return references need a fallback that outlives the call. These also have the same
// type as the member in the other branch of the ?:, so no temporary is made; a literal "" there
// would leave a dangling reference.
const std::string kEmptyText;
const std::vector<LevelData> kNoLevels;
const std::vector<float> kNoValues;
const std::vector<SubMissionGameData> kNoSubMissions;

// Hands the list back so that callers can log and keep it in one expression.
std::vector<std::string> LogErrors(const std::vector<std::string>& errors) {
  for (const std::string& e : errors) Log::Error(kTag + e);
  return errors;
}

}  // namespace

// Gives lookups empty tables to search before content is loaded, so they miss instead of following
// a null pointer.
GameDataManager::GameDataManager() { Clear(); }

void GameDataManager::OnSingletonAwake() {
  // A catalogue installed earlier through SetCatalog is kept. After a failed Load the flag is
  // false, so another call here tries again.
  if (!loaded_) Load();
}

// Makes new tables rather than emptying the old ones, so a holder of an old table keeps its
// contents. loaded_ and loadErrors_ are left to the caller.
void GameDataManager::Clear() {
  carDatas = std::make_shared<CarGameData>();
  charDatas = std::make_shared<CharacterGameData>();
  levelRampDatas = std::make_shared<LevelGameData>();
  rampDatas = std::make_shared<RampGameData>();
  modeDatas = std::make_shared<ModeGameData>();
  jumpModeDatas = std::make_shared<JumpGameData>();
  wheelDatas = std::make_shared<WheelGameData>();
  carTuning = std::make_shared<CarTuningGameData>();
}

// ---- loading --------------------------------------------------------------------------------

std::vector<std::string> GameDataManager::Load() {
  CatalogLoadResult result = CatalogLoader::Load();
  // Stored before the outcome is tested, because the failure branch reports their number and
  // returns them.
  loadErrors_ = LogErrors(result.errors);
  if (!result.ok()) {
    // Half a catalogue would let the game start on content nobody checked.
    Clear();
    // Needed when an earlier load succeeded: the tables have just been emptied, so the flag must
    // not stay true.
    loaded_ = false;
    Log::Error(std::string(kTag) + "content has " + std::to_string(loadErrors_.size()) +
               " error(s); the catalogue is not loaded");
    return loadErrors_;
  }
  // This also empties loadErrors_, so a load that gets this far returns an empty list.
  SetCatalog(result.catalog);
  Log::Info(std::string(kTag) + "catalogue loaded: " + std::to_string(carDatas->itemDatas.size()) + " cars, " +
            std::to_string(charDatas->itemDatas.size()) + " drivers, " + std::to_string(wheelDatas->itemDatas.size()) +
            " wheels, " + std::to_string(rampDatas->rampDatas.size()) + " ramp seasons, " +
            std::to_string(jumpModeDatas->levelDatas.size()) + " jump levels");
  return loadErrors_;
}

// Runs the loader for its errors alone: the result is dropped, and the current tables, loaded_ and
// loadErrors_ stay as they are.
std::vector<std::string> GameDataManager::CheckContent() { return LogErrors(CatalogLoader::Load().errors); }

void GameDataManager::SetCatalog(const Catalog& catalog) {
  // Starting from empty tables means one missing from `catalog` ends up empty instead of keeping
  // its former content. A catalogue with just carDatas gives cars and seven empty tables.
  Clear();
  if (catalog.carDatas) carDatas = catalog.carDatas;
  if (catalog.charDatas) charDatas = catalog.charDatas;
  if (catalog.levelRampDatas) levelRampDatas = catalog.levelRampDatas;
  if (catalog.rampDatas) rampDatas = catalog.rampDatas;
  if (catalog.modeDatas) modeDatas = catalog.modeDatas;
  if (catalog.jumpModeDatas) jumpModeDatas = catalog.jumpModeDatas;
  if (catalog.wheelDatas) wheelDatas = catalog.wheelDatas;
  if (catalog.carTuning) carTuning = catalog.carTuning;
  // Set even for a partial catalogue, which stops OnSingletonAwake from loading over it.
  loaded_ = true;
  loadErrors_.clear();
}

// ---- garage items ---------------------------------------------------------------------------

const BaseItemData* GameDataManager::GetItemData(ItemType type, std::int32_t id) const {
  // An id counts only within its type: car 3 and wheel 3 sit in separate tables. None, like an
  // unknown id, ends in null.
  switch (type) {
    case ItemType::Car: return FindId(carDatas->itemDatas, id);
    case ItemType::Character: return FindId(charDatas->itemDatas, id);
    case ItemType::Wheel: return FindId(wheelDatas->itemDatas, id);
    case ItemType::None: break;
  }
  return nullptr;
}

// Despite the name it still returns null on a miss, so callers must test the result. `operation`
// is the calling getter's name, which makes the log line traceable.
const BaseItemData* GameDataManager::RequireItem(const char* operation, ItemType type, std::int32_t id) const {
  const BaseItemData* item = GetItemData(type, id);
  if (!item) Log::Error(std::string(kTag) + operation + ": no " + ToString(type) + " with id " + std::to_string(id));
  return item;
}

// The reference leads into the item table, or to a shared empty text when the item is unknown.
const std::string& GameDataManager::GetItemAvatar(ItemType type, std::int32_t id) const {
  const BaseItemData* item = RequireItem("GetItemAvatar", type, id);
  return item ? item->itemAvatar : kEmptyText;
}

UnlockType GameDataManager::GetItemUnlockType(ItemType type, std::int32_t id) const {
  const BaseItemData* item = RequireItem("GetItemUnlockType", type, id);
  return item ? item->unlockType : UnlockType::None;
}

// An unknown item also gives 0, so a caller that must tell it from an item priced at 0 should test
// GetItemData for null.
std::int32_t GameDataManager::GetItemUnlockPrice(ItemType type, std::int32_t id) const {
  const BaseItemData* item = RequireItem("GetItemUnlockPrice", type, id);
  return item ? item->unlockPrice : 0;
}

// Searches the wheel table itself because RequireItem yields a BaseItemData pointer, while wheelGO
// is read through WheelItemData.
const std::string& GameDataManager::GetWheel(std::int32_t wheelID) const {
  const WheelItemData* wheel = FindId(wheelDatas->itemDatas, wheelID);
  if (!wheel) {
    Log::Error(std::string(kTag) + "GetWheel: no Wheel with id " + std::to_string(wheelID));
    return kEmptyText;
  }
  return wheel->wheelGO;
}

// ---- generic levels -------------------------------------------------------------------------

const LevelData* GameDataManager::GetLevelData(std::int32_t levelID) const {
  // Silent on a miss; the caller decides whether null is an error.
  return FindLevel(levelRampDatas->itemDatas, levelID);
}

// Counts entries and says nothing about ids: levels 1, 2 and 5 give 3, so the result is no upper
// bound for levelID.
int GameDataManager::GetTotalLevel() const { return static_cast<int>(levelRampDatas->itemDatas.size()); }

// ---- modes ----------------------------------------------------------------------------------

const ModeData* GameDataManager::GetGameModeData(ModeData::ModeType modeType) const {
  return FindFirst(modeDatas->modeDatas, [&](const ModeData& mode) { return mode.modeType == modeType; });
}

// Logs a miss and passes the null on, as RequireItem does for items.
const ModeData* GameDataManager::RequireMode(const char* operation, ModeData::ModeType modeType) const {
  const ModeData* mode = GetGameModeData(modeType);
  if (!mode) Log::Error(std::string(kTag) + operation + ": no mode " + ToString(modeType));
  return mode;
}

// None stands for an unknown mode too; the log line is what tells the two apart.
ModeData::UnlockType GameDataManager::GetGameModeUnlockType(ModeData::ModeType modeType) const {
  const ModeData* mode = RequireMode("GetGameModeUnlockType", modeType);
  return mode ? mode->unlockType : ModeData::UnlockType::None;
}

std::int32_t GameDataManager::GetGameModeUnlockPrice(ModeData::ModeType modeType) const {
  const ModeData* mode = RequireMode("GetGameModeUnlockPrice", modeType);
  return mode ? mode->unlockPrice : 0;
}

// ---- ramp seasons ---------------------------------------------------------------------------

const RampData* GameDataManager::GetRampSeasonData(std::int32_t seasonID) const {
  // Makes no log entry, so it suits a plain test for whether a season exists; RequireSeason adds
  // the message.
  return FindFirst(rampDatas->rampDatas, [&](const RampData& season) { return season.seasonID == seasonID; });
}

const RampData* GameDataManager::RequireSeason(const char* operation, std::int32_t seasonID) const {
  const RampData* season = GetRampSeasonData(seasonID);
  if (!season) Log::Error(std::string(kTag) + operation + ": no ramp season " + std::to_string(seasonID));
  return season;
}

RampData::UnlockType GameDataManager::GetRampSeasonUnlockType(std::int32_t seasonID) const {
  const RampData* season = RequireSeason("GetRampSeasonUnlockType", seasonID);
  return season ? season->unlockType : RampData::UnlockType::None;
}

std::int32_t GameDataManager::GetRampSeasonUnlockPrice(std::int32_t seasonID) const {
  const RampData* season = RequireSeason("GetRampSeasonUnlockPrice", seasonID);
  return season ? season->unlockPrice : 0;
}

const std::string& GameDataManager::GetRampSeasonAvatar(std::int32_t seasonID) const {
  const RampData* season = RequireSeason("GetRampSeasonAvatar", seasonID);
  return season ? season->seasonAva : kEmptyText;
}

// Refers to the season's own list without copying it; an unknown season gives a shared empty list,
// so a loop over the result needs no extra test.
const std::vector<LevelData>& GameDataManager::GetRampSeasonLevels(std::int32_t seasonID) const {
  const RampData* season = RequireSeason("GetRampSeasonLevels", seasonID);
  return season ? season->levelDatas : kNoLevels;
}

int GameDataManager::GetRampSeasonTotalStar(std::int32_t seasonID) const {
  const RampData* season = RequireSeason("GetRampSeasonTotalStar", seasonID);
  // Counts 5 for each level: a season of 12 levels gives 60, and an unknown or empty one gives 0.
  return season ? 5 * static_cast<int>(season->levelDatas.size()) : 0;
}

// Level ids are looked up inside one season, so the same levelID may name different levels in
// different seasons. Null means that either the season or the level was not found.
const LevelData* GameDataManager::GetRampLevelData(std::int32_t seasonID, std::int32_t levelID) const {
  const RampData* season = GetRampSeasonData(seasonID);
  return season ? FindLevel(season->levelDatas, levelID) : nullptr;
}

const LevelData* GameDataManager::RequireRampLevel(const char* operation, std::int32_t seasonID,
                                                   std::int32_t levelID) const {
  // Uses the silent lookup rather than RequireSeason, so a missing season produces one log line
  // instead of two.
  const LevelData* level = GetRampLevelData(seasonID, levelID);
  if (!level)
    Log::Error(std::string(kTag) + operation + ": no level " + std::to_string(levelID) + " in ramp season " +
               std::to_string(seasonID));
  return level;
}

// The condition is stored inside the level, so an unknown season and an unknown level both come
// out as None.
GameDataManager::LevelUnlockType GameDataManager::GetRampLevelUnlockType(std::int32_t seasonID,
                                                                         std::int32_t levelID) const {
  const LevelData* level = RequireRampLevel("GetRampLevelUnlockType", seasonID, levelID);
  return level ? level->unlockCondition.unlockType : LevelUnlockType::None;
}

std::int32_t GameDataManager::GetRampLevelUnlockValue(std::int32_t seasonID, std::int32_t levelID) const {
  const LevelData* level = RequireRampLevel("GetRampLevelUnlockValue", seasonID, levelID);
  return level ? level->unlockCondition.unlockValue : 0;
}

GameDataManager::EMainMissionType GameDataManager::GetRampLevelMainMission(std::int32_t seasonID,
                                                                           std::int32_t levelID) const {
  const LevelData* level = RequireRampLevel("GetRampLevelMainMission", seasonID, levelID);
  return level ? level->mainMission.missionType : EMainMissionType::None;
}

// An unknown level gives an empty list, and the length is not checked here, so test the size
// before indexing.
const std::vector<float>& GameDataManager::GetRampLevelMainMissionValues(std::int32_t seasonID,
                                                                         std::int32_t levelID) const {
  const LevelData* level = RequireRampLevel("GetRampLevelMainMissionValues", seasonID, levelID);
  return level ? level->mainMission.missionValue : kNoValues;
}

// The list belongs to the level inside its season; a level without sub-missions and an unknown
// level both look empty, but only the latter is logged.
const std::vector<SubMissionGameData>& GameDataManager::GetRampLevelSubMission(std::int32_t seasonID,
                                                                               std::int32_t levelID) const {
  const LevelData* level = RequireRampLevel("GetRampLevelSubMission", seasonID, levelID);
  return level ? level->subMission : kNoSubMissions;
}

// ---- car jump -------------------------------------------------------------------------------

const LevelData* GameDataManager::GetJumpModeLevelData(std::int32_t levelID) const {
  // Unlike GetLevelData and GetRampLevelData, this lookup logs its own misses, so callers need
  // not, though they must still handle null.
  const LevelData* level = FindLevel(jumpModeDatas->levelDatas, levelID);
  if (!level) Log::Error(std::string(kTag) + "GetJumpModeLevelData: no jump level " + std::to_string(levelID));
  return level;
}

// ---- tuning ---------------------------------------------------------------------------------

const CarTuningData* GameDataManager::GetCarTuning(std::int32_t carID) const { return FindId(carTuning->cars, carID); }

// Tuning is kept apart from the garage items, so a wheel found by GetItemData may have no entry
// here. That case returns null without a log line.
const WheelTuningData* GameDataManager::GetWheelTuning(std::int32_t wheelID) const {
  return FindId(carTuning->wheels, wheelID);
}
