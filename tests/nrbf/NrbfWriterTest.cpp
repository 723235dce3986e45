// The writer: Mono's exact bytes for a graph that exercises its rules, round trips of every value
// kind, and rejection of models that no .NET class could have produced.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "nrbf/GameDataGraph.h"
#include "nrbf/MonoFixture.h"
#include "nrbf/NrbfBytes.h"
#include "platform/serial/Nrbf.h"

namespace {

using nrbf::ClassObject;
using nrbf::ClassObjectPtr;
using nrbf::MemberType;
using nrbf::PrimitiveType;

// Both the root classes and the nested library classes use this one name, so a written graph
// carries a single library record and its members refer to the same library id.
const char* kLib = "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Length of the common prefix. If one vector is a prefix of the other, the shorter length comes
// back: {1,2,3} against {1,2} gives 2. Equal vectors give their size.
std::size_t FirstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(NrbfWriter, WritesMonoFixtureByteForByte) {
  const std::vector<std::uint8_t> expected = nrbf_test::MonoFixtureBytes();
  const std::vector<std::uint8_t> written = nrbf::Write(*nrbf_test::MonoFixtureModel());
  // A non-fatal check, so a size mismatch still lets the next check report the offset where the
  // bytes part.
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected)
      << "first difference at byte " << FirstDifference(written, expected);
}

TEST(NrbfWriter, RewritesWhatItReadsUnchanged) {
  const std::vector<std::uint8_t> mono = nrbf_test::MonoFixtureBytes();
  EXPECT_TRUE(nrbf::Write(*nrbf::Read(mono)) == mono);
  // This graph starts as a model, so its first Write supplies the reference bytes. The check shows
  // that reading and writing again is stable, not that the bytes are Mono's.
  const std::vector<std::uint8_t> game = nrbf::Write(*nrbf_test::BuildGameDataGraph());
  EXPECT_TRUE(nrbf::Write(*nrbf::Read(game)) == game);
}

TEST(NrbfWriter, SmallGraphHasMonosRecordLayout) {
  auto child = std::make_shared<ClassObject>("Child", kLib);
  child->Add("v", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{3});
  ClassObject root("Parent", kLib);
  root.Add("child", MemberType::Class("Child", kLib), child);
  root.Add("name", MemberType::String(), std::string("n"));
  root.Add("none", MemberType::String(), nrbf::Null{});

  nrbf_test::Bytes expected;
  // Ids are handed out as things are met: the root takes 1, the library 2, then the members take 3
  // and 4 in their declared order.
  expected.Header(1).Library(2, kLib);
  expected.ClassStart(1, "Parent", {"child", "name", "none"});
  expected.Bt(nrbf::BinaryType::Class).Bt(nrbf::BinaryType::String).Bt(nrbf::BinaryType::String);
  // Only the class member needs extra type data here: its name and library id. The second I32(2)
  // is the root's own library id, which closes the type block.
  expected.Str("Child").I32(2).I32(2);
  // The child is a forward reference to id 3 and its record follows the root's. The string is
  // written in place with its own id, and null uses up no id.
  expected.Ref(3).String(4, "n").Null();
  // The last two numbers are different things: library id 2, then the value 3 of member v.
  expected.ClassStart(3, "Child", {"v"})
      .Bt(nrbf::BinaryType::Primitive)
      .Pt(PrimitiveType::Int32)
      .I32(2)
      .I32(3);
  expected.End();
  EXPECT_TRUE(nrbf::Write(root) == expected.data());
}

TEST(NrbfWriter, ReferenceBackToTheRootUsesItsId) {
  auto root = std::make_shared<ClassObject>("Loop", kLib);
  root->Add("self", MemberType::Class("Loop", kLib), root);
  // Written before the members are cleared, since the writer must still see the self reference.
  const std::vector<std::uint8_t> bytes = nrbf::Write(*root);
  root->members.clear();  // break the cycle so the test does not leak
  nrbf_test::Bytes expected;
  expected.Header(1).Library(2, kLib).ClassStart(1, "Loop", {"self"});
  // The member's value is a plain reference to id 1, so the writer must have registered the root
  // before it writes the members. Otherwise it would start a second copy without end.
  expected.Bt(nrbf::BinaryType::Class).Str("Loop").I32(2).I32(2).Ref(1).End();
  EXPECT_TRUE(bytes == expected.data());
  // The reader refuses the cycle it describes.
  EXPECT_THROW(nrbf::Read(bytes), nrbf::FormatError);
}

TEST(NrbfWriter, RoundTripsEveryValueKind) {
  // This object is reached by three paths: two root members and the owner field inside point. All
  // three must lead to one object after reading.
  auto inner = std::make_shared<ClassObject>("Inner", kLib);
  inner->Add("x", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{-1});
  auto point = std::make_shared<ClassObject>("Point", kLib);
  point->isValueType = true;
  point->Add("px", MemberType::Primitive(PrimitiveType::Single), 1.5f);
  point->Add("owner", MemberType::Class("Inner", kLib), inner);

  ClassObject root("All", kLib);
  // The declared type and the value are passed separately, so the C++ type of the value must match
  // the PrimitiveType, as in std::uint8_t for Byte.
  auto add = [&root](const char* name, PrimitiveType type, nrbf::Value value) {
    root.Add(name, MemberType::Primitive(type), std::move(value));
  };
  add("b", PrimitiveType::Boolean, false);
  add("u8", PrimitiveType::Byte, std::uint8_t{200});
  add("i8", PrimitiveType::SByte, std::int8_t{-100});
  // The four characters take one, two, three and four bytes in UTF-8, covering each encoded
  // length.
  add("c1", PrimitiveType::Char, nrbf::Char{U'A'});
  add("c2", PrimitiveType::Char, nrbf::Char{U'\u00e9'});
  add("c3", PrimitiveType::Char, nrbf::Char{U'\u20ac'});
  add("c4", PrimitiveType::Char, nrbf::Char{U'\U0001F600'});
  // The largest .NET decimal, 2^96 - 1. It is held as text because no built-in number type would
  // keep all 29 digits.
  add("dec", PrimitiveType::Decimal, nrbf::Decimal{"79228162514264337593543950335"});
  // NaN is not equal to itself under ==, so this member passes only if DeepEqual compares doubles
  // in another way.
  add("d", PrimitiveType::Double, std::numeric_limits<double>::quiet_NaN());
  add("i16", PrimitiveType::Int16, std::int16_t{-2});
  add("i32", PrimitiveType::Int32, std::numeric_limits<std::int32_t>::min());
  add("i64", PrimitiveType::Int64, std::numeric_limits<std::int64_t>::min());
  add("f", PrimitiveType::Single, -0.0f);
  add("ts", PrimitiveType::TimeSpan, nrbf::TimeSpan{-5});
  // The top bit is set, so the value must travel as a full 64-bit pattern.
  add("dt", PrimitiveType::DateTime, nrbf::DateTime{0x8000000000000123ull});
  add("u16", PrimitiveType::UInt16, std::uint16_t{65000});
  add("u32", PrimitiveType::UInt32, std::uint32_t{4000000000u});
  add("u64", PrimitiveType::UInt64, std::numeric_limits<std::uint64_t>::max());
  // Empty and null stand side by side because they must not be merged: one is a string of length
  // 0, the other no string.
  root.Add("empty", MemberType::String(), std::string());
  root.Add("null", MemberType::String(), nrbf::Null{});
  // Lengths are stored in 7-bit groups. 70000 is above 16383, the most two groups can hold, so the
  // prefix takes three bytes.
  root.Add("long", MemberType::String(), std::string(70000, 'z'));
  root.Add("inner", MemberType::Class("Inner", kLib), inner);
  root.Add("again", MemberType::Class("Inner", kLib), inner);
  root.Add("point", MemberType::Class("Point", kLib), point);
  // A null pointer in a class-typed member is a null reference, and what the reader returns for it
  // must compare equal.
  root.Add("nothing", MemberType::Class("Inner", kLib), ClassObjectPtr());
  // 255 is the largest value a Byte enum can hold; the rejection test below uses 256.
  root.Add("small", MemberType::Class("Small", kLib),
           nrbf::EnumValue{"Small", kLib, PrimitiveType::Byte, 255});
  root.Add("wide", MemberType::Class("Wide", kLib),
           nrbf::EnumValue{"Wide", kLib, PrimitiveType::Int64, -9});
  // System types have no library, hence the empty library name in the value.
  root.Add("sysEnum", MemberType::SystemClass("System.DayOfWeek"),
           nrbf::EnumValue{"System.DayOfWeek", "", PrimitiveType::Int32, 3});
  // The member is declared as plain object, so the 64-bit integer type has to be taken from the
  // value itself and stored with it.
  root.Add("boxed", MemberType::Object(), std::int64_t{77});
  root.Add("objText", MemberType::Object(), std::string("o"));
  auto version = std::make_shared<ClassObject>("System.Version", "");
  version->Add("_Major", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{4});
  root.Add("sys", MemberType::SystemClass("System.Version"), version);

  ClassObjectPtr back = nrbf::Read(nrbf::Write(root));
  EXPECT_TRUE(nrbf::DeepEqual(*back, root));
  // Pointers are compared, because two separate copies would have the same contents.
  EXPECT_EQ(back->GetObject("inner"), back->GetObject("again"));
  EXPECT_TRUE(back->GetObject("point")->isValueType);
  EXPECT_EQ(back->GetObject("point")->GetObject("owner"), back->GetObject("inner"));
}

TEST(NrbfWriter, RejectsModelsNoClassCouldProduce) {
  // Each case makes one kind of damage to an otherwise empty root, and the name tells which case
  // failed.
  struct Case {
    const char* name;
    std::function<void(ClassObject&)> spoil;
  };
  const Case cases[] = {
      {"primitive holds string",
       [](ClassObject& o) {
         o.Add("m", MemberType::Primitive(PrimitiveType::Int32), std::string("1"));
       }},
      {"primitive of wrong width",
       [](ClassObject& o) {
         o.Add("m", MemberType::Primitive(PrimitiveType::Int32), std::int64_t{1});
       }},
      {"primitive is null",
       [](ClassObject& o) {
         o.Add("m", MemberType::Primitive(PrimitiveType::Boolean), nrbf::Null{});
       }},
      {"primitive type String",
       [](ClassObject& o) {
         // Value and declared type agree here, yet String is refused as a primitive; text belongs
         // in MemberType::String.
         o.Add("m", MemberType::Primitive(PrimitiveType::String), std::string());
       }},
      {"string holds int",
       [](ClassObject& o) { o.Add("m", MemberType::String(), std::int32_t{1}); }},
      {"class holds string",
       [](ClassObject& o) { o.Add("m", MemberType::Class("C", kLib), std::string("x")); }},
      {"class holds int",
       [](ClassObject& o) { o.Add("m", MemberType::Class("C", kLib), std::int32_t{1}); }},
      {"class without library",
       [](ClassObject& o) { o.Add("m", MemberType::Class("C", ""), nrbf::Null{}); }},
      {"array value",
       [](ClassObject& o) {
         // The declared type and the value are both arrays, so the refusal concerns arrays as such
         // and not a mismatch.
         o.Add("m", MemberType::ObjectArray(), std::make_shared<nrbf::ArrayObject>());
       }},
      {"enum out of range",
       [](ClassObject& o) {
         // One above the Byte maximum of 255.
         o.Add("m", MemberType::Class("E", kLib),
               nrbf::EnumValue{"E", kLib, PrimitiveType::Byte, 256});
       }},
      {"char not a scalar",
       [](ClassObject& o) {
         // 0xD800 is the first surrogate code point, which is not a character by itself and has no
         // valid UTF-8 form.
         o.Add("m", MemberType::Primitive(PrimitiveType::Char), nrbf::Char{0xD800});
       }},
      {"root is a value type", [](ClassObject& o) { o.isValueType = true; }},
      {"two layouts",
       [](ClassObject& o) {
         // Either object would be fine alone. The conflict is that one class name in one library
         // appears with member x and then with member y.
         auto a = std::make_shared<ClassObject>("Same", kLib);
         a->Add("x", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{1});
         auto b = std::make_shared<ClassObject>("Same", kLib);
         b->Add("y", MemberType::Primitive(PrimitiveType::Int32), std::int32_t{1});
         o.Add("a", MemberType::Class("Same", kLib), a);
         o.Add("b", MemberType::Class("Same", kLib), b);
       }},
  };
  for (const Case& c : cases) {
    // A fresh root per case keeps one case's damage out of the next.
    ClassObject root("R", kLib);
    c.spoil(root);
    // A bad model must raise std::invalid_argument; another exception type fails the check too.
    EXPECT_THROW(nrbf::Write(root), std::invalid_argument) << c.name;
  }
}

}  // namespace
