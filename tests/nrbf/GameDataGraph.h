/*
 * Builds a complete GameData object graph in memory, for comparison with or conversion to the
 * bytes of a save file. Small helpers name the member types, the field functions return ordered
 * lists of name, type and value, and MakeObject turns such a list into a class object.
 * BuildGameDataGraph joins the parts from the inside out: the level data sits in the profile, and
 * the profile and the configuration sit in the root. The order of the entries is part of the data,
 * because fields are added to an object in exactly the order listed.
 */
#pragma once
// The save file's GameData graph in the generic model, exactly as Mono's BinaryFormatter lays it
// out for the game's records, filled with the values that peer/SavePeer.cs writes and checks.
//
// Layout rules the tables follow (as Mono names members): a record's own fields in declaration
// order (private ones included); then the non-private fields inherited from its bases, nearest
// base first; then, per base, that base's private fields as "<BaseTypeName>+<field>". Enum
// members are declared as Class with the enum's full name and are boxed inline.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/Nrbf.h"

namespace nrbf_test {

// The objects, class-typed members and the enum value built below all carry this one string, so a
// change here alters the whole graph.
inline const std::string kGameAssembly =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// One row of a field table. Type and value are given separately and nothing here checks that they
// agree, so a new row must pair them itself, for example Int32() with a std::int32_t.
struct Field {
  std::string name;  // the name in the stream
  nrbf::MemberType type;
  nrbf::Value value;
};

// These shorthands keep the tables readable; each returns a fresh member type by value.
inline nrbf::MemberType Bool() { return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Boolean); }
inline nrbf::MemberType Int32() { return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32); }
inline nrbf::MemberType Int64() { return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int64); }
inline nrbf::MemberType Single() {
  return nrbf::MemberType::Primitive(nrbf::PrimitiveType::Single);
}
inline nrbf::MemberType Text() { return nrbf::MemberType::String(); }
// Serves for classes and enums alike: the member type is declared the same way, and only the value
// tells an object from an EnumValue.
inline nrbf::MemberType GameClass(const std::string& name) {
  return nrbf::MemberType::Class(name, kGameAssembly);
}

// The format writes a string's length in groups of seven bits, so one byte reaches 127 and this
// longer text needs two. The accented letters and the tick take several bytes each in UTF-8, so a
// length counted in characters would be wrong.
inline const std::string kAbTesting =
    "group=B;variant=ramp_speed_plus;cohort=2024-06;notes=This text is long enough that its "
    "length needs a second byte in the prefix. Ünïcødé ✓";
// Two members of the profile hold this same text, so the graph contains a repeated string.
inline const std::string kAdvertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";

// `GameConfig : Base.GameConfigBase`.
inline std::vector<Field> GameConfigFields() {
  // Private fields of the base carry this prefix. It is part of the member name in the stream, so
  // a lookup without it would not find them.
  const std::string base = "GameConfigBase+";
  // The flags are all true, so one that was skipped and kept C#'s default of false would stand
  // out. Among the floats, 0.1 has no exact binary form and -1.5e-7 is tiny and negative, which
  // shows up lost precision or a lost sign.
  return {
      {"_addMoreHere", Bool(), true},
      {"bundleVersion", Int32(), std::int32_t{120}},
      {"forceVersion", Text(), std::string("2.0.1")},
      {"inAppUpdate", Bool(), true},
      {"FTUE_Play", Bool(), true},
      {"adShowInterFTUE", Int32(), std::int32_t{2}},
      {"adUseBackup", Bool(), true},
      {"adUseBackupRewardInter", Bool(), true},
      {"adUseBackupBannerInter", Bool(), true},
      {"adUseOpenBackup", Bool(), true},
      {"adUseNative", Bool(), true},
      {"adUseInPlay", Bool(), true},
      {"forceInterToReward", Bool(), true},
      {base + "_FTUE_Character", Text(), std::string("char_03")},
      {base + "_FTUE_CharacterSelect", Bool(), true},
      {base + "_FTUE_Level", Text(), std::string("SS1_LV2")},
      {base + "_FTUE_LevelVariant", Text(), std::string("SS1_LV2")},
      {base + "_timePlayToShowAd", Single(), 45.5f},
      {base + "_timePlayToShowAdReduce", Single(), 0.1f},
      {base + "_timeToWaitOpenAd", Single(), 3.25f},
      {base + "_timePlayToShowOpenAd", Single(), 90.0f},
      {base + "_adShowFromLevel", Int32(), std::int32_t{3}},
      {base + "_adInterOnStart", Bool(), true},
      {base + "_adInterOnComplete", Bool(), true},
      {base + "_adUseNativeClickReLoad", Bool(), true},
      {base + "_adUseNativeTimeReLoad", Single(), 30.75f},
      {base + "_adUseNativeBannerHeight", Single(), -1.5e-7f},
      {base + "_rewardLevel", Int32(), std::int32_t{250}},
      {base + "_rewardByAd", Int32(), std::int32_t{500}},
      {base + "_rewardLevelScale", Single(), 0.05f},
      {base + "_reviceCountDown", Int32(), std::int32_t{5}},
      {base + "_reviceCountMax", Int32(), std::int32_t{3}},
      {base + "_reviceNoThankCountDown", Int32(), std::int32_t{2}},
      {base + "_reviceFree", Int32(), std::int32_t{1}},
      {base + "_reviceType", GameClass("Base.CurrencyType"),
       nrbf::EnumValue{"Base.CurrencyType", kGameAssembly, nrbf::PrimitiveType::Int32, 5}},
  };
}

// `Base.LevelData`.
inline std::vector<Field> LevelDataFields() {
  // No name here has a base prefix, since these are all the record's own fields.
  return {
      {"_process", Single(), 0.625f},
      {"_level", Int32(), std::int32_t{17}},
      {"levelMax", Int32(), std::int32_t{120}},
      {"processBase", Int32(), std::int32_t{40}},
      {"processStep", Int32(), std::int32_t{15}},
      {"processScale", Single(), 1.25f},
  };
}

// Adds the fields one by one in list order and returns a shared pointer, so the result can be used
// directly as the value of another object's field.
inline nrbf::ClassObjectPtr MakeObject(const std::string& typeName,
                                       const std::vector<Field>& fields) {
  auto object = std::make_shared<nrbf::ClassObject>(typeName, kGameAssembly);
  for (const Field& field : fields) object->Add(field.name, field.type, field.value);
  return object;
}

// `UserData : Base.UserDataBase : Base.PlayerDataBase`; PlayerDataBase has no private fields.
inline std::vector<Field> UserDataFields() {
  const std::string base = "UserDataBase+";
  // Several numbers sit near the limits of their type. 5000000000 does not fit in 32 bits,
  // 9223372036854775807 is the largest Int64 and its negative is one above the smallest.
  // 2000000001 fits an Int32 but not a float exactly, so a detour through Single would change it.
  return {
      {"totalWin", Int32(), std::int32_t{64}},
      {"totalComplete", Int32(), std::int32_t{80}},
      {"_isFirstTime", Bool(), true},
      {"_levelPoint", Single(), 12.5f},
      {"_winPoint", Single(), 3.0e9f},
      {"_losePoint", Single(), -0.75f},
      {"_winStreak", Int32(), std::int32_t{6}},
      {"_loseStreak", Int32(), std::int32_t{2}},
      {"levelData", GameClass("Base.LevelData"), MakeObject("Base.LevelData", LevelDataFields())},
      {"shield", Single(), 0.3333333f},
      {"nitro", Int32(), std::int32_t{9}},
      {"user_id", Text(), std::string()},
      {"advertising_id", Text(), kAdvertisingId},
      {"appsflyer_id", Text(), std::string("1712345678901-1234567")},
      {"ironSource_id", Text(), kAdvertisingId},
      {"id", Text(), std::string("player-7f3a")},
      {"name", Text(), std::string("Trần Minh Khôi")},
      {"countryCode", Text(), std::string("VN")},
      {base + "_isNew", Bool(), true},
      {base + "_totalSoftCurrency", Int32(), std::int32_t{125000}},
      {base + "_totalSoftEarn", Int32(), std::int32_t{2000000001}},
      {base + "_totalSoftSpend", Int32(), std::int32_t{-3}},
      {base + "_totalHardCurrency", Int32(), std::int32_t{42}},
      {base + "_totalHardEarn", Int32(), std::int32_t{77}},
      {base + "_totalHardSpend", Int32(), std::int32_t{35}},
      {base + "_versionInstall", Int32(), std::int32_t{103}},
      {base + "_versionCurrent", Int32(), std::int32_t{121}},
      {base + "_session", Int32(), std::int32_t{58}},
      {base + "_totalPlay", Int64(), std::int64_t{5000000000}},
      {base + "_totalTimePlay", Int64(), std::int64_t{-9223372036854775807}},
      {base + "_adInterstitial", Int64(), std::int64_t{31}},
      {base + "_adRewarded", Int64(), std::int64_t{12}},
      {base + "_adBanner", Int64(), std::int64_t{9223372036854775807}},
      {base + "_abTesting", Text(), kAbTesting},
  };
}

// The root `GameData` with its configuration and profile.
inline nrbf::ClassObjectPtr BuildGameDataGraph() {
  // Each call builds new objects throughout, so a caller may change its graph without affecting
  // another one.
  return MakeObject(
      "GameData",
      {
          {"gameConfig", GameClass("GameConfig"), MakeObject("GameConfig", GameConfigFields())},
          {"userData", GameClass("UserData"), MakeObject("UserData", UserDataFields())},
      });
}

}  // namespace nrbf_test
