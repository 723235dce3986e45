/*
 * Turns a GameData into a tree of NRBF class objects for saving, and fills a GameData from such a
 * tree on loading. Both directions walk the same VisitOwnFields lists: ToNrbf passes an Emit
 * visitor that appends each field to the record, FromNrbf a Take visitor that looks each field up
 * by name and assigns it. The game's bases are visited separately from the record's own fields,
 * because their private fields carry a prefix. Reading overlays what it finds on existing objects,
 * and a mismatch of type throws std::runtime_error.
 */
#include "data/GameDataNrbf.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

using Base::FieldAccess;
using GameDataNrbf::kGameAssembly;

// These names are written into the save and compared again by ExpectType, so changing one makes
// existing saves fail to load.
const std::string kGameDataType = "GameData";
const std::string kGameConfigType = "GameConfig";
const std::string kUserDataType = "UserData";
const std::string kLevelDataType = "Base.LevelData";
const std::string kCurrencyType = "Base.CurrencyType";

nrbf::MemberType Primitive(nrbf::PrimitiveType type) { return nrbf::MemberType::Primitive(type); }
nrbf::MemberType GameClass(const std::string& name) { return nrbf::MemberType::Class(name, kGameAssembly); }

// Declared ahead because Emit calls it for a nested level record, while its body needs the
// complete Emit.
nrbf::ClassObjectPtr LevelDataObject(const Base::LevelData& level);

// ---- writing ------------------------------------------------------------------------------------

// Appends the fields one class declares, filtered by access and named with a prefix.
struct Emit {
  nrbf::ClassObject& object;
  std::string prefix;
  // Empty lets fields of either access through, as for a record's own class. Bases are visited
  // once per access, since their public and private fields are named differently.
  std::optional<FieldAccess> only;

  bool Skip(FieldAccess access) const { return only && access != *only; }
  void Add(const char* name, nrbf::MemberType type, nrbf::Value value) {
    object.Add(prefix + name, std::move(type), std::move(value));
  }

  // A new field type needs an overload both here and in Take, and the type written must be the one
  // Take asks for: an Int64 written for an int32 field would be refused on reading.
  void operator()(FieldAccess a, const char* name, const bool& v) {
    if (!Skip(a)) Add(name, Primitive(nrbf::PrimitiveType::Boolean), v);
  }
  void operator()(FieldAccess a, const char* name, const std::int32_t& v) {
    if (!Skip(a)) Add(name, Primitive(nrbf::PrimitiveType::Int32), v);
  }
  void operator()(FieldAccess a, const char* name, const std::int64_t& v) {
    if (!Skip(a)) Add(name, Primitive(nrbf::PrimitiveType::Int64), v);
  }
  void operator()(FieldAccess a, const char* name, const float& v) {
    if (!Skip(a)) Add(name, Primitive(nrbf::PrimitiveType::Single), v);
  }
  void operator()(FieldAccess a, const char* name, const std::optional<std::string>& v) {
    if (Skip(a)) return;
    // An unset string is written as an explicit null, not left out: on reading, null clears the
    // field, whereas a missing member would leave its previous value.
    Add(name, nrbf::MemberType::String(), v ? nrbf::Value(*v) : nrbf::Value(nrbf::Null{}));
  }
  void operator()(FieldAccess a, const char* name, const Base::CurrencyType& v) {
    if (Skip(a)) return;
    // Stored as an enumeration that names its own type, with Int32 as the underlying type; the
    // value is only widened to 64 bits because EnumValue is read back that way.
    Add(name, GameClass(kCurrencyType),
        nrbf::EnumValue{kCurrencyType, kGameAssembly, nrbf::PrimitiveType::Int32, static_cast<std::int64_t>(v)});
  }
  void operator()(FieldAccess a, const char* name, const Base::LevelData& v) {
    if (!Skip(a)) Add(name, GameClass(kLevelDataType), LevelDataObject(v));
  }
};

nrbf::ClassObjectPtr LevelDataObject(const Base::LevelData& level) {
  auto object = std::make_shared<nrbf::ClassObject>(kLevelDataType, kGameAssembly);
  Base::LevelData::VisitOwnFields(level, Emit{*object, "", std::nullopt});
  return object;
}

nrbf::ClassObjectPtr GameConfigObject(const GameConfig& config) {
  auto object = std::make_shared<nrbf::ClassObject>(kGameConfigType, kGameAssembly);
  const Base::GameConfigBase& base = config;
  GameConfig::VisitOwnFields(config, Emit{*object, "", std::nullopt});
  // The base is walked twice, first for its public fields under their bare names, then for its
  // private ones under the prefix.
  Base::GameConfigBase::VisitOwnFields(base, Emit{*object, "", FieldAccess::Public});
  Base::GameConfigBase::VisitOwnFields(base, Emit{*object, "GameConfigBase+", FieldAccess::Private});
  return object;
}

nrbf::ClassObjectPtr UserDataObject(const UserData& user) {
  auto object = std::make_shared<nrbf::ClassObject>(kUserDataType, kGameAssembly);
  const Base::UserDataBase& userBase = user;
  const Base::PlayerDataBase& playerBase = user;
  // The order of these five passes is the order of members in the record, so the public fields of
  // both bases must come before the private fields of either.
  UserData::VisitOwnFields(user, Emit{*object, "", std::nullopt});
  Base::UserDataBase::VisitOwnFields(userBase, Emit{*object, "", FieldAccess::Public});
  Base::PlayerDataBase::VisitOwnFields(playerBase, Emit{*object, "", FieldAccess::Public});
  Base::UserDataBase::VisitOwnFields(userBase, Emit{*object, "UserDataBase+", FieldAccess::Private});
  Base::PlayerDataBase::VisitOwnFields(playerBase, Emit{*object, "PlayerDataBase+", FieldAccess::Private});
  return object;
}

// ---- reading ------------------------------------------------------------------------------------

[[noreturn]] void Mistyped(const nrbf::ClassObject& object, const std::string& member, const char* expected) {
  throw std::runtime_error("save file: " + object.typeName + "." + member + " is not " + expected);
}

void ReadLevelData(const nrbf::ClassObject& object, Base::LevelData& out);

// Fills the fields one class declares from the members found under either naming.
struct Take {
  const nrbf::ClassObject& object;
  std::string prefix;  // how this class's private fields are named in a derived record

  // The prefixed name goes first so that a base's private field is not mistaken for a derived
  // member of the same name. With prefix "UserDataBase+", a field "x" is sought as
  // "UserDataBase+x", then through FindField as "x".
  const nrbf::Member* Find(const char* name) const {
    if (!prefix.empty())
      if (const nrbf::Member* member = object.Find(prefix + name)) return member;
    return object.FindField(name);
  }

  template <typename T>
  void Primitive(const char* name, T& field, const char* expected) {
    // A missing member leaves the field as it was. A present one must hold exactly T, as get_if
    // does no conversion: an Int32 does not satisfy an int64 field.
    const nrbf::Member* member = Find(name);
    if (!member) return;
    const T* value = std::get_if<T>(&member->value);
    // Mistyped does not return, so the dereference below is reached only with a value.
    if (!value) Mistyped(object, member->name, expected);
    field = *value;
  }

  void operator()(FieldAccess, const char* name, bool& v) { Primitive(name, v, "a Boolean"); }
  void operator()(FieldAccess, const char* name, std::int32_t& v) { Primitive(name, v, "an Int32"); }
  void operator()(FieldAccess, const char* name, std::int64_t& v) { Primitive(name, v, "an Int64"); }
  void operator()(FieldAccess, const char* name, float& v) { Primitive(name, v, "a Single"); }

  void operator()(FieldAccess, const char* name, std::optional<std::string>& v) {
    const nrbf::Member* member = Find(name);
    if (!member) return;
    // Null is a value in its own right for a string and clears the field; only a missing member
    // keeps it.
    if (nrbf::IsNull(member->value))
      v.reset();
    else if (const std::string* text = std::get_if<std::string>(&member->value))
      v = *text;
    else
      Mistyped(object, member->name, "a String");
  }

  void operator()(FieldAccess, const char* name, Base::CurrencyType& v) {
    const nrbf::Member* member = Find(name);
    if (!member) return;
    std::int64_t number = 0;
    // Accepts the enumeration as Emit writes it, checked by type name, or a bare Int32.
    if (const auto* boxed = std::get_if<nrbf::EnumValue>(&member->value)) {
      if (boxed->typeName != kCurrencyType) Mistyped(object, member->name, kCurrencyType.c_str());
      number = boxed->value;
    } else if (const auto* plain = std::get_if<std::int32_t>(&member->value)) {
      number = *plain;
    } else {
      Mistyped(object, member->name, kCurrencyType.c_str());
    }
    // Checked before narrowing, because the cast would otherwise wrap: 4294967297 would turn into
    // 1.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
      Mistyped(object, member->name, "an Int32 enumeration");
    v = static_cast<Base::CurrencyType>(static_cast<std::int32_t>(number));
  }

  void operator()(FieldAccess, const char* name, Base::LevelData& v) {
    const nrbf::Member* member = Find(name);
    // Missing and null are treated alike here: the level keeps the values it already has.
    if (!member || nrbf::IsNull(member->value)) return;
    const auto* nested = std::get_if<nrbf::ClassObjectPtr>(&member->value);
    if (!nested) Mistyped(object, member->name, kLevelDataType.c_str());
    ReadLevelData(**nested, v);
  }
};

// Compares the type name only; the library name plays no part.
void ExpectType(const nrbf::ClassObject& object, const std::string& type) {
  if (object.typeName != type)
    throw std::runtime_error("save file: found a " + object.typeName + " where a " + type + " belongs");
}

void ReadLevelData(const nrbf::ClassObject& object, Base::LevelData& out) {
  ExpectType(object, kLevelDataType);
  // With an empty prefix, Find goes straight to the bare name.
  Base::LevelData::VisitOwnFields(out, Take{object, ""});
}

void ReadGameConfig(const nrbf::ClassObject& object, GameConfig& out) {
  ExpectType(object, kGameConfigType);
  Base::GameConfigBase& base = out;
  // One pass per class is enough, where writing takes two for a base: Take ignores the access and
  // Find tries both spellings.
  GameConfig::VisitOwnFields(out, Take{object, ""});
  Base::GameConfigBase::VisitOwnFields(base, Take{object, "GameConfigBase+"});
}

void ReadUserData(const nrbf::ClassObject& object, UserData& out) {
  ExpectType(object, kUserDataType);
  // These references view the same object as `out`, so each pass fills that base's part of it in
  // place.
  Base::UserDataBase& userBase = out;
  Base::PlayerDataBase& playerBase = out;
  UserData::VisitOwnFields(out, Take{object, ""});
  Base::UserDataBase::VisitOwnFields(userBase, Take{object, "UserDataBase+"});
  Base::PlayerDataBase::VisitOwnFields(playerBase, Take{object, "PlayerDataBase+"});
}

// A record member: the nested object, or null when missing or null; another value is a fault.
nrbf::ClassObjectPtr Nested(const nrbf::ClassObject& object, const char* name) {
  const nrbf::Member* member = object.Find(name);
  if (!member || nrbf::IsNull(member->value)) return nullptr;
  const auto* nested = std::get_if<nrbf::ClassObjectPtr>(&member->value);
  if (!nested) Mistyped(object, name, "a record");
  return *nested;
}

}  // namespace

nrbf::ClassObjectPtr ToNrbf(const GameData& data) {
  auto root = std::make_shared<nrbf::ClassObject>(kGameDataType, kGameAssembly);
  // A record without its configuration or profile is written with their defaults.
  static const GameConfig kDefaultConfig;
  // Built on the first call and then shared; they are only read, and `data` itself is left without
  // the missing part.
  static const UserData kDefaultUser;
  const GameConfig& config = data.gameConfig ? *data.gameConfig : kDefaultConfig;
  const UserData& user = data.userData ? *data.userData : kDefaultUser;
  root->Add("gameConfig", GameClass(kGameConfigType), GameConfigObject(config));
  root->Add("userData", GameClass(kUserDataType), UserDataObject(user));
  return root;
}

// Objects already in `out` are filled in place, so other holders of them see the new values, and
// members absent from the graph keep what was there. Fields are assigned as they are read: after
// an exception `out` may hold part of the graph.
void FromNrbf(const nrbf::ClassObject& root, GameData& out) {
  ExpectType(root, kGameDataType);
  if (!out.gameConfig) out.gameConfig = std::make_shared<GameConfig>();
  if (!out.userData) out.userData = std::make_shared<UserData>();
  // A missing or null part is skipped, leaving the object ensured above unchanged.
  if (nrbf::ClassObjectPtr config = Nested(root, "gameConfig")) ReadGameConfig(*config, *out.gameConfig);
  if (nrbf::ClassObjectPtr user = Nested(root, "userData")) ReadUserData(*user, *out.userData);
}
