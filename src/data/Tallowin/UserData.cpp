/*
 * Turns a progress record into JSON text and back. On writing, one function per type builds a JSON
 * object, with WriteItem adding the fields shared by the item types, and the finished tree is
 * dumped once. On reading, FromJson starts from a freshly constructed UserData and passes it,
 * member by member, to a Reader, which overwrites a value only when the text holds an acceptable
 * one. The fallback is therefore whatever the target already holds. The keys of the two halves
 * must match: a key that is not found on reading is skipped without a repair note.
 */
#include "data/Tallowin/UserData.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "data/Tallowin/ModeData.h"

namespace Base::Tallowin {

namespace {

using json = nlohmann::ordered_json;

// ---- writing (members in declaration order, base fields first) ------------------------------

void WriteItem(json& out, const UserItemBaseData& item) {
  // The JSON type is ordered_json, which keeps insertion order, so calling this before a type adds
  // its own members is what puts the base fields first in the text.
  out["id"] = item.id;
  out["currentUnlockAmount"] = item.currentUnlockAmount;
  out["isUnlocked"] = item.isUnlocked;
}

json WriteWheel(const UserWheelData& wheel) {
  json out = json::object();
  WriteItem(out, wheel);
  return out;
}

json WriteCar(const UserCarData& car) {
  json out = json::object();
  WriteItem(out, car);
  out["carColor"] = car.carColor;
  out["wheelID"] = car.wheelID;
  json wheels = json::array();
  for (const UserWheelData& wheel : car.wheels) wheels.push_back(WriteWheel(wheel));
  out["wheels"] = std::move(wheels);
  return out;
}

json WriteLevel(const UserLevelData& level) {
  json out = json::object();
  out["levelID"] = level.levelID;
  // A braced list of pairs whose first element is a string becomes a JSON object, not an array of
  // arrays.
  out["mainMission"] = json{{"missionType", level.mainMission.missionType},
                            {"missionStar", level.mainMission.missionStar}};
  json subs = json::array();
  for (const UserLevelDataSubMission& sub : level.subMissions)
    subs.push_back(json{{"missionType", sub.missionType}, {"missionStar", sub.missionStar}});
  out["subMissions"] = std::move(subs);
  return out;
}

json WriteSeason(const UserRampSeasonData& season) {
  json out = json::object();
  WriteItem(out, season);
  out["totalStar"] = season.totalStar;
  out["highestLevel"] = season.highestLevel;
  out["currentLevel"] = season.currentLevel;
  json levels = json::array();
  for (const UserLevelData& level : season.levels) levels.push_back(WriteLevel(level));
  out["levels"] = std::move(levels);
  return out;
}

template <typename T, typename Write>
json WriteList(const std::vector<T>& items, Write write) {
  // Starting from an array makes an empty vector come out as [], which Reader::List accepts. A
  // default json value would be written as null and be refused on reading.
  json out = json::array();
  for (const T& item : items) out.push_back(write(item));
  return out;
}

// Serves drivers and modes, which add no fields to the base. A type that gains fields of its own
// needs its own writer, or they are lost here.
json WritePlainItem(const UserItemBaseData& item) {
  json out = json::object();
  WriteItem(out, item);
  return out;
}

// ---- reading: field by field ------------------------------------------------------------------
// An absent member keeps a new record's value. A member of the wrong type or out of range keeps
// it too, and the repair is noted with the member's path; the rest of the record is read.

std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// The result points into `obj` and lives only as long as it does. An explicit null in the text
// counts as present, so it is repaired as a wrong type and not treated as absent.
const json* Member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

struct Reader {
  // May be null: bad members then still fall back, only without a note.
  std::vector<std::string>* repairs;

  void Repair(const std::string& path, const std::string& what, const std::string& kept) const {
    if (repairs) repairs->push_back(path + ": " + what + "; using " + kept);
  }

  void Int(const json& obj, const std::string& path, const char* key, std::int32_t& out,
           std::int64_t min = std::numeric_limits<std::int32_t>::min(),
           std::int64_t max = std::numeric_limits<std::int32_t>::max()) const {
    const json* v = Member(obj, key);
    if (!v) return;
    const std::string at = Join(path, key);
    // A number written with a fraction, such as 3.0, is a float to the parser and is refused here,
    // even though its value is whole.
    if (!v->is_number_integer()) return Repair(at, "expected a whole number, found " + Shown(*v), std::to_string(out));
    // Large unsigned values are compared unsigned, because 18446744073709551615 read as a signed
    // number would be -1 and pass a minimum of -1. The unsigned branch does not test `min`, which
    // holds as long as callers pass a minimum of 0 or less.
    const bool inRange = v->is_number_unsigned() ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(max)
                                                 : v->get<std::int64_t>() >= min && v->get<std::int64_t>() <= max;
    if (!inRange)
      return Repair(at, "out of range (" + std::to_string(min) + " to " + std::to_string(max) + "), found " + v->dump(),
                    std::to_string(out));
    // The range test above has already bounded the value to 32 bits, so the cast loses nothing.
    out = static_cast<std::int32_t>(v->get<std::int64_t>());
  }

  void Bool(const json& obj, const std::string& path, const char* key, bool& out) const {
    const json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_boolean()) return Repair(Join(path, key), "expected true or false, found " + Shown(*v), out ? "true" : "false");
    out = v->get<bool>();
  }

  void Text(const json& obj, const std::string& path, const char* key, std::string& out) const {
    const json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_string()) return Repair(Join(path, key), "expected text, found " + Shown(*v), "\"" + out + "\"");
    out = v->get<std::string>();
  }

  // The object under `key`, or null when it is absent or (repaired) not an object.
  const json* Object(const json& obj, const std::string& path, const char* key) const {
    const json* v = Member(obj, key);
    if (v && !v->is_object()) {
      Repair(Join(path, key), "expected an object, found " + Shown(*v), "the new record's values");
      return nullptr;
    }
    return v;
  }

  // A list member replaces the list; each element starts as a new record of its type, and an
  // element that is not an object is left out.
  template <typename T, typename ReadElement>
  void List(const json& obj, const std::string& path, const char* key, std::vector<T>& out, ReadElement read) const {
    const json* v = Member(obj, key);
    if (!v) return;
    if (!v->is_array()) return Repair(Join(path, key), "expected a list, found " + Shown(*v), "the new record's list");
    // The new record's entries go as soon as a list is present: "cars": [] yields no cars, while a
    // text without "cars" keeps car 0.
    out.clear();
    for (std::size_t i = 0; i < v->size(); ++i) {
      // The index is the position in the stored list, so elements left out still count and the
      // path leads to the right place in the text.
      std::string p = Join(path, key) + "[" + std::to_string(i) + "]";
      const json& element = (*v)[i];
      if (!element.is_object()) {
        Repair(p, "expected an object, found " + Shown(element), "nothing (left out)");
        continue;
      }
      // The default constructor supplies the fallbacks: a car without a "wheels" member keeps its
      // stock wheel.
      T item;
      read(*this, element, p, item);
      out.push_back(std::move(item));
    }
  }

  // A short sight of a wrong value for the warning.
  static std::string Shown(const json& v) {
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    // Text over 40 bytes is cut to 37 plus three dots, so the result is at most 40 bytes long.
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
  }
};

void ReadItem(const Reader& r, const json& obj, const std::string& path, UserItemBaseData& item) {
  r.Int(obj, path, "id", item.id);
  // No lower bound, since a payment larger than the amount owed leaves a negative number here.
  r.Int(obj, path, "currentUnlockAmount", item.currentUnlockAmount);
  r.Bool(obj, path, "isUnlocked", item.isUnlocked);
}

// For element types with base members only. Members of their own would stay at their defaults
// without a note.
template <typename T>
void ReadPlainItem(const Reader& r, const json& obj, const std::string& path, T& item) {
  ReadItem(r, obj, path, item);
}

void ReadCar(const Reader& r, const json& obj, const std::string& path, UserCarData& car) {
  ReadItem(r, obj, path, car);
  r.Text(obj, path, "carColor", car.carColor);
  r.Int(obj, path, "wheelID", car.wheelID, -1);  // -1: a wheel chosen for a locked car
  r.List(obj, path, "wheels", car.wheels, ReadPlainItem<UserWheelData>);
}

// The star limit is a template argument so that the function keeps the four parameters List calls
// with. A main mission stored with 5 stars fails the 0 to 3 test and stays at 0.
template <typename T, int MaxStars>
void ReadMission(const Reader& r, const json& obj, const std::string& path, T& mission) {
  r.Text(obj, path, "missionType", mission.missionType);
  r.Int(obj, path, "missionStar", mission.missionStar, 0, MaxStars);
}

void ReadLevel(const Reader& r, const json& obj, const std::string& path, UserLevelData& level) {
  r.Int(obj, path, "levelID", level.levelID, 0);
  if (const json* main = r.Object(obj, path, "mainMission"))
    ReadMission<UserLevelDataMainMission, 3>(r, *main, Join(path, "mainMission"), level.mainMission);
  r.List(obj, path, "subMissions", level.subMissions, ReadMission<UserLevelDataSubMission, 1>);
}

void ReadSeason(const Reader& r, const json& obj, const std::string& path, UserRampSeasonData& season) {
  ReadItem(r, obj, path, season);
  // Taken as stored, not added up again from the levels read below.
  r.Int(obj, path, "totalStar", season.totalStar, 0);
  r.Int(obj, path, "highestLevel", season.highestLevel, 0);
  r.Int(obj, path, "currentLevel", season.currentLevel, 0);
  r.List(obj, path, "levels", season.levels, ReadLevel);
}

}  // namespace

// Both the first-start state and the source of FromJson's fallbacks, so a change here also changes
// what damaged or shorter records are filled with.
UserData::UserData() {
  cars.emplace_back();
  cars.back().isUnlocked = true;
  // The inner braces fill the base in declaration order: id, amount still owed, unlocked.
  for (std::int32_t id : {0, 1, 2}) characters.push_back(UserCharacterData{{id, 0, true}});
  modes.push_back(UserModeData{{static_cast<std::int32_t>(ModeData::ModeType::DodaRamp), 0, true}});
  rampSeason.emplace_back();
  rampSeason.back().isUnlocked = true;
}

std::string UserData::ToJson() const {
  json out = json::object();
  out["coin"] = coin;
  out["highestLevel"] = highestLevel;
  out["currentLevel"] = currentLevel;
  out["currentCar"] = currentCar;
  out["currentCharacter"] = currentCharacter;
  out["currentRampSeason"] = currentRampSeason;
  out["cars"] = WriteList(cars, WriteCar);
  out["characters"] = WriteList(characters, WritePlainItem);
  out["modes"] = WriteList(modes, WritePlainItem);
  out["rampSeason"] = WriteList(rampSeason, WriteSeason);
  out["jumpMode"] = json{{"highestLevel", jumpMode.highestLevel}, {"currentLevel", jumpMode.currentLevel}};
  // Text the player typed (a colour) must not stop the save: bad UTF-8 is replaced.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

UserData UserData::FromJson(const std::string& text, std::vector<std::string>* repairs) {
  // The last argument turns parse exceptions off; bad text gives a discarded value instead, which
  // the next line tests.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) throw UserDataFormatError("not JSON text");
  if (!root.is_object()) throw UserDataFormatError("expected an object at the top");
  const Reader r{repairs};
  UserData data;
  // Empty at the top, so Join gives the bare key: "coin" here, "cars[0].id" further down.
  const std::string path;
  // A stored balance of -5 is refused: coin stays 0 and the note reads "coin: out of range (0 to
  // 2147483647), found -5; using 0".
  r.Int(root, path, "coin", data.coin, 0);
  r.Int(root, path, "highestLevel", data.highestLevel, 0);
  r.Int(root, path, "currentLevel", data.currentLevel, 0);
  r.Int(root, path, "currentCar", data.currentCar);
  r.Int(root, path, "currentCharacter", data.currentCharacter);
  r.Int(root, path, "currentRampSeason", data.currentRampSeason);
  r.List(root, path, "cars", data.cars, ReadCar);
  r.List(root, path, "characters", data.characters, ReadPlainItem<UserCharacterData>);
  r.List(root, path, "modes", data.modes, ReadPlainItem<UserModeData>);
  r.List(root, path, "rampSeason", data.rampSeason, ReadSeason);
  if (const json* jump = r.Object(root, path, "jumpMode")) {
    r.Int(*jump, "jumpMode", "highestLevel", data.jumpMode.highestLevel, 0);
    r.Int(*jump, "jumpMode", "currentLevel", data.jumpMode.currentLevel, 0);
  }
  return data;
}

}  // namespace Base::Tallowin
