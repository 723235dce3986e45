/*
 * Reads the JSON tables under a content folder into a Catalog and collects the problems found
 * instead of stopping at the first. FileReader fetches typed fields and writes each problem with
 * its file and field path into one shared Errors list. Loading has two stages: the Read functions
 * keep the records that are well formed, then the Check and Require functions test the rules
 * between them. Cars, characters and wheels load first, because levels and tuning refer to their
 * ids. Load returns the catalog with the errors, while LoadCheckedContent gives out the catalog
 * only when the result is ok.
 */
#include "data/CatalogLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/core/Resources.h"

using namespace Base::Tallowin;
using json = nlohmann::json;

namespace {

// The problems found so far, and the content folder the tables are read from.
struct Errors : std::vector<std::string> {
  // Kept beside the messages so that a FileReader gets both the folder and the place to report
  // through one reference.
  std::filesystem::path dir;
};

std::optional<std::string> ReadFileText(const std::filesystem::path& path) {
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing. An empty file still returns an empty text, which then fails in the parser and not as
  // a missing file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- reading one file ---------------------------------------------------------------------

std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
// Together with Join this builds paths such as itemDatas[3].unlockPrice; an empty parent path
// yields the bare key, with no leading dot.
std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Reads the fields of one table file and records what is wrong, with the file and field path.
class FileReader {
 public:
  FileReader(std::string relative, Errors& errors)
      : relative_(std::move(relative)), file_("content/" + relative_), errors_(errors) {}

  const std::string& file() const { return file_; }
  // An empty path means the problem concerns the whole file, and the path part is then left out of
  // the message.
  void Error(const std::string& path, const std::string& what) {
    errors_.push_back(file_ + ": " + (path.empty() ? "" : path + ": ") + what);
  }

  // The file's top-level object, or nothing (reported) when it is absent or does not parse.
  std::optional<json> Root() {
    // The file is read from errors_.dir, whatever folder that is, while messages name it under
    // content/.
    std::optional<std::string> text = ReadFileText(errors_.dir / relative_);
    if (!text) {
      Error("", "file not found");
      return std::nullopt;
    }
    json root;
    // The parser throws on malformed text. Catching it here turns the failure into one reported
    // error, so the remaining tables are still read.
    try {
      root = json::parse(*text);
    } catch (const json::exception& e) {
      Error("", std::string("does not parse: ") + e.what());
      return std::nullopt;
    }
    if (!root.is_object()) {
      Error("", "expected an object at the top");
      return std::nullopt;
    }
    return root;
  }

  // Null means the problem has been reported, so callers just fail without adding a message. The
  // pointer refers into obj and is valid only as long as obj lives unchanged.
  const json* Field(const json& obj, const std::string& path, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      Error(Join(path, key), "missing");
      return nullptr;
    }
    return &*it;
  }

  const json* Array(const json& obj, const std::string& path, const char* key) {
    const json* v = Field(obj, path, key);
    if (v && !v->is_array()) return Fail(Join(path, key), "expected a list");
    return v;
  }

  const json* Object(const json& obj, const std::string& path, const char* key) {
    const json* v = Field(obj, path, key);
    if (v && !v->is_object()) return Fail(Join(path, key), "expected an object");
    return v;
  }

  bool Int(const json& obj, const std::string& path, const char* key, std::int32_t& out) {
    const json* v = Field(obj, path, key);
    if (!v) return false;
    // The test is on the JSON type, so 3.0 is refused even though its value is whole. On failure
    // out keeps its old value.
    if (!v->is_number_integer()) return Bad(Join(path, key), "expected a whole number");
    // A large unsigned value is clamped before the cast to signed. 18446744073709551615 becomes
    // the largest int64 and fails the range check below; a plain cast would turn it into -1, which
    // would pass.
    std::int64_t n = v->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                   v->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                                             : v->get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
      return Bad(Join(path, key), "out of range");
    out = static_cast<std::int32_t>(n);
    return true;
  }

  bool Float(const json& obj, const std::string& path, const char* key, float& out) {
    const json* v = Field(obj, path, key);
    if (!v) return false;
    return ToFloat(*v, Join(path, key), out);
  }

  bool ToFloat(const json& v, const std::string& path, float& out) {
    if (!v.is_number()) return Bad(path, "expected a number");
    double d = v.get<double>();
    // Tested as a double before narrowing: 1e39 is a finite double but lies beyond the largest
    // float, about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return Bad(path, "out of range");
    out = static_cast<float>(d);
    return true;
  }

  bool Text(const json& obj, const std::string& path, const char* key, std::string& out) {
    const json* v = Field(obj, path, key);
    if (!v) return false;
    if (!v->is_string()) return Bad(Join(path, key), "expected text");
    out = v->get<std::string>();
    return true;
  }

  bool FloatList(const json& obj, const std::string& path, const char* key, std::vector<float>& out) {
    const json* v = Array(obj, path, key);
    if (!v) return false;
    // A bad element is skipped and the rest still read, so all bad elements are reported. After a
    // false return the list may be shorter than the file's, with later values moved forward, and
    // must not be used by position.
    out.clear();
    bool ok = true;
    for (std::size_t i = 0; i < v->size(); ++i) {
      float f = 0;
      if (ToFloat((*v)[i], Index(Join(path, key), i), f)) out.push_back(f);
      else ok = false;
    }
    return ok;
  }

  // A name ("Coins") or the stored number (1) of an enumeration value.
  template <typename E>
  bool Enum(const json& obj, const std::string& path, const char* key, E& out) {
    const json* v = Field(obj, path, key);
    if (!v) return false;
    // Both spellings end in the same optional, so an unknown name and an unknown number share the
    // one error below. A value of another type is refused before that.
    std::optional<E> value;
    if (v->is_string()) value = EnumFromName<E>(v->get<std::string>());
    else if (v->is_number_integer()) value = EnumFromNumber<E>(v->get<std::int64_t>());
    else return Bad(Join(path, key), "expected one of " + EnumNameList<E>());
    if (!value) return Bad(Join(path, key), "unknown value " + v->dump() + " (expected one of " + EnumNameList<E>() + ")");
    out = *value;
    return true;
  }

 private:
  // Fail and Bad differ only in what they return, which lets pointer and bool readers report and
  // leave in one statement.
  const json* Fail(const std::string& path, const std::string& what) {
    Error(path, what);
    return nullptr;
  }
  bool Bad(const std::string& path, const std::string& what) {
    Error(path, what);
    return false;
  }

  // Must stay declared before file_: members are initialised in declaration order, and file_ is
  // built from relative_ after the argument has been moved into it.
  std::string relative_;
  std::string file_;
  Errors& errors_;
};

// ---- records ------------------------------------------------------------------------------

// Fills the shared item fields; false when any of them is missing or malformed (all reported).
bool ReadItem(FileReader& r, const json& obj, const std::string& path, BaseItemData& item) {
  // The results are joined with &= and not &&, which would skip the remaining reads after the
  // first failure. A record lacking both id and itemName thus gets two errors in one run.
  bool ok = r.Enum(obj, path, "itemType", item.itemType);
  ok &= r.Int(obj, path, "id", item.id);
  ok &= r.Text(obj, path, "itemName", item.itemName);
  ok &= r.Text(obj, path, "itemAvatar", item.itemAvatar);
  ok &= r.Enum(obj, path, "unlockType", item.unlockType);
  ok &= r.Int(obj, path, "unlockPrice", item.unlockPrice);
  return ok;
}

bool ReadWheelExtra(FileReader& r, const json& obj, const std::string& path, WheelItemData& item) {
  return r.Text(obj, path, "wheelGO", item.wheelGO);
}
// Builds the records of one item table. A record with any bad field is dropped and the others are
// kept, so a list of three with a broken second entry yields two items.
template <typename T>
std::vector<T> ReadItems(FileReader& r, const json& root) {
  std::vector<T> out;
  const json* list = r.Array(root, "", "itemDatas");
  if (!list) return out;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& obj = (*list)[i];
    std::string path = Index("itemDatas", i);
    if (!obj.is_object()) {
      r.Error(path, "expected an object");
      continue;
    }
    T item;
    bool ok = ReadItem(r, obj, path, item);
    // The test is made at compile time, because ReadWheelExtra accepts only a WheelItemData and
    // the call would not compile for cars or characters.
    if constexpr (std::is_same_v<T, WheelItemData>) ok &= ReadWheelExtra(r, obj, path, item);
    if (ok) out.push_back(std::move(item));
  }
  return out;
}

// Gives a complete level or none. Reading goes on after a failure so that the other parts of the
// level are reported too, and ok is looked at only at the end.
std::optional<LevelData> ReadLevel(FileReader& r, const json& obj, const std::string& path) {
  if (!obj.is_object()) {
    r.Error(path, "expected an object");
    return std::nullopt;
  }
  LevelData level;
  bool ok = r.Text(obj, path, "name", level.name);
  ok &= r.Int(obj, path, "levelID", level.levelID);
  if (const json* unlock = r.Object(obj, path, "unlockCondition")) {
    std::string p = Join(path, "unlockCondition");
    ok &= r.Enum(*unlock, p, "unlockType", level.unlockCondition.unlockType);
    ok &= r.Int(*unlock, p, "unlockValue", level.unlockCondition.unlockValue);
  } else {
    // Object has already reported the missing or mistyped value; only the failure needs recording.
    ok = false;
  }
  if (const json* main = r.Object(obj, path, "mainMission")) {
    std::string p = Join(path, "mainMission");
    ok &= r.Enum(*main, p, "missionType", level.mainMission.missionType);
    ok &= r.FloatList(*main, p, "missionValue", level.mainMission.missionValue);
  } else {
    ok = false;
  }
  if (const json* subs = r.Array(obj, path, "subMission")) {
    for (std::size_t i = 0; i < subs->size(); ++i) {
      std::string p = Index(Join(path, "subMission"), i);
      const json& s = (*subs)[i];
      if (!s.is_object()) {
        r.Error(p, "expected an object");
        ok = false;
        continue;
      }
      SubMissionGameData sub;
      // A sub-mission has its own flag so that a bad one is left out of the list, and it also
      // fails the whole level through ok.
      bool subOk = r.Enum(s, p, "missionType", sub.missionType);
      subOk &= r.Float(s, p, "missionValue", sub.missionValue);
      if (subOk) level.subMission.push_back(sub);
      ok &= subOk;
    }
  } else {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return level;
}

// Levels of one list; `positions` receives each kept level's position in the file's list.
std::vector<LevelData> ReadLevels(FileReader& r, const json& list, const std::string& path,
                                  std::vector<std::size_t>& positions) {
  // Results and positions grow together. If entry 1 of three is broken, out has two levels and
  // positions gains 0 and 2. Positions are appended, so the caller passes an empty vector.
  std::vector<LevelData> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto level = ReadLevel(r, list[i], Index(path, i))) {
      out.push_back(std::move(*level));
      positions.push_back(i);
    }
  }
  return out;
}

// ---- rules --------------------------------------------------------------------------------

template <typename T>
void CheckItems(FileReader& r, const std::vector<T>& items, ItemType expected) {
  // Maps an id to the index where it first appeared. emplace leaves an existing entry alone, so a
  // third copy is also reported against the first.
  std::map<std::int32_t, std::size_t> firstAt;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const T& item = items[i];
    std::string path = Index("itemDatas", i);
    if (item.itemType != expected)
      r.Error(Join(path, "itemType"), std::string("expected ") + ToString(expected) + " in this table");
    auto [it, fresh] = firstAt.emplace(item.id, i);
    if (!fresh) r.Error(Join(path, "id"), "duplicate id " + std::to_string(item.id) + " (first at " + Index("itemDatas", it->second) + ")");
    if (item.unlockPrice < 0) r.Error(Join(path, "unlockPrice"), "must not be negative");
    // The two price checks overlap: a Coins item priced -5 gets both errors and one priced 0 only
    // this one. For other unlock types 0 is accepted here.
    if ((item.unlockType == UnlockType::Coins || item.unlockType == UnlockType::Ads) && item.unlockPrice <= 0)
      r.Error(Join(path, "unlockPrice"), std::string("must be above 0 for unlockType ") + ToString(item.unlockType));
  }
}

// Linear search that works for any record with an id member; it serves the catalogue items and the
// tuning entries alike.
template <typename T>
bool HasId(const std::vector<T>& items, std::int32_t id) {
  return std::any_of(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
}

// The fresh progress record owns these, so they must exist.
template <typename T>
void RequireIds(FileReader& r, const std::vector<T>& items, std::initializer_list<std::int32_t> ids, const char* why) {
  // Reports each absent id separately, with the reason given by the caller. It runs only on tables
  // read without error, so an absent id here is not merely a record that failed to read.
  for (std::int32_t id : ids)
    if (!HasId(items, id)) r.Error("itemDatas", "no item with id " + std::to_string(id) + " (" + why + ")");
}

// Finished-level milestones hand out reward cars 1, 2 and 3.
void RequireRewardCars(FileReader& r, const std::vector<CarItemData>& cars) {
  for (int reward = 1; reward <= 3; ++reward) {
    bool found = std::any_of(cars.begin(), cars.end(), [&](const CarItemData& car) {
      // For Level cars unlockPrice holds the reward number and not a price, so the value must
      // match exactly.
      return car.unlockType == UnlockType::Level && car.unlockPrice == reward;
    });
    if (!found)
      r.Error("itemDatas", "no reward car with unlockType Level and unlockPrice " + std::to_string(reward));
  }
}

// Checks each mode record, then whether the set is complete. None is refused as a record and is
// also left out of the completeness test, so it is not demanded there.
void CheckModes(FileReader& r, const std::vector<ModeData>& modes, bool everyRecordRead) {
  std::map<ModeData::ModeType, std::size_t> firstAt;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const ModeData& mode = modes[i];
    std::string path = Index("modeDatas", i);
    if (mode.modeType == ModeData::ModeType::None) r.Error(Join(path, "modeType"), "None is not a mode");
    auto [it, fresh] = firstAt.emplace(mode.modeType, i);
    if (!fresh)
      r.Error(Join(path, "modeType"), std::string("duplicate mode ") + ToString(mode.modeType) + " (first at " +
                                          Index("modeDatas", it->second) + ")");
    if (mode.unlockPrice < 0) r.Error(Join(path, "unlockPrice"), "must not be negative");
    if (mode.unlockType == ModeData::UnlockType::Level && mode.unlockPrice <= 0)
      r.Error(Join(path, "unlockPrice"), "must be above 0 for unlockType Level");
  }
  // A dropped record would look like an absent mode, so the completeness test runs only when the
  // whole list was read.
  if (!everyRecordRead) return;
  for (ModeData::ModeType type : EnumValues<ModeData::ModeType>::all)
    if (type != ModeData::ModeType::None && !firstAt.count(type))
      r.Error("modeDatas", std::string("no record for mode ") + ToString(type));
}

struct ItemIds {
  // A null pointer turns off the lookups in this table; otherwise every level that names a car
  // would be blamed for an error in the car file.
  const std::vector<CarItemData>* cars = nullptr;  // null when that table could not be read
  const std::vector<CharacterItemData>* chars = nullptr;
};

void CheckUnlockCondition(FileReader& r, const LevelData& level, const std::string& path, const ItemIds& ids) {
  using U = LevelUnlockGameData::LevelUnlockType;
  std::string p = Join(Join(path, "unlockCondition"), "unlockValue");
  std::int32_t value = level.unlockCondition.unlockValue;
  // The type decides what unlockValue means: a car id, a driver id or a number of stars. With None
  // the value is not looked at.
  switch (level.unlockCondition.unlockType) {
    case U::HasCar:
      if (ids.cars && !HasId(*ids.cars, value))
        r.Error(p, "no car with id " + std::to_string(value) + " in content/" + CatalogLoader::kCars);
      break;
    case U::HasChar:
      if (ids.chars && !HasId(*ids.chars, value))
        r.Error(p, "no driver with id " + std::to_string(value) + " in content/" + CatalogLoader::kCharacters);
      break;
    case U::HasStar:
      if (value < 0) r.Error(p, "must not be negative");
      break;
    case U::None: break;
  }
}

// Ramp and generic levels are judged by a main mission and sub-missions.
void CheckMissions(FileReader& r, const LevelData& level, const std::string& path) {
  using M = MainMissionGameData::EMainMissionType;
  using S = SubMissionGameData::ESubMissionType;
  std::string mainPath = Join(path, "mainMission");
  if (level.mainMission.missionType == M::None)
    r.Error(Join(mainPath, "missionType"), "a level needs a Time or Point main mission");
  const std::vector<float>& bounds = level.mainMission.missionValue;
  std::string boundsPath = Join(mainPath, "missionValue");
  // The order of the bounds is examined only when their number is right, so a list of the wrong
  // length gets one error instead of several.
  if (bounds.size() != CatalogLoader::kStarsPerLevel) {
    r.Error(boundsPath, "expected " + std::to_string(CatalogLoader::kStarsPerLevel) + " bounds, one per star");
  } else {
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      if (bounds[i] <= 0) r.Error(Index(boundsPath, i), "must be above 0");
      // Each bound is compared with its neighbour: 25 after 30 is reported, while 30 after 30
      // passes. The first has no predecessor, hence the test on i.
      if (i > 0 && bounds[i] < bounds[i - 1])
        r.Error(Index(boundsPath, i), "bounds go from the 3-star bound up; must not be below the one before");
    }
  }
  std::string subPath = Join(path, "subMission");
  const auto& subs = level.subMission;
  if (subs.empty() || static_cast<int>(subs.size()) > CatalogLoader::kMaxSubMissions)
    r.Error(subPath, "expected 1 to " + std::to_string(CatalogLoader::kMaxSubMissions) + " sub-missions");
  // None is caught before the insertion and never enters the set, so two None entries are each
  // reported as None and not as duplicates.
  std::set<S> seen;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    std::string p = Index(subPath, i);
    if (subs[i].missionType == S::None) r.Error(Join(p, "missionType"), "None is not a sub-mission");
    else if (!seen.insert(subs[i].missionType).second)
      r.Error(Join(p, "missionType"), std::string("a level has one ") + ToString(subs[i].missionType) + " sub-mission at most");
    // A PerfectLevel value of 0 stops at this first test; the requirement of exactly 1 then
    // catches values such as 2 or 0.5.
    if (subs[i].missionValue <= 0) r.Error(Join(p, "missionValue"), "must be above 0");
    else if (subs[i].missionType == S::PerfectLevel && subs[i].missionValue != 1)
      r.Error(Join(p, "missionValue"), "expected 1 (a run without respawn counts once)");
  }
}

// Tells CheckLevels which rules apply. A default-constructed value includes the mission rules; the
// jump table passes false.
struct LevelRules {
  bool missions = true;  // ramp and generic levels; jump levels are judged by distance
};

void CheckLevels(FileReader& r, const std::vector<LevelData>& levels, const std::vector<std::size_t>& positions,
                 std::size_t listSize, const std::string& listPath, const ItemIds& ids, LevelRules rules) {
  // Uses the length of the file's list and not of levels, so a list whose records were all dropped
  // is not also called empty.
  if (listSize == 0) r.Error(listPath, "expected at least one level");
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelData& level = levels[i];
    // positions[i] is the place in the file, which differs from i once a level was dropped. With
    // entry 1 broken, the level with id 2 sits at i = 1 but has position 2, so its path and its id
    // check still come out right.
    std::string path = Index(listPath, positions[i]);
    // Lists, scene names and unlocks count levels by position: id k sits at position k.
    if (level.levelID < 0 || static_cast<std::size_t>(level.levelID) != positions[i])
      r.Error(Join(path, "levelID"), "expected " + std::to_string(positions[i]) + " (level ids follow list order from 0)");
    CheckUnlockCondition(r, level, path, ids);
    if (rules.missions) CheckMissions(r, level, path);
  }
}

// ---- tables -------------------------------------------------------------------------------

// `clean`: the file was read without any error, so rules across records and tables can trust it.
template <typename Table, typename Item>
std::shared_ptr<const Table> LoadItemTable(const char* file, Errors& errors, ItemType type,
                                           bool& clean) {
  auto table = std::make_shared<Table>();
  // The error list is shared by all tables, so a table counts as clean when the list did not grow
  // while it was read and checked, whatever came before.
  std::size_t before = errors.size();
  FileReader r(file, errors);
  std::optional<json> root = r.Root();
  if (root) {
    // When Root fails this is skipped and the table stays empty but not null, so callers can
    // dereference the result in either case.
    table->itemDatas = ReadItems<Item>(r, *root);
    CheckItems(r, table->itemDatas, type);
  }
  clean = errors.size() == before;
  return table;
}

std::shared_ptr<const ModeGameData> LoadModes(Errors& errors) {
  // Created before any reading, so each early return still hands back a valid, empty table.
  auto table = std::make_shared<ModeGameData>();
  FileReader r(CatalogLoader::kModes, errors);
  std::optional<json> root = r.Root();
  if (!root) return table;
  const json* list = r.Array(*root, "", "modeDatas");
  if (!list) return table;
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string path = Index("modeDatas", i);
    const json& obj = (*list)[i];
    if (!obj.is_object()) {
      r.Error(path, "expected an object");
      continue;
    }
    ModeData mode;
    bool ok = r.Enum(obj, path, "modeType", mode.modeType);
    ok &= r.Enum(obj, path, "unlockType", mode.unlockType);
    ok &= r.Int(obj, path, "unlockPrice", mode.unlockPrice);
    // A record with any bad field is left out, which is what makes the size comparison below show
    // that something did not read.
    if (ok) table->modeDatas.push_back(mode);
  }
  // A mode whose record did not read is reported already; do not also call it missing.
  CheckModes(r, table->modeDatas, table->modeDatas.size() == list->size());
  return table;
}

std::shared_ptr<const RampGameData> LoadRamp(Errors& errors, const ItemIds& ids) {
  auto table = std::make_shared<RampGameData>();
  FileReader r(CatalogLoader::kRamp, errors);
  std::optional<json> root = r.Root();
  if (!root) return table;
  const json* list = r.Array(*root, "", "rampDatas");
  if (!list) return table;
  // Holds the season ids already met, with the index of the first, both for the duplicate message
  // and for the check on season 0 after the loop.
  std::map<std::int32_t, std::size_t> firstAt;
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string path = Index("rampDatas", i);
    const json& obj = (*list)[i];
    if (!obj.is_object()) {
      r.Error(path, "expected an object");
      continue;
    }
    RampData season;
    bool ok = r.Int(obj, path, "seasonID", season.seasonID);
    ok &= r.Text(obj, path, "seasonAva", season.seasonAva);
    ok &= r.Enum(obj, path, "unlockType", season.unlockType);
    ok &= r.Int(obj, path, "unlockPrice", season.unlockPrice);
    const json* levels = r.Array(obj, path, "levelDatas");
    ok &= levels != nullptr;
    // A season with a bad field of its own is dropped before its levels are read. A bad level
    // costs only that level, and the season stays.
    if (!ok) continue;
    std::string levelsPath = Join(path, "levelDatas");
    // Declared inside the loop because ReadLevels appends; positions left over from the season
    // before would shift those of this one.
    std::vector<std::size_t> positions;
    season.levelDatas = ReadLevels(r, *levels, levelsPath, positions);
    CheckLevels(r, season.levelDatas, positions, levels->size(), levelsPath, ids, LevelRules{});
    auto [it, fresh] = firstAt.emplace(season.seasonID, i);
    if (!fresh)
      r.Error(Join(path, "seasonID"), "duplicate season " + std::to_string(season.seasonID) + " (first at " +
                                          Index("rampDatas", it->second) + ")");
    if (season.unlockPrice < 0) r.Error(Join(path, "unlockPrice"), "must not be negative");
    table->rampDatas.push_back(std::move(season));
  }
  if (!firstAt.count(0)) r.Error("rampDatas", "no season with seasonID 0 (every player starts with it)");
  return table;
}

// Loads a table that is a single list of levels. The member pointer names the vector to fill, so
// one function serves tables whose lists have different names, and field is both the JSON key and
// the start of the error paths.
template <typename Table>
std::shared_ptr<const Table> LoadLevelList(const char* file, const char* field, Errors& errors,
                                           const ItemIds& ids, LevelRules rules,
                                           std::vector<LevelData> Table::*member) {
  auto table = std::make_shared<Table>();
  FileReader r(file, errors);
  std::optional<json> root = r.Root();
  if (!root) return table;
  const json* list = r.Array(*root, "", field);
  if (!list) return table;
  std::vector<std::size_t> positions;
  (*table).*member = ReadLevels(r, *list, field, positions);
  CheckLevels(r, (*table).*member, positions, list->size(), field, ids, rules);
  return table;
}

// Tuning: one entry per catalogue car and wheel, with positive physical values.
std::shared_ptr<const CarTuningGameData> LoadTuning(Errors& errors,
                                                    const std::vector<CarItemData>* cars,
                                                    const std::vector<WheelItemData>* wheels) {
  auto table = std::make_shared<CarTuningGameData>();
  FileReader r(CatalogLoader::kCarTuning, errors);
  std::optional<json> root = r.Root();
  if (!root) return table;

  // Float reports a missing or mistyped value itself and returns early, so each bad field gets a
  // single message.
  auto positive = [&](const json& obj, const std::string& path, const char* key, float& out) {
    if (!r.Float(obj, path, key, out)) return false;
    if (out <= 0) {
      r.Error(Join(path, key), "must be above 0");
      return false;
    }
    return true;
  };

  if (const json* list = r.Array(*root, "", "cars")) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string path = Index("cars", i);
      const json& obj = (*list)[i];
      if (!obj.is_object()) {
        r.Error(path, "expected an object");
        continue;
      }
      CarTuningData car;
      bool ok = r.Int(obj, path, "id", car.id);
      ok &= positive(obj, path, "topSpeed", car.topSpeed);
      ok &= positive(obj, path, "engineTorque", car.engineTorque);
      ok &= positive(obj, path, "brakeTorque", car.brakeTorque);
      ok &= positive(obj, path, "mass", car.mass);
      ok &= positive(obj, path, "maxSteerAngle", car.maxSteerAngle);
      ok &= positive(obj, path, "tireGrip", car.tireGrip);
      ok &= positive(obj, path, "suspensionTravel", car.suspensionTravel);
      ok &= positive(obj, path, "suspensionStiffness", car.suspensionStiffness);
      // Read without the positive test, so zero and negative heights are accepted.
      ok &= r.Float(obj, path, "centerOfMassHeight", car.centerOfMassHeight);
      if (!ok) continue;
      // Looked up before the entry is added, or each entry would find itself. The catalogue lookup
      // comes second, so a repeated id is reported as a duplicate only.
      if (HasId(table->cars, car.id)) r.Error(Join(path, "id"), "duplicate id " + std::to_string(car.id));
      else if (cars && !HasId(*cars, car.id))
        r.Error(Join(path, "id"), "no car with id " + std::to_string(car.id) + " in content/" + CatalogLoader::kCars);
      // The entry is stored even when its id was reported above. A faulty id makes errors but does
      // not remove the record.
      table->cars.push_back(car);
    }
  }
  // Independent of the cars list, so a missing or broken one there does not hide errors in the
  // wheels.
  if (const json* list = r.Array(*root, "", "wheels")) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string path = Index("wheels", i);
      const json& obj = (*list)[i];
      if (!obj.is_object()) {
        r.Error(path, "expected an object");
        continue;
      }
      WheelTuningData wheel;
      bool ok = r.Int(obj, path, "id", wheel.id);
      ok &= positive(obj, path, "radius", wheel.radius);
      ok &= positive(obj, path, "width", wheel.width);
      ok &= positive(obj, path, "grip", wheel.grip);
      if (!ok) continue;
      if (HasId(table->wheels, wheel.id)) r.Error(Join(path, "id"), "duplicate id " + std::to_string(wheel.id));
      else if (wheels && !HasId(*wheels, wheel.id))
        r.Error(Join(path, "id"), "no wheel with id " + std::to_string(wheel.id) + " in content/" + CatalogLoader::kWheels);
      table->wheels.push_back(wheel);
    }
  }
  // The opposite direction of the lookup above: there each entry needs a catalogue item, here each
  // catalogue item needs an entry. With catalogue ids 0 and 1 and tuning for 0 and 2, entry 2 is
  // reported above and car 1 here.
  if (cars)
    for (const CarItemData& car : *cars)
      if (!HasId(table->cars, car.id)) r.Error("cars", "no tuning for car " + std::to_string(car.id));
  if (wheels)
    for (const WheelItemData& wheel : *wheels)
      if (!HasId(table->wheels, wheel.id)) r.Error("wheels", "no tuning for wheel " + std::to_string(wheel.id));
  return table;
}

}  // namespace

CatalogLoadResult CatalogLoader::Load() { return Load(Resources::ContentDir()); }

CatalogLoadResult CatalogLoader::Load(const std::filesystem::path& contentDir) {
  CatalogLoadResult result;
  Errors errors;
  // Must be set before the first table is loaded, since FileReader takes the folder from here.
  errors.dir = contentDir;
  Catalog& c = result.catalog;

  bool carsClean = false, charsClean = false, wheelsClean = false;
  auto cars = LoadItemTable<CarGameData, CarItemData>(kCars, errors, ItemType::Car, carsClean);
  auto chars = LoadItemTable<CharacterGameData, CharacterItemData>(kCharacters, errors, ItemType::Character, charsClean);
  auto wheels = LoadItemTable<WheelGameData, WheelItemData>(kWheels, errors, ItemType::Wheel, wheelsClean);
  // Rules over whole tables, and between tables, only run against tables read without error,
  // so one broken record does not drown its neighbours in follow-up errors.
  if (carsClean) {
    // Constructing a reader opens no file; this one only puts the right file name in front of the
    // messages.
    FileReader r(kCars, errors);
    RequireIds(r, cars->itemDatas, {0}, "every player starts with car 0");
    RequireRewardCars(r, cars->itemDatas);
  }
  if (charsClean) {
    FileReader r(kCharacters, errors);
    RequireIds(r, chars->itemDatas, {0, 1, 2}, "every player starts with drivers 0, 1 and 2");
  }
  if (wheelsClean) {
    FileReader r(kWheels, errors);
    RequireIds(r, wheels->itemDatas, {0}, "every car starts on wheel 0");
  }

  // The pointers lead into tables owned by the shared pointers above, which live until the end of
  // this function. A table that is not clean is passed as null, which switches off checks against
  // it.
  ItemIds ids{carsClean ? &cars->itemDatas : nullptr, charsClean ? &chars->itemDatas : nullptr};
  // The tables go into the result even when errors were found, so a caller must look at the
  // result's status before using the catalog.
  c.carDatas = cars;
  c.charDatas = chars;
  c.wheelDatas = wheels;
  c.modeDatas = LoadModes(errors);
  c.rampDatas = LoadRamp(errors, ids);
  c.levelRampDatas = LoadLevelList<LevelGameData>(kLevels, "itemDatas", errors, ids, LevelRules{}, &LevelGameData::itemDatas);
  // Jump levels get the id and unlock checks but not the mission checks.
  c.jumpModeDatas = LoadLevelList<JumpGameData>(kJump, "levelDatas", errors, ids, LevelRules{false}, &JumpGameData::levelDatas);
  c.carTuning = LoadTuning(errors, carsClean ? &cars->itemDatas : nullptr, wheelsClean ? &wheels->itemDatas : nullptr);
  result.errors = std::move(errors);
  return result;
}

std::optional<Catalog> LoadCheckedContent(const std::string& contentDir, std::string& error) {
  // Cleared first, so that after success the caller does not see text from an earlier call.
  error.clear();
  std::error_code ec;
  // Without this test a wrong folder would produce a file not found error for each table; this way
  // there is one message that names the folder.
  if (!std::filesystem::is_directory(contentDir, ec)) {
    error = "content folder " + contentDir + " does not exist";
    return std::nullopt;
  }
  CatalogLoadResult result = CatalogLoader::Load(contentDir);
  if (result.ok()) return std::move(result.catalog);
  // One heading line with the count, then one line per error, so a folder with two problems gives
  // three lines.
  error = "content in " + contentDir + " has " + std::to_string(result.errors.size()) + " error(s):";
  for (const std::string& e : result.errors) error += "\n" + e;
  return std::nullopt;
}

bool ValidateContent(const std::string& contentDir, std::string& error) {
  // Does the full load and discards the catalog. A caller that needs the data as well should call
  // LoadCheckedContent directly and read the files once.
  return LoadCheckedContent(contentDir, error).has_value();
}
