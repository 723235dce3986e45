/*
 * Turns the save record into JSON and back by letting each record class visit its fields with one
 * of two functors. Emit writes a field into an ordered object; Take looks the field up by name and
 * stores it, with one overload per field type choosing the conversion. Nested level data goes
 * through the same functors again. While reading, the names asked for are gathered, and the
 * members left over are reported once the classes of a record have been visited. A value that does
 * not fit throws midway, so fields read before it keep their new values.
 */
#include "data/GameDataJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>

namespace GameDataJson {

namespace {

using Base::FieldAccess;
using nlohmann::json;
using nlohmann::ordered_json;

// ---- writing ------------------------------------------------------------------------------------

// The shortest decimal that reads back as the same float, so 0.05f shows as 0.05.
ordered_json FloatJson(float value) {
  // JSON has no number for these, so they travel as texts that Take's float overload turns back.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Ample for the shortest form of a float: a long one such as -1.17549435e-38 takes 15
  // characters, which leaves room for the terminator.
  char text[32];
  // to_chars writes no terminating zero, but strtod needs one, hence the store that follows.
  auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  // Converting 0.05f straight to double would print as 0.05000000074505806. Parsing the text
  // "0.05" gives the double nearest to 0.05, which prints short.
  return std::strtod(text, nullptr);
}

// Declared ahead because Emit calls it and its body in turn uses Emit.
ordered_json LevelDataJson(const Base::LevelData& level);

// Ignores the access level, so private members are written like public ones. It holds the target
// by reference, which lets several visitors fill the same object in turn.
struct Emit {
  ordered_json& object;

  void operator()(FieldAccess, const char* name, const bool& v) { object[name] = v; }
  void operator()(FieldAccess, const char* name, const std::int32_t& v) { object[name] = v; }
  void operator()(FieldAccess, const char* name, const std::int64_t& v) { object[name] = v; }
  void operator()(FieldAccess, const char* name, const float& v) { object[name] = FloatJson(v); }
  // An absent text is written as null rather than left out, so that reading it back clears the
  // field instead of keeping an older text.
  void operator()(FieldAccess, const char* name, const std::optional<std::string>& v) {
    object[name] = v ? ordered_json(*v) : ordered_json(nullptr);
  }
  void operator()(FieldAccess, const char* name, const Base::CurrencyType& v) {
    object[name] = static_cast<std::int32_t>(v);
  }
  void operator()(FieldAccess, const char* name, const Base::LevelData& v) { object[name] = LevelDataJson(v); }
};

ordered_json LevelDataJson(const Base::LevelData& level) {
  // A default-constructed value would be null; this makes it an object from the start.
  ordered_json object = ordered_json::object();
  Base::LevelData::VisitOwnFields(level, Emit{object});
  return object;
}

// ---- reading ------------------------------------------------------------------------------------

[[noreturn]] void Invalid(const std::string& path, const char* expected) {
  throw std::invalid_argument(path + ": expected " + expected);
}

void ReadLevelData(const json& object, const std::string& path, Base::LevelData& out,
                   std::vector<std::string>& unknown);

// Lookups in an array or a number would simply find nothing, and such values have no keys to list,
// so the wrong kind is rejected before the fields are visited.
void ExpectObject(const json& object, const std::string& path) {
  if (!object.is_object()) Invalid(path, "an object");
}

// Members of `object` that no field claimed.
void CollectUnknown(const json& object, const std::set<std::string>& known, const std::string& path,
                    std::vector<std::string>& unknown) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!known.contains(it.key())) unknown.push_back(path + "." + it.key());
}

// Reads one record's fields from `object`. `known` and `unknown` are references because separate
// visitors for the base and derived classes add to the same sets. A member missing from the JSON
// leaves its field alone.
struct Take {
  const json& object;
  std::string path;
  std::set<std::string>& known;
  std::vector<std::string>& unknown;

  const json* Find(const char* name) {
    // Noted even when the object lacks the name; CollectUnknown walks the object's own keys, so
    // surplus names do no harm.
    known.insert(name);
    auto it = object.find(name);
    // Points into `object` without copying, so it is good only as long as that JSON value lives
    // unchanged.
    return it == object.end() ? nullptr : &*it;
  }
  std::string Where(const char* name) const { return path + "." + name; }

  template <typename T>
  void Integer(const char* name, T& field, const char* expected) {
    const json* value = Find(name);
    if (!value) return;
    // Must be tested first, because is_number_integer is also true for unsigned values. Read as
    // signed, 18446744073709551615 would become -1 and pass the range check. Here 2147483648 is
    // refused for a 32-bit field, whose maximum is 2147483647.
    if (value->is_number_unsigned()) {
      auto n = value->get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) Invalid(Where(name), expected);
      field = static_cast<T>(n);
    } else if (value->is_number_integer()) {
      auto n = value->get<std::int64_t>();
      // Matters for 32-bit fields, where -2147483649 is refused; a 64-bit field can hold whatever
      // was read.
      if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) Invalid(Where(name), expected);
      field = static_cast<T>(n);
    } else {
      // Also refuses 3.0, which the library stores as a floating-point number although it is
      // whole.
      Invalid(Where(name), expected);
    }
  }

  void operator()(FieldAccess, const char* name, bool& v) {
    const json* value = Find(name);
    if (!value) return;
    if (!value->is_boolean()) Invalid(Where(name), "true or false");
    v = value->get<bool>();
  }
  void operator()(FieldAccess, const char* name, std::int32_t& v) { Integer(name, v, "a 32-bit integer"); }
  void operator()(FieldAccess, const char* name, std::int64_t& v) { Integer(name, v, "a 64-bit integer"); }
  void operator()(FieldAccess, const char* name, float& v) {
    const json* value = Find(name);
    if (!value) return;
    if (value->is_number()) {
      double number = value->get<double>();
      // Checked before the cast, since converting an out-of-range double to float is undefined.
      // 1e39 is refused, as the largest float is about 3.4e38; an infinity already held as a
      // number passes.
      if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
        Invalid(Where(name), "a number in the range of a float");
      v = static_cast<float>(number);
    } else if (value->is_string() && value->get<std::string>() == "NaN") {
      v = std::numeric_limits<float>::quiet_NaN();
    } else if (value->is_string() && value->get<std::string>() == "Infinity") {
      v = std::numeric_limits<float>::infinity();
    } else if (value->is_string() && value->get<std::string>() == "-Infinity") {
      v = -std::numeric_limits<float>::infinity();
    } else {
      Invalid(Where(name), "a number");
    }
  }
  void operator()(FieldAccess, const char* name, std::optional<std::string>& v) {
    const json* value = Find(name);
    if (!value) return;
    // Null clears the text, whereas a missing member returned above and kept it.
    if (value->is_null())
      v.reset();
    else if (value->is_string())
      v = value->get<std::string>();
    else
      Invalid(Where(name), "a text or null");
  }
  void operator()(FieldAccess access, const char* name, Base::CurrencyType& v) {
    // Starts from the current value so that a missing member, which leaves `number` alone, writes
    // the same value back.
    std::int32_t number = static_cast<std::int32_t>(v);
    (*this)(access, name, number);
    v = static_cast<Base::CurrencyType>(number);
  }
  void operator()(FieldAccess, const char* name, Base::LevelData& v) {
    const json* value = Find(name);
    // Null counts as missing here: the level is a plain member and has no absent state.
    if (!value || value->is_null()) return;
    ReadLevelData(*value, Where(name), v, unknown);
  }
};

void ReadLevelData(const json& object, const std::string& path, Base::LevelData& out,
                   std::vector<std::string>& unknown) {
  ExpectObject(object, path);
  // A level gets its own set, since its names are separate from those of the record that contains
  // it.
  std::set<std::string> known;
  Base::LevelData::VisitOwnFields(out, Take{object, path, known, unknown});
  CollectUnknown(object, known, path, unknown);
}

void ReadGameConfig(const json& object, GameConfig& out, std::vector<std::string>& unknown) {
  const std::string path = "gameConfig";
  ExpectObject(object, path);
  std::set<std::string> known;
  // The upcast makes the visited type the base record, whose own fields that call covers.
  Base::GameConfigBase& base = out;
  Base::GameConfigBase::VisitOwnFields(base, Take{object, path, known, unknown});
  GameConfig::VisitOwnFields(out, Take{object, path, known, unknown});
  // Has to follow both visits; run between them, it would report the derived class's members as
  // unknown.
  CollectUnknown(object, known, path, unknown);
}

void ReadUserData(const json& object, UserData& out, std::vector<std::string>& unknown) {
  const std::string path = "userData";
  ExpectObject(object, path);
  std::set<std::string> known;
  Base::PlayerDataBase& playerBase = out;
  Base::UserDataBase& userBase = out;
  Base::PlayerDataBase::VisitOwnFields(playerBase, Take{object, path, known, unknown});
  Base::UserDataBase::VisitOwnFields(userBase, Take{object, path, known, unknown});
  UserData::VisitOwnFields(out, Take{object, path, known, unknown});
  // Waits for the three visits above, which share one set of known names.
  CollectUnknown(object, known, path, unknown);
}

}  // namespace

ordered_json ToJson(const GameConfig& config) {
  ordered_json object = ordered_json::object();
  const Base::GameConfigBase& base = config;
  // ordered_json keeps insertion order, so the order of these visits is the order of the output.
  Base::GameConfigBase::VisitOwnFields(base, Emit{object});
  GameConfig::VisitOwnFields(config, Emit{object});
  return object;
}

ordered_json ToJson(const UserData& user) {
  ordered_json object = ordered_json::object();
  const Base::PlayerDataBase& playerBase = user;
  const Base::UserDataBase& userBase = user;
  Base::PlayerDataBase::VisitOwnFields(playerBase, Emit{object});
  Base::UserDataBase::VisitOwnFields(userBase, Emit{object});
  UserData::VisitOwnFields(user, Emit{object});
  return object;
}

ordered_json ToJson(const GameData& data) {
  ordered_json root = ordered_json::object();
  // A missing part becomes null, which FromJson skips: reading it back keeps the part `out`
  // already has.
  root["gameConfig"] = data.gameConfig ? ToJson(*data.gameConfig) : ordered_json(nullptr);
  root["userData"] = data.userData ? ToJson(*data.userData) : ordered_json(nullptr);
  return root;
}

std::vector<std::string> FromJson(const json& json, GameData& out) {
  if (!json.is_object()) throw std::invalid_argument("the save file's JSON must be an object");
  std::vector<std::string> unknown;
  // Both parts exist afterwards, even if the JSON names neither. Parts already present are filled
  // in place, so copies of this GameData that share them see the change.
  if (!out.gameConfig) out.gameConfig = std::make_shared<GameConfig>();
  if (!out.userData) out.userData = std::make_shared<UserData>();
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() == "gameConfig") {
      if (!it->is_null()) ReadGameConfig(*it, *out.gameConfig, unknown);
    } else if (it.key() == "userData") {
      if (!it->is_null()) ReadUserData(*it, *out.userData, unknown);
    } else {
      // Top-level names are reported bare, with no path in front.
      unknown.push_back(it.key());
    }
  }
  return unknown;
}

}  // namespace GameDataJson
