// The reader against hand-written streams of every record kind BinaryFormatter produces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nrbf/MonoFixture.h"
#include "nrbf/NrbfBytes.h"
#include "platform/serial/Nrbf.h"

namespace {

using nrbf::BinaryType;
using nrbf::ClassObjectPtr;
using nrbf::PrimitiveType;
using nrbf::RecordType;
using nrbf_test::Bytes;

const char* kLib = "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

ClassObjectPtr ReadBytes(const Bytes& bytes) { return nrbf::Read(bytes.data()); }

// "Child" with one int member `v`, as a full record with the given id.
Bytes& ChildRecord(Bytes& b, std::int32_t id, std::int32_t v) {
  // Uses library id 2, so the stream must already have declared it. Returning the builder lets a
  // caller add End() directly.
  return b.ClassStart(id, "Child", {"v"})
      .Bt(BinaryType::Primitive)
      .Pt(PrimitiveType::Int32)
      .I32(2)
      .I32(v);
}

TEST(NrbfReader, ReadsEveryPrimitiveTypeInline) {
  Bytes b;
  b.Header().Library(2, kLib).ClassStart(1, "Prims",
                                         {"b", "u8", "i8", "c", "d", "f", "i16", "u16", "i32",
                                          "u32", "i64", "u64", "ts", "dt", "dec"});
  // The order must match the member names above, since names, types and values are paired by
  // position.
  const PrimitiveType types[] = {
      PrimitiveType::Boolean,  PrimitiveType::Byte,     PrimitiveType::SByte,
      PrimitiveType::Char,     PrimitiveType::Double,   PrimitiveType::Single,
      PrimitiveType::Int16,    PrimitiveType::UInt16,   PrimitiveType::Int32,
      PrimitiveType::UInt32,   PrimitiveType::Int64,    PrimitiveType::UInt64,
      PrimitiveType::TimeSpan, PrimitiveType::DateTime, PrimitiveType::Decimal};
  // The wire lists the binary types of all members first and their extra info afterwards, so the
  // two loops cannot be merged into one.
  for (std::size_t i = 0; i < std::size(types); ++i) b.Bt(BinaryType::Primitive);
  for (PrimitiveType type : types) b.Pt(type);
  b.I32(2);
  b.U8(1).U8(0xFE).U8(0x80).Raw({0xE2, 0x9C, 0x93});          // true, 254, -128, U+2713
  b.Raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});                      // 1.5
  b.F32(-2.25f).Raw({0x00, 0x80}).Raw({0xFF, 0xFF}).I32(-7);  // int16 -32768, uint16 65535
  b.Raw({0xFF, 0xFF, 0xFF, 0xFF});                            // uint32 max
  b.Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});    // int64 max
  b.Raw({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});    // uint64 max - 1
  // Ten ticks for the time span, then a date whose 64 bits hold the tick count 1 and a kind in the
  // top two bits. The test expects them back as one raw number, 0x4000000000000001.
  b.Raw({10, 0, 0, 0, 0, 0, 0, 0}).Raw({1, 0, 0, 0, 0, 0, 0, 0x40});
  // A decimal travels as text, so the trailing zero of -12.50 must survive.
  b.Str("-12.50");
  b.End();

  ClassObjectPtr root = ReadBytes(b);
  EXPECT_EQ(root->typeName, "Prims");
  EXPECT_EQ(root->libraryName, kLib);
  EXPECT_TRUE(root->GetBool("b"));
  EXPECT_EQ(root->GetByte("u8"), 254);
  // std::get throws if the variant holds another alternative, so these lines check the stored type
  // along with the value.
  EXPECT_EQ(std::get<std::int8_t>(root->Find("i8")->value), -128);
  EXPECT_EQ(std::get<nrbf::Char>(root->Find("c")->value).value, U'\u2713');
  EXPECT_EQ(root->GetDouble("d"), 1.5);
  EXPECT_EQ(root->GetFloat("f"), -2.25f);
  EXPECT_EQ(root->GetInt16("i16"), -32768);
  EXPECT_EQ(std::get<std::uint16_t>(root->Find("u16")->value), 65535);
  EXPECT_EQ(root->GetInt32("i32"), -7);
  EXPECT_EQ(std::get<std::uint32_t>(root->Find("u32")->value), 0xFFFFFFFFu);
  EXPECT_EQ(root->GetInt64("i64"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(std::get<std::uint64_t>(root->Find("u64")->value), 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(std::get<nrbf::TimeSpan>(root->Find("ts")->value).ticks, 10);
  EXPECT_EQ(std::get<nrbf::DateTime>(root->Find("dt")->value).raw, 0x4000000000000001ull);
  EXPECT_EQ(std::get<nrbf::Decimal>(root->Find("dec")->value).text, "-12.50");
  EXPECT_EQ(root->Find("dec")->type, nrbf::MemberType::Primitive(PrimitiveType::Decimal));
}

TEST(NrbfReader, KeepsNullDistinctFromEmptyString) {
  Bytes b;
  b.Header().Library(2, kLib).ClassStart(1, "S", {"empty", "none", "text"});
  b.Bt(BinaryType::String).Bt(BinaryType::String).Bt(BinaryType::String).I32(2);
  b.String(3, "").Null().String(4, "x").End();
  ClassObjectPtr root = ReadBytes(b);
  // An empty string is a value of its own. GetString falls back for the null member, which alone
  // would not tell it apart from an absent one, hence the IsNullMember checks.
  EXPECT_EQ(std::get<std::string>(root->Find("empty")->value), "");
  EXPECT_TRUE(root->IsNullMember("none"));
  EXPECT_FALSE(root->IsNullMember("empty"));
  EXPECT_EQ(root->GetString("none", "fallback"), "fallback");
  EXPECT_EQ(root->GetString("text"), "x");
}

// The child's record may come after the root's (as Mono writes) or before it.
TEST(NrbfReader, ResolvesReferencesForwardAndBackward) {
  // The header names the root by id, so the root is found even when the child's record stands
  // first in the stream. Both orders must give the same graph.
  for (bool childFirst : {false, true}) {
    SCOPED_TRACE(childFirst ? "child first" : "child after");
    Bytes b;
    b.Header(1).Library(2, kLib);
    if (childFirst) ChildRecord(b, 3, 42);
    // "Child" with the first 2 is the declared type of the member, and the second 2 is the library
    // of "Parent". The value is just a reference to id 3.
    b.ClassStart(1, "Parent", {"child"}).Bt(BinaryType::Class).Str("Child").I32(2).I32(2).Ref(3);
    if (!childFirst) ChildRecord(b, 3, 42);
    b.End();
    ClassObjectPtr root = ReadBytes(b);
    ASSERT_EQ(root->typeName, "Parent");
    ClassObjectPtr child = root->GetObject("child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetInt32("v"), 42);
    EXPECT_EQ(root->Find("child")->type, nrbf::MemberType::Class("Child", kLib));
  }
}

TEST(NrbfReader, ReadsNestedObjectWrittenInline) {
  Bytes b;
  b.Header()
      .Library(2, kLib)
      .ClassStart(1, "Parent", {"child"})
      .Bt(BinaryType::Class)
      .Str("Child")
      .I32(2)
      .I32(2);
  // The child's record stands where the member's value is expected, directly after the parent's
  // library id, so no reference is involved.
  ChildRecord(b, 3, 7).End();
  EXPECT_EQ(ReadBytes(b)->GetObject("child")->GetInt32("v"), 7);
}

TEST(NrbfReader, ClassWithIdReusesEarlierMetadata) {
  Bytes b;
  b.Header().Library(2, kLib).ClassStart(1, "Pair", {"a", "b"});
  b.Bt(BinaryType::Class)
      .Bt(BinaryType::Class)
      .Str("Child")
      .I32(2)
      .Str("Child")
      .I32(2)
      .I32(2)
      .Ref(3)
      .Ref(4);
  ChildRecord(b, 3, 10);
  // The record holds a new id, the id of the object whose metadata it reuses, and then the values.
  // Names, types and library come from object 3, so 20 is read as the int member "v" of a "Child"
  // with id 4.
  b.Rec(RecordType::ClassWithId).I32(4).I32(3).I32(20).End();
  ClassObjectPtr root = ReadBytes(b);
  ClassObjectPtr second = root->GetObject("b");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->typeName, "Child");
  EXPECT_EQ(second->libraryName, kLib);
  EXPECT_EQ(second->GetInt32("v"), 20);
  EXPECT_EQ(root->GetObject("a")->GetInt32("v"), 10);
}

TEST(NrbfReader, SharedObjectsAndStringsResolveToOneValue) {
  // x.a and x.b name the same object; the string of s1 is referenced from s2 and from a string
  // record that only appears at top level after the root.
  Bytes b;
  b.Header().Library(2, kLib).ClassStart(1, "Shared", {"a", "b", "s1", "s2", "s3"});
  b.Bt(BinaryType::Class)
      .Bt(BinaryType::Class)
      .Bt(BinaryType::String)
      .Bt(BinaryType::String)
      .Bt(BinaryType::String);
  b.Str("Child").I32(2).Str("Child").I32(2).I32(2);
  // One reference points back to a string already read (4), the others point forward to records
  // that come after the root (3 and 5).
  b.Ref(3).Ref(3).String(4, "same").Ref(4).Ref(5);
  ChildRecord(b, 3, 1).String(5, "later").End();
  ClassObjectPtr root = ReadBytes(b);
  // Compares pointers, so two equal copies would not pass.
  EXPECT_EQ(root->GetObject("a"), root->GetObject("b"));
  EXPECT_EQ(root->GetString("s1"), "same");
  EXPECT_EQ(root->GetString("s2"), "same");
  EXPECT_EQ(root->GetString("s3"), "later");
}

TEST(NrbfReader, KeepsUnknownMembersAndIgnoresBytesAfterMessageEnd) {
  Bytes b;
  b.Header().Library(2, kLib).ClassStart(1, "Config", {"known", "extra"});
  // Both binary types come first, and then the extra info of the Int32 alone, because a string
  // member carries none.
  b.Bt(BinaryType::Primitive).Bt(BinaryType::String).Pt(PrimitiveType::Int32).I32(2);
  b.I32(5).String(3, "surprise").End();
  b.Raw({0xDE, 0xAD, 0xBE, 0xEF, 0x05, 0xFF});  // an older, longer graph left behind the end
  ClassObjectPtr root = ReadBytes(b);
  ASSERT_EQ(root->members.size(), 2u);
  EXPECT_EQ(root->GetInt32("known"), 5);
  EXPECT_EQ(root->GetString("extra"), "surprise");
}

TEST(NrbfReader, ReadsUntypedAndSystemClassRecords) {
  // ClassWithMembers carries no member types: every value is a record of its own.
  Bytes b;
  b.Header().Library(2, kLib);
  // The record has five names and a library id but no type block, so the values start right after
  // the 2.
  b.Rec(RecordType::ClassWithMembers)
      .I32(1)
      .Str("Loose")
      .I32(5)
      .Str("n")
      .Str("s")
      .Str("o")
      .Str("sys")
      .Str("sys2")
      .I32(2);
  // Without a declared type, a primitive needs a record that names its own type before the eight
  // value bytes.
  b.Rec(RecordType::MemberPrimitiveTyped).Pt(PrimitiveType::Int64).Raw({9, 0, 0, 0, 0, 0, 0, 0});
  b.String(3, "t").Null();
  // A system class record has no library id, so the values 4 and 8 follow the type info directly.
  b.Rec(RecordType::SystemClassWithMembersAndTypes)
      .I32(4)
      .Str("System.Version")
      .I32(2)
      .Str("_Major")
      .Str("_Minor");
  b.Bt(BinaryType::Primitive)
      .Bt(BinaryType::Primitive)
      .Pt(PrimitiveType::Int32)
      .Pt(PrimitiveType::Int32);
  b.I32(4).I32(8);
  // This kind lacks both the type block and the library id: after the name "_a" comes the value
  // record at once.
  b.Rec(RecordType::SystemClassWithMembers).I32(5).Str("System.Guid").I32(1).Str("_a");
  b.Rec(RecordType::MemberPrimitiveTyped).Pt(PrimitiveType::Int32).I32(-1).End();
  ClassObjectPtr root = ReadBytes(b);
  EXPECT_EQ(root->GetInt64("n"), 9);
  // The declared type is Object although the value is an int64, because the record itself said
  // nothing about the member's type.
  EXPECT_EQ(root->Find("n")->type, nrbf::MemberType::Object());
  EXPECT_EQ(root->GetString("s"), "t");
  EXPECT_TRUE(root->IsNullMember("o"));
  ClassObjectPtr version = root->GetObject("sys");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->typeName, "System.Version");
  // The library name of a system class reads as an empty string.
  EXPECT_EQ(version->libraryName, "");
  EXPECT_EQ(version->GetInt32("_Minor"), 8);
  ClassObjectPtr guid = root->GetObject("sys2");
  ASSERT_NE(guid, nullptr);
  EXPECT_EQ(guid->libraryName, "");
  EXPECT_EQ(guid->GetInt32("_a"), -1);
}

TEST(NrbfReader, LibraryRecordMayPrecedeAMemberValue) {
  Bytes b;
  b.Header().Library(2, kLib).ClassStart(1, "Holder", {"o"}).Bt(BinaryType::Object).I32(2);
  // The library record stands between the holder's declaration and the value of "o". It must be
  // taken in as a declaration and must not count as the value, so that the class record behind it
  // can use library 5.
  b.Library(5, "Other").Rec(RecordType::ClassWithMembersAndTypes).I32(3).Str("Far").I32(1).Str("v");
  b.Bt(BinaryType::Primitive).Pt(PrimitiveType::Int32).I32(5).I32(11).End();
  ClassObjectPtr far = ReadBytes(b)->GetObject("o");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->libraryName, "Other");
  EXPECT_EQ(far->GetInt32("v"), 11);
}

TEST(NrbfReader, ReadsMonoFixtureAsTheGraphMonoWrote) {
  ClassObjectPtr root = nrbf::Read(nrbf_test::MonoFixtureBytes());
  EXPECT_TRUE(nrbf::DeepEqual(*root, *nrbf_test::MonoFixtureModel()));
  // Identity survives: a, c and b.next are one object.
  ClassObjectPtr x = root->GetObject("a");
  EXPECT_EQ(root->GetObject("c"), x);
  EXPECT_EQ(root->GetObject("b")->GetObject("next"), x);
  // Enums read as boxed values, the later ones from ClassWithId with negative ids.
  EXPECT_EQ(root->GetEnum("m"), 7);
  EXPECT_EQ(root->GetObject("b")->GetEnum("mode"), 1);
  auto boxed = std::get<nrbf::EnumValue>(root->Find("m")->value);
  EXPECT_EQ(boxed.typeName, "Mode");
  EXPECT_EQ(boxed.underlying, PrimitiveType::Int32);
}

TEST(NrbfReader, ParsesArrayRecords) {
  Bytes b;
  // The four arrays are written inline as the member values, in the order of the names.
  b.Header().Library(2, kLib).ClassStart(1, "Arrays", {"ints", "names", "objs", "grid"});
  b.Bt(BinaryType::PrimitiveArray)
      .Bt(BinaryType::StringArray)
      .Bt(BinaryType::ObjectArray)
      .Bt(BinaryType::Object);
  // The Int32 belongs to the primitive array, the one member type here with extra info. The 2
  // behind it is the library id.
  b.Pt(PrimitiveType::Int32).I32(2);
  b.Rec(RecordType::ArraySinglePrimitive)
      .I32(3)
      .I32(3)
      .Pt(PrimitiveType::Int32)
      .I32(1)
      .I32(2)
      .I32(3);
  // Five elements from three records: the string "a", a run of three nulls, and a reference back
  // to that string.
  b.Rec(RecordType::ArraySingleString)
      .I32(4)
      .I32(5)
      .String(5, "a")
      .Rec(RecordType::ObjectNullMultiple256)
      .U8(3)
      .Ref(5);
  // Four elements: a run of two nulls, a reference to object 8, which is written last in the
  // stream, and the boxed boolean of the next statement.
  b.Rec(RecordType::ArraySingleObject)
      .I32(6)
      .I32(4)
      .Rec(RecordType::ObjectNullMultiple)
      .I32(2)
      .Ref(8);
  b.Rec(RecordType::MemberPrimitiveTyped).Pt(PrimitiveType::Boolean).U8(1);
  // Array kind 2 is rectangular, followed by rank 2 and the lengths 2 and 2. This kind has no
  // lower bounds, so the element type comes next.
  b.Rec(RecordType::BinaryArray)
      .I32(7)
      .U8(2)
      .I32(2)
      .I32(2)
      .I32(2)
      .Bt(BinaryType::Primitive)
      .Pt(PrimitiveType::Int16);
  // Four little-endian int16 values, 1 to 4. They land in one flat list with the last index
  // running fastest, so elements[3] is row 1, column 1.
  b.Raw({1, 0, 2, 0, 3, 0, 4, 0});
  ChildRecord(b, 8, 99).End();

  ClassObjectPtr root = ReadBytes(b);
  auto ints = std::get<nrbf::ArrayObjectPtr>(root->Find("ints")->value);
  ASSERT_EQ(ints->elements.size(), 3u);
  EXPECT_EQ(std::get<std::int32_t>(ints->elements[2]), 3);
  auto names = std::get<nrbf::ArrayObjectPtr>(root->Find("names")->value);
  ASSERT_EQ(names->elements.size(), 5u);
  EXPECT_EQ(std::get<std::string>(names->elements[0]), "a");
  EXPECT_TRUE(nrbf::IsNull(names->elements[3]));
  EXPECT_EQ(std::get<std::string>(names->elements[4]), "a");
  auto objs = std::get<nrbf::ArrayObjectPtr>(root->Find("objs")->value);
  ASSERT_EQ(objs->elements.size(), 4u);
  EXPECT_TRUE(nrbf::IsNull(objs->elements[1]));
  // Element 2 comes after the two nulls that the run was expanded into.
  EXPECT_EQ(std::get<ClassObjectPtr>(objs->elements[2])->GetInt32("v"), 99);
  EXPECT_EQ(std::get<bool>(objs->elements[3]), true);
  auto grid = std::get<nrbf::ArrayObjectPtr>(root->Find("grid")->value);
  EXPECT_EQ(grid->arrayType, nrbf::BinaryArrayType::Rectangular);
  EXPECT_EQ(grid->lengths, (std::vector<std::int32_t>{2, 2}));
  ASSERT_EQ(grid->elements.size(), 4u);
  EXPECT_EQ(std::get<std::int16_t>(grid->elements[3]), 4);
}

TEST(NrbfReader, ReadLimitsAreAdjustable) {
  // Three levels of inline nesting pass with the default depth and fail with a depth of 2.
  Bytes b;
  b.Header().Library(2, kLib);
  // The value of "next" is the following record, so links 1 to 3 are nested and the null closes
  // the third. That is one level more than a maximum depth of 2 allows.
  for (int id = 1; id <= 3; ++id)
    b.ClassStart(id, "Link", {"next"}).Bt(BinaryType::Class).Str("Link").I32(2).I32(2);
  b.Null().End();
  EXPECT_NO_THROW(nrbf::Read(b.data()));
  EXPECT_THROW(nrbf::Read(b.data(), {.maxDepth = 2}), nrbf::FormatError);
}

}  // namespace
