// Field look-up and typed reads, the part of the model a record mapper leans on.
#include <gtest/gtest.h>

#include "platform/serial/Nrbf.h"

namespace {

using nrbf::ClassObject;
using nrbf::MemberType;
using nrbf::PrimitiveType;

// Covers a name that exists both plain and with a base prefix, a name with the prefix alone, a
// null, a string and an enum. DeepEqualSeesEveryDifference addresses members by position (0 is
// "own", 5 is "none"), so new members belong at the end.
ClassObject Derived() {
  ClassObject o("UserData", "Lib");
  o.Add("own", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{1});
  o.Add("shared", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{2});
  o.Add("UserDataBase+shared", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{3});
  o.Add("UserDataBase+_isNew", MemberType::Primitive(PrimitiveType::Boolean), true);
  o.Add("text", MemberType::String(), std::string("t"));
  o.Add("none", MemberType::String(), nrbf::Null{});
  o.Add("kind", MemberType::Class("Base.CurrencyType", "Lib"),
        nrbf::EnumValue{"Base.CurrencyType", "Lib", PrimitiveType::Int32, 5});
  return o;
}

TEST(NrbfModel, FindFieldMatchesPlainNameBeforeBasePrefixedName) {
  ClassObject o = Derived();
  EXPECT_EQ(o.FindField("shared")->name, "shared");
  EXPECT_EQ(o.FindField("_isNew")->name, "UserDataBase+_isNew");
  // Find compares the full stored name, so the short form that FindField accepts yields nullptr
  // here.
  EXPECT_EQ(o.Find("_isNew"), nullptr);
  EXPECT_EQ(o.FindField("isNew"), nullptr);  // a suffix must start right after the '+'
  EXPECT_EQ(o.FindField("+_isNew"), nullptr);
  EXPECT_EQ(o.FindField("missing"), nullptr);
  // The returned pointer refers into the object, so the write changes the member in place. The
  // read below passes true as its fallback, so getting false proves that the stored value was
  // found.
  o.FindField("_isNew")->value = false;
  EXPECT_FALSE(o.GetBool("_isNew", true));
}

// A typed read gives its fallback for an absent member, for a null and for a value of another
// type. There is no widening between integer sizes.
TEST(NrbfModel, TypedReadsFallBackOnMissingOrMistypedMembers) {
  ClassObject o = Derived();
  EXPECT_EQ(o.GetInt32("own", -1), 1);
  EXPECT_EQ(o.GetInt32("missing", -1), -1);
  EXPECT_EQ(o.GetInt64("own", -1), -1);  // an int32 member is not an int64
  EXPECT_EQ(o.GetFloat("text", 2.5f), 2.5f);
  EXPECT_TRUE(o.GetBool("_isNew"));
  EXPECT_EQ(o.GetString("text", "f"), "t");
  EXPECT_EQ(o.GetString("none", "f"), "f");
  EXPECT_TRUE(o.IsNullMember("none"));
  // An absent member is not the same as one that is present and null.
  EXPECT_FALSE(o.IsNullMember("missing"));
  EXPECT_EQ(o.GetEnum("kind", -1), 5);
  // GetEnum also accepts a plain int32 member, while GetObject gives nullptr for an enum, which is
  // stored as an EnumValue and not as a class object.
  EXPECT_EQ(o.GetEnum("own", -1), 1);
  EXPECT_EQ(o.GetEnum("text", -1), -1);
  EXPECT_EQ(o.GetObject("kind"), nullptr);
}

TEST(NrbfModel, DeepEqualSeesEveryDifference) {
  const ClassObject base = Derived();
  EXPECT_TRUE(nrbf::DeepEqual(base, Derived()));
  // Applies one change to a fresh object and compares it with the untouched base, so the changes
  // cannot hide one another.
  auto changed = [&](auto change) {
    ClassObject o = Derived();
    change(o);
    return nrbf::DeepEqual(base, o);
  };
  EXPECT_FALSE(changed([](ClassObject& o) { o.typeName = "Other"; }));
  EXPECT_FALSE(changed([](ClassObject& o) { o.members[0].name = "renamed"; }));
  EXPECT_FALSE(changed(
      [](ClassObject& o) { o.members[0].type = MemberType::Primitive(PrimitiveType::UInt32); }));
  // Still the number 1, but held as another integer type. The line before changes the declared
  // type and leaves the value alone.
  EXPECT_FALSE(changed([](ClassObject& o) { o.members[0].value = std::uint32_t{1}; }));
  EXPECT_FALSE(
      changed([](ClassObject& o) { o.members[5].value = std::string(); }));  // null vs empty
  EXPECT_FALSE(changed([](ClassObject& o) { o.members.pop_back(); }));
  EXPECT_FALSE(changed([](ClassObject& o) { o.isValueType = true; }));
}

}  // namespace
