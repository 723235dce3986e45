// Broken and hostile streams: each must end in FormatError, never a crash, hang or other error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nrbf/GameDataGraph.h"
#include "nrbf/MonoFixture.h"
#include "nrbf/NrbfBytes.h"
#include "platform/serial/Nrbf.h"

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;
using nrbf_test::Bytes;

// Reads and reports how it ended: "ok", the FormatError text, or "other: ..." for anything else.
std::string Outcome(const std::vector<std::uint8_t>& bytes, const nrbf::ReadLimits& limits = {}) {
  // The limits reach the reader unchanged, so a test can tighten one of them. An exception outside
  // std::exception passes through here and is left for GoogleTest to report.
  try {
    nrbf::Read(bytes, limits);
    return "ok";
  } catch (const nrbf::FormatError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
}

// The chain returns an lvalue reference to the temporary, so std::move turns the copy of its
// vector into a move. Library id 2 is declared here, and the class records built on top of this
// refer to it.
Bytes Start() { return std::move(Bytes().Header().Library(2, "L")); }

// A root "R" with one member of the given declaration, its value bytes to follow.
Bytes Root(BinaryType type, PrimitiveType primitive = PrimitiveType::None) {
  // Extra type info depends on the declaration: a primitive adds its type byte, a class adds its
  // name and library id 2, and the other kinds used here add nothing. The final 2 is the library
  // id of "R" itself, which closes the declaration, so the next bytes the caller appends are the
  // value of "m".
  Bytes b = Start();
  b.ClassStart(1, "R", {"m"}).Bt(type);
  if (type == BinaryType::Primitive) b.Pt(primitive);
  if (type == BinaryType::Class) b.Str("C").I32(2);
  return std::move(b.I32(2));
}

struct Case {
  const char* name;
  // Held as a function, so the bytes are built inside the test body and not when the case list is
  // made.
  std::function<Bytes()> build;
  const char* message;  // part of the FormatError text
};

class Malformed : public ::testing::TestWithParam<Case> {};

TEST_P(Malformed, FailsWithFormatError) {
  const Case& c = GetParam();
  // The temporary builder lives until the end of this full expression, so the reference returned
  // by data() stays valid while Outcome reads it.
  std::string outcome = Outcome(c.build().data());
  EXPECT_NE(outcome, "ok");
  // Searching backwards from position 0 can match at the start alone, which makes this a "begins
  // with" test.
  EXPECT_EQ(outcome.rfind("other", 0), std::string::npos) << outcome;
  EXPECT_NE(outcome.find(c.message), std::string::npos) << outcome;
  // Requiring the offset as well as the message part ties the failure to a place in the stream.
  EXPECT_NE(outcome.find(" at offset "), std::string::npos) << outcome;
}

std::vector<Case> Cases() {
  return {
      {"empty", [] { return Bytes(); }, "truncated"},
      {"no_header", [] { return std::move(Bytes().Library(2, "L").End()); }, "header"},
      {"bad_version",
       [] {
         // The four integers are root id, header id, major and minor version. Here the major
         // version is 2 where Header() writes 1.
         return std::move(
             Bytes().Rec(RecordType::SerializedStreamHeader).I32(1).I32(-1).I32(2).I32(0).End());
       },
       "version"},
      {"no_message_end",
       [] { return std::move(Root(BinaryType::Primitive, PrimitiveType::Int32).I32(1)); },
       "truncated"},
      {"bad_record_type", [] { return std::move(Start().U8(0x20)); }, "record type 32"},
      {"member_record_at_top", [] { return std::move(Start().Ref(1).End()); }, "top level"},
      {"bad_binary_type",
       [] { return std::move(Start().ClassStart(1, "R", {"m"}).U8(9).I32(2).End()); },
       "binary type"},
      {"bad_primitive_type",
       [] { return std::move(Root(BinaryType::Primitive, PrimitiveType::String)); },
       "primitive type"},
      {"huge_string_length",
       [] {
         // The prefix decodes to 0x7FFFFFFF: four groups of seven one bits give 28 bits, and the
         // last byte adds three more. No text bytes follow, so the claimed length has to be
         // refused before it is used to read or allocate.
         return std::move(Start()
                              .Rec(RecordType::BinaryObjectString)
                              .I32(1)
                              .Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07}));
       },
       "exceeds the bytes left"},
      {"overlong_length_prefix",
       [] {
         // Five groups of seven bits already cover a 32-bit length. The fifth byte here still has
         // its high bit set, so the prefix runs on into a sixth byte and fails for its form,
         // whatever value it would give.
         return std::move(Start()
                              .Rec(RecordType::BinaryObjectString)
                              .I32(1)
                              .Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}));
       },
       "length prefix"},
      {"huge_member_count",
       [] {
         // The stream ends right after the count, so a reader that reserved room for the names
         // first would ask for a huge block on the strength of a few bytes.
         return std::move(
             Start().Rec(RecordType::ClassWithMembersAndTypes).I32(1).Str("R").I32(0x7FFFFFFF));
       },
       "member count"},
      {"negative_member_count",
       [] {
         // -1 has a message of its own. Converted to an unsigned size unchecked, it would turn
         // into a very large count.
         return std::move(
             Start().Rec(RecordType::ClassWithMembersAndTypes).I32(1).Str("R").I32(-1));
       },
       "negative member count"},
      {"huge_array_length",
       [] {
         // Claims 0x7FFFFFF0 one-byte elements with no element data behind the type byte.
         return std::move(Start()
                              .Rec(RecordType::ArraySinglePrimitive)
                              .I32(1)
                              .I32(0x7FFFFFF0)
                              .Pt(PrimitiveType::Byte));
       },
       "array length"},
      {"binary_array_length",
       [] {
         // A rectangular array of rank 3. Behind the lengths stand just the element type and the
         // end record, two bytes, so a single dimension of 60000 is already more than what is
         // left.
         return std::move(Start()
                              .Rec(RecordType::BinaryArray)
                              .I32(1)
                              .U8(2)
                              .I32(3)
                              .I32(60000)
                              .I32(60000)
                              .I32(60000)
                              .Bt(BinaryType::Object)
                              .End());
       },
       "exceeds the bytes left"},
      {"binary_array_overflow",
       [] {
         // The 4000 zero bytes appended behind the end leave more bytes than a dimension of 2000
         // needs, so the bytes-left message of the case before does not apply. What remains wrong
         // is the product: 2000 * 2000 * 2000 = 8,000,000,000, which is beyond a 32-bit count.
         Bytes b = Start();
         b.Rec(RecordType::BinaryArray)
             .I32(1)
             .U8(2)
             .I32(3)
             .I32(2000)
             .I32(2000)
             .I32(2000)
             .Bt(BinaryType::Object)
             .End();
         return std::move(b.Append(std::vector<std::uint8_t>(4000, 0)));
       },
       "overflows"},
      {"binary_array_null_flood",
       [] {
         // Here the product passes too: 40000 * 40000 = 1,600,000,000 fits a signed 32-bit
         // integer, and the padding covers a dimension of 40000. One null-run record of five bytes
         // then fills the whole array, so the limit on model size is what has to stop it.
         Bytes b = Start();
         b.Rec(RecordType::BinaryArray)
             .I32(1)
             .U8(2)
             .I32(2)
             .I32(40000)
             .I32(40000)
             .Bt(BinaryType::Object);
         b.Rec(RecordType::ObjectNullMultiple).I32(1600000000).End();
         return std::move(b.Append(std::vector<std::uint8_t>(40000, 0)));
       },
       "model size limit"},
      {"null_run_too_long",
       [] {
         // The array has room for two elements and the run claims three, so accepting it would
         // write past the declared length.
         return std::move(Start()
                              .Rec(RecordType::ArraySingleObject)
                              .I32(1)
                              .I32(2)
                              .Rec(RecordType::ObjectNullMultiple)
                              .I32(3)
                              .End());
       },
       "null run"},
      {"null_run_in_class",
       [] {
         // Null runs stand for array elements. Even a run of one, which would fill the member
         // exactly, is refused as the value of a class member.
         return std::move(
             Root(BinaryType::String).Rec(RecordType::ObjectNullMultiple256).U8(1).End());
       },
       "as a member value"},
      {"unknown_library",
       [] { return std::move(Bytes().Header().ClassStart(1, "R", {}).I32(7).End()); },
       "unknown library id 7"},
      {"unknown_metadata",
       [] { return std::move(Start().Rec(RecordType::ClassWithId).I32(1).I32(5).End()); },
       "unknown metadata id 5"},
      {"duplicate_id", [] { return std::move(Start().String(1, "a").String(1, "b").End()); },
       "duplicate object id 1"},
      {"duplicate_library", [] { return std::move(Start().Library(2, "again").End()); },
       "duplicate library id 2"},
      {"reference_to_zero", [] { return std::move(Root(BinaryType::String).Ref(0).End()); },
       "id 0"},
      {"missing_reference", [] { return std::move(Root(BinaryType::String).Ref(99).End()); },
       "missing object id 99"},
      {"missing_root",
       [] { return std::move(Bytes().Header(4).Library(2, "L").String(1, "x").End()); },
       "root object id 4 not found"},
      {"root_is_string", [] { return std::move(Bytes().Header(1).String(1, "x").End()); },
       "root is not a class object"},
      {"root_is_enum",
       [] {
         // A class record whose single member is an integer named value__ is how a boxed enum
         // looks on the wire. The stream is well formed, but such a record does not count as a
         // class object when it is the root.
         return std::move(Start()
                              .ClassStart(1, "E", {"value__"})
                              .Bt(BinaryType::Primitive)
                              .Pt(PrimitiveType::Int32)
                              .I32(2)
                              .I32(3)
                              .End());
       },
       "root is not a class object"},
      // Found by the fuzz target: read as a boxed struct, the root wrote back as a class.
      {"root_with_value_object_id",
       [] { return std::move(Bytes().Header(-1).Library(2, "L").ClassStart(-1, "R", {}).I32(2).End()); },
       "root id -1 names a value object"},
      {"reference_to_value_object",
       [] {
         // The first member holds an enum written inline under the negative id -3, and the second
         // member refers back to that id. A value object has no identity to share, so the
         // reference is an error although the id was defined earlier in the stream.
         Bytes b = Start();
         b.ClassStart(1, "R", {"e", "again"})
             .Bt(BinaryType::Class)
             .Bt(BinaryType::Class)
             .Str("E")
             .I32(2)
             .Str("E")
             .I32(2)
             .I32(2);
         b.ClassStart(-3, "E", {"value__"})
             .Bt(BinaryType::Primitive)
             .Pt(PrimitiveType::Int32)
             .I32(2)
             .I32(4);
         return std::move(b.Ref(-3).End());
       },
       "reference to value object id -3"},
      {"self_reference", [] { return std::move(Root(BinaryType::Class).Ref(1).End()); },
       "reference cycle"},
      {"two_object_cycle",
       [] {
         // Object 1 refers forward to 3, and 3 refers back to 1. Both ids exist and both records
         // are complete, so the fault shows only once the references are followed.
         Bytes b = Root(BinaryType::Class);
         b.Ref(3)
             .ClassStart(3, "C", {"back"})
             .Bt(BinaryType::Class)
             .Str("R")
             .I32(2)
             .I32(2)
             .Ref(1)
             .End();
         return b;
       },
       "reference cycle"},
      {"bad_utf8_char",
       [] {
         // 0xC3 opens a two-byte UTF-8 sequence, and 0x41 is not a continuation byte.
         return std::move(Root(BinaryType::Primitive, PrimitiveType::Char).U8(0xC3).U8(0x41).End());
       },
       "UTF-8"},
      {"deep_inline_nesting",
       [] {
         // The value of "n" in one record is the next record itself, so 2000 objects are open at
         // once until the null closes the innermost. A reader that recursed without a limit would
         // use up stack in proportion to the input.
         Bytes b = Start();
         for (int id = 1; id <= 2000; ++id)
           b.ClassStart(id, "N", {"n"}).Bt(BinaryType::Class).Str("N").I32(2).I32(2);
         return std::move(b.Null().End());
       },
       "nested deeper"},
      {"deep_reference_chain",
       [] {
         // Unlike the inline case, these records lie side by side at top level, so parsing them
         // does not nest. The depth comes from the links: object 1 names 2, and so on until 2000
         // names the string 2001. Because that last id exists, the chain has no missing reference
         // and depth is the remaining reason to fail.
         Bytes b = Start();
         for (int id = 1; id <= 2000; ++id) {
           b.Rec(RecordType::ClassWithMembersAndTypes)
               .I32(id)
               .Str("N")
               .I32(1)
               .Str("n")
               .Bt(BinaryType::Object)
               .I32(2);
           b.Ref(id + 1);
         }
         return std::move(b.String(2001, "end").End());
       },
       "nested deeper"},
  };
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(NrbfReader, Malformed, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every strict prefix of a valid stream lacks its MessageEnd at the least.
TEST(NrbfReaderRobustness, EveryTruncationFails) {
  for (const auto& valid :
       {nrbf::Write(*nrbf_test::BuildGameDataGraph()), nrbf_test::MonoFixtureBytes()}) {
    // The full stream must read first. Otherwise a broken fixture would make the prefixes below
    // fail for the wrong reason and the test would still pass.
    ASSERT_EQ(Outcome(valid), "ok");
    // Starts at the empty prefix and stops one byte short of the full stream.
    for (std::size_t length = 0; length < valid.size(); ++length) {
      std::vector<std::uint8_t> prefix(valid.begin(),
                                       valid.begin() + static_cast<std::ptrdiff_t>(length));
      std::string outcome = Outcome(prefix);
      ASSERT_TRUE(outcome != "ok" && outcome.rfind("other", 0) == std::string::npos)
          << "prefix of " << length << " bytes: " << outcome;
    }
  }
}

// Single-byte corruptions anywhere either still read or fail cleanly.
TEST(NrbfReaderRobustness, CorruptedBytesFailCleanly) {
  const std::vector<std::uint8_t> valid = nrbf::Write(*nrbf_test::BuildGameDataGraph());
  for (std::size_t at = 0; at < valid.size(); ++at) {
    // A replacement may equal the byte already there, or land in a value where another number is
    // just as valid, so "ok" is an accepted outcome. Only the "other" prefix fails the test.
    for (std::uint8_t replacement : {0x00, 0x01, 0x09, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> corrupt = valid;
      corrupt[at] = replacement;
      std::string outcome = Outcome(corrupt);
      ASSERT_EQ(outcome.rfind("other", 0), std::string::npos) << "byte " << at << ": " << outcome;
    }
  }
}

// Small inputs must not buy large models: metadata reused by ClassWithId and one string
// referenced many times are charged each time they are copied into the model.
TEST(NrbfReaderRobustness, ModelBudgetStopsAmplification) {
  // Stored once in the stream but needed again in the model for each object that shares the
  // metadata.
  const std::string longName(20000, 'm');
  Bytes wide = Start();
  wide.ClassStart(1, "R", {"items"}).Bt(BinaryType::ObjectArray).I32(2);
  wide.Rec(RecordType::ArraySingleObject).I32(3).I32(300);
  wide.ClassStart(4, "W", {longName})
      .Bt(BinaryType::Primitive)
      .Pt(PrimitiveType::Byte)
      .I32(2)
      .U8(0);
  // Ids 5 to 303 give 299 records, which with object 4 fill the array of 300. Each record takes 10
  // bytes (tag, two ids, one value byte), yet stands for an object with a 20000-character member
  // name: 300 * 20000 = 6,000,000 bytes of names.
  for (int id = 5; id < 304; ++id) wide.Rec(RecordType::ClassWithId).I32(id).I32(4).U8(0);
  wide.End();
  // The same stream passes with the default limits, which shows that it is well formed and that
  // the failure below comes from the 1 MiB budget alone.
  EXPECT_EQ(Outcome(wide.data()), "ok");
  EXPECT_NE(Outcome(wide.data(), {.maxModelBytes = 1u << 20}).find("model size limit"),
            std::string::npos);

  Bytes copies = Start();
  copies.ClassStart(1, "R", {"items"}).Bt(BinaryType::StringArray).I32(2);
  copies.Rec(RecordType::ArraySingleString).I32(3).I32(500).String(4, std::string(20000, 's'));
  // With the string itself as the first element, 499 references complete the 500. They cost five
  // bytes apiece, while 500 copies of 20000 characters come to 10,000,000 bytes, well over 1 MiB.
  for (int i = 1; i < 500; ++i) copies.Ref(4);
  copies.End();
  EXPECT_NE(Outcome(copies.data(), {.maxModelBytes = 1u << 20}).find("model size limit"),
            std::string::npos);
}

}  // namespace
