#include "data/Tallowin/UserData.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "data/Tallowin/ModeData.h"

namespace Base::Tallowin {

namespace {

using json = nlohmann::ordered_json;

// ---- writing (members in declaration order, base fields first) ------------------------------

void WriteItem(json& out, const UserItemBaseData& item) {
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
  json out = json::array();
  for (const T& item : items) out.push_back(write(item));
  return out;
}

json WritePlainItem(const UserItemBaseData& item) {
  json out = json::object();
  WriteItem(out, item);
  return out;
}

// ---- reading: absent members keep their value, wrong types throw ---------------------------

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw UserDataFormatError(path + ": " + what);
}

std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

const json* Member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

void Read(const json& obj, const std::string& path, const char* key, std::int32_t& out) {
  const json* v = Member(obj, key);
  if (!v) return;
  if (!v->is_number_integer()) Fail(Join(path, key), "expected a whole number");
  if (v->is_number_unsigned() ? v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                              : (v->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                 v->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
    Fail(Join(path, key), "out of range");
  out = static_cast<std::int32_t>(v->get<std::int64_t>());
}

void Read(const json& obj, const std::string& path, const char* key, bool& out) {
  const json* v = Member(obj, key);
  if (!v) return;
  if (!v->is_boolean()) Fail(Join(path, key), "expected true or false");
  out = v->get<bool>();
}

void Read(const json& obj, const std::string& path, const char* key, std::string& out) {
  const json* v = Member(obj, key);
  if (!v) return;
  if (!v->is_string()) Fail(Join(path, key), "expected text");
  out = v->get<std::string>();
}

const json* ReadObject(const json& obj, const std::string& path, const char* key) {
  const json* v = Member(obj, key);
  if (v && !v->is_object()) Fail(Join(path, key), "expected an object");
  return v;
}

// A list member replaces the list; each element starts as a new record of its type.
template <typename T, typename ReadElement>
void ReadList(const json& obj, const std::string& path, const char* key, std::vector<T>& out, ReadElement read) {
  const json* v = Member(obj, key);
  if (!v) return;
  if (!v->is_array()) Fail(Join(path, key), "expected a list");
  out.clear();
  for (std::size_t i = 0; i < v->size(); ++i) {
    std::string p = Join(path, key) + "[" + std::to_string(i) + "]";
    const json& element = (*v)[i];
    if (!element.is_object()) Fail(p, "expected an object");
    T item;
    read(element, p, item);
    out.push_back(std::move(item));
  }
}

void ReadItem(const json& obj, const std::string& path, UserItemBaseData& item) {
  Read(obj, path, "id", item.id);
  Read(obj, path, "currentUnlockAmount", item.currentUnlockAmount);
  Read(obj, path, "isUnlocked", item.isUnlocked);
}

template <typename T>
void ReadPlainItem(const json& obj, const std::string& path, T& item) {
  ReadItem(obj, path, item);
}

void ReadCar(const json& obj, const std::string& path, UserCarData& car) {
  ReadItem(obj, path, car);
  Read(obj, path, "carColor", car.carColor);
  Read(obj, path, "wheelID", car.wheelID);
  ReadList(obj, path, "wheels", car.wheels, ReadPlainItem<UserWheelData>);
}

template <typename T>
void ReadMission(const json& obj, const std::string& path, T& mission) {
  Read(obj, path, "missionType", mission.missionType);
  Read(obj, path, "missionStar", mission.missionStar);
}

void ReadLevel(const json& obj, const std::string& path, UserLevelData& level) {
  Read(obj, path, "levelID", level.levelID);
  if (const json* main = ReadObject(obj, path, "mainMission")) ReadMission(*main, Join(path, "mainMission"), level.mainMission);
  ReadList(obj, path, "subMissions", level.subMissions, ReadMission<UserLevelDataSubMission>);
}

void ReadSeason(const json& obj, const std::string& path, UserRampSeasonData& season) {
  ReadItem(obj, path, season);
  Read(obj, path, "totalStar", season.totalStar);
  Read(obj, path, "highestLevel", season.highestLevel);
  Read(obj, path, "currentLevel", season.currentLevel);
  ReadList(obj, path, "levels", season.levels, ReadLevel);
}

}  // namespace

UserData::UserData() {
  cars.emplace_back();
  cars.back().isUnlocked = true;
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

UserData UserData::FromJson(const std::string& text) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) throw UserDataFormatError("not JSON text");
  if (!root.is_object()) throw UserDataFormatError("expected an object at the top");
  UserData data;
  const std::string path;
  Read(root, path, "coin", data.coin);
  Read(root, path, "highestLevel", data.highestLevel);
  Read(root, path, "currentLevel", data.currentLevel);
  Read(root, path, "currentCar", data.currentCar);
  Read(root, path, "currentCharacter", data.currentCharacter);
  Read(root, path, "currentRampSeason", data.currentRampSeason);
  ReadList(root, path, "cars", data.cars, ReadCar);
  ReadList(root, path, "characters", data.characters, ReadPlainItem<UserCharacterData>);
  ReadList(root, path, "modes", data.modes, ReadPlainItem<UserModeData>);
  ReadList(root, path, "rampSeason", data.rampSeason, ReadSeason);
  if (const json* jump = ReadObject(root, path, "jumpMode")) {
    Read(*jump, "jumpMode", "highestLevel", data.jumpMode.highestLevel);
    Read(*jump, "jumpMode", "currentLevel", data.jumpMode.currentLevel);
  }
  return data;
}

}  // namespace Base::Tallowin
