// Reads an MS-NRBF stream into the generic model.
//
// Two passes: the first walks the records in stream order and keeps every object by its id with
// references left unresolved (a reference may point forward); the second builds the model from
// the root, resolving references, rejecting missing ids and cycles. Every read is bounds-checked,
// every count is checked against the bytes left, nesting is bounded in both passes and the model
// built is charged to a byte budget, so a hostile stream ends in FormatError.
#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/serial/Nrbf.h"

namespace nrbf {
namespace {

// ---- bounds-checked little-endian input ---------------------------------------------------------

class Cursor {
 public:
  // The span is not copied, so the bytes must stay alive for as long as the Cursor reads them.
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Offset() const { return pos_; }
  // Cannot wrap below zero: pos_ moves forward only after a check against the bytes left, so it
  // stays at or below the size.
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  [[noreturn]] void Fail(const std::string& message) const { throw FormatError(message, pos_); }
  [[noreturn]] void FailAt(const std::string& message, std::size_t offset) const {
    throw FormatError(message, offset);
  }

  // Looks at the next byte without consuming it, which lets ReadNullRun leave a record it does not
  // handle for ReadValueRecord.
  std::uint8_t Peek(const char* what) const {
    if (AtEnd()) Fail(std::string("truncated stream, expected ") + what);
    return bytes_[pos_];
  }

  std::uint8_t U8(const char* what) {
    std::uint8_t value = Peek(what);
    ++pos_;
    return value;
  }

  // Reads sizeof(T) bytes, lowest first, into a 64-bit integer and then reinterprets the bits as
  // T, so the result does not depend on the host's byte order. The bytes 01 02 read as uint16 give
  // 0x0201. On a short stream it throws before moving the position.
  template <typename T>
  T Fixed(const char* what) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (Remaining() < sizeof(T)) Fail(std::string("truncated stream, expected ") + what);
    std::uint64_t raw = 0;
    // The widening to 64 bits comes before the shift, because for an eight-byte T the shift
    // reaches 56, too far for a promoted byte.
    for (std::size_t i = 0; i < sizeof(T); ++i)
      raw |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    // bit_cast requires source and target of equal size, so the raw value is first narrowed to the
    // unsigned type of T's width. The branches for other sizes are discarded at compile time and
    // need not be valid for T.
    if constexpr (sizeof(T) == 1) return std::bit_cast<T>(static_cast<std::uint8_t>(raw));
    if constexpr (sizeof(T) == 2) return std::bit_cast<T>(static_cast<std::uint16_t>(raw));
    if constexpr (sizeof(T) == 4) return std::bit_cast<T>(static_cast<std::uint32_t>(raw));
    if constexpr (sizeof(T) == 8) return std::bit_cast<T>(raw);
  }

  std::int32_t I32(const char* what) { return Fixed<std::int32_t>(what); }

  // A count that must not be negative and cannot exceed the bytes left, each item taking at
  // least `minItemBytes`.
  std::size_t Count(const char* what, std::size_t minItemBytes = 1) {
    // The offset is kept so that errors point at the count field and not at the byte after it.
    std::size_t start = pos_;
    std::int32_t count = I32(what);
    if (count < 0) FailAt(std::string("negative ") + what, start);
    // Dividing the bytes left avoids a product that might overflow. With 10 bytes left and 4 bytes
    // per item, 10 / 4 gives 2, so a count of 3 is refused.
    if (static_cast<std::size_t>(count) > Remaining() / minItemBytes)
      FailAt(std::string(what) + " " + std::to_string(count) + " exceeds the bytes left", start);
    return static_cast<std::size_t>(count);
  }

  // Length-prefixed UTF-8: a 7-bit variable-length byte count (at most 5 bytes), then the bytes.
  std::string Text(const char* what) {
    std::size_t start = pos_;
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (shift == 35) FailAt(std::string("bad length prefix of ") + what, start);
      std::uint8_t byte = U8(what);
      // The fifth byte can supply only bits 28 to 30. Anything above 0x07 would either push the
      // length past 0x7FFFFFFF or have its continuation bit set and ask for a sixth byte.
      if (shift == 28 && byte > 0x07) FailAt(std::string("bad length prefix of ") + what, start);
      // Each byte carries seven bits, lowest group first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 =
      // 300.
      length |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    // Checked before the string is built, so a large length in a short stream causes neither an
    // allocation nor a read past the end.
    if (length > Remaining())
      FailAt(std::string(what) + " length " + std::to_string(length) + " exceeds the bytes left",
             start);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return text;
  }

  // One character encoded as UTF-8.
  char32_t Utf8Char() {
    // A bad continuation byte is reported at the start of the character, so the lead byte's
    // position is kept.
    std::size_t start = pos_;
    // The lead byte decides how many continuation bytes follow and which of its own bits belong to
    // the value. C0 and C1 could only begin overlong forms, and leads above F4 would exceed
    // U+10FFFF, so both ranges fall through to the error.
    std::uint8_t lead = U8("a character");
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      value = lead & 0x07;
    } else {
      FailAt("invalid UTF-8 character", start);
    }
    for (int i = 0; i < extra; ++i) {
      std::uint8_t next = U8("a character");
      if ((next & 0xC0) != 0x80) FailAt("invalid UTF-8 character", start);
      // Each continuation byte adds six low bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29
      // gives 0xE9.
      value = (value << 6) | (next & 0x3F);
    }
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Guards the cast in ReadPrimitiveType. The fifteen codes it lets through are the ones
// ReadPrimitive has a case for, so a new code has to be added in both places.
bool IsMemberPrimitive(std::uint8_t type) { return type >= 1 && type <= 16 && type != 4; }

// Decides in AsEnum whether the value found can underlie an enum; None, the starting value there,
// counts as not integral.
bool IsIntegral(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64: return true;
    default: return false;
  }
}

// ---- the first pass: records by id --------------------------------------------------------------

struct ClassMeta {
  std::string name;
  std::string library;  // empty for a system class
  // When false, ReadClass fills the types with Object, so the loop that reads the values needs no
  // separate path.
  bool typed = false;   // false: ClassWithMembers, every value is a record
  std::vector<std::string> names;
  std::vector<MemberType> types;
  std::size_t instanceBytes = 0;  // model bytes of one object's member list
};

// One member or element as the first pass saw it; kind says which of the fields below is
// meaningful. ReadArray appends default-constructed ones for a run of nulls, so the defaults here
// decide what such elements resolve to.
struct RawValue {
  enum class Kind : std::uint8_t { Inline, Reference, Record };
  Kind kind = Kind::Inline;
  Value value;             // Inline
  std::int32_t ref = 0;    // Reference: the object id
  // An index and not a pointer, because the record list may reallocate as it grows.
  std::size_t record = 0;  // Record: index into the record list
  std::size_t offset = 0;
};

// One stored object, string or array. kind selects the fields in use, and an array's elements wait
// in values until ResolveArray turns them into model values.
struct RawRecord {
  enum class Kind : std::uint8_t { Class, String, Array };
  Kind kind = Kind::Class;
  std::int32_t id = 0;
  std::size_t offset = 0;
  // Shared between the record that carried the full description and the ClassWithId records that
  // name it.
  std::shared_ptr<const ClassMeta> meta;  // Class
  std::string text;                       // String
  ArrayObject array;                      // Array: everything but the elements
  std::vector<RawValue> values;           // Class members or array elements
};

class Reader {
 public:
  // The limits are copied but the bytes are only viewed, so the caller's buffer has to outlive
  // Run.
  Reader(std::span<const std::uint8_t> bytes, const ReadLimits& limits)
      : in_(bytes), limits_(limits) {}

  // The order is fixed: the header yields the root id, the records fill the id table, and only
  // then can the root be looked up. The tables and the spent budget are not reset, so a Reader
  // serves one Run.
  ClassObjectPtr Run() {
    std::int32_t rootId = ReadHeader();
    ReadRecords();
    return ResolveRoot(rootId);
  }

 private:
  // ---- budget ----

  void Spend(std::size_t bytes, std::size_t offset) {
    // Compares against what is left of the budget, since adding first could wrap around. spent_
    // stays at or below the limit, so the subtraction cannot underflow. Both passes draw on this
    // one budget.
    if (bytes > limits_.maxModelBytes - spent_)
      throw FormatError("graph exceeds the model size limit", offset);
    spent_ += bytes;
  }

  void CheckDepth(std::size_t depth, std::size_t offset) const {
    // A depth equal to the limit is still accepted. The two passes can reach different depths: a
    // chain of 100 top-level objects, each referring to the next, stays at depth 1 while reading
    // but reaches 100 while resolving.
    if (depth > limits_.maxDepth)
      throw FormatError("records nested deeper than " + std::to_string(limits_.maxDepth), offset);
  }

  // ---- top level ----

  std::int32_t ReadHeader() {
    std::uint8_t type = in_.U8("the stream header");
    if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
      in_.FailAt("stream does not start with a header record", 0);
    std::size_t rootOffset = in_.Offset();
    std::int32_t rootId = in_.I32("the root id");
    // Read to move past the field; its value is not used.
    in_.I32("the header id");
    std::size_t versionOffset = in_.Offset();
    std::int32_t major = in_.I32("the major version");
    std::int32_t minor = in_.I32("the minor version");
    if (major != 1 || minor != 0)
      in_.FailAt(
          "unsupported format version " + std::to_string(major) + "." + std::to_string(minor),
          versionOffset);
    if (rootId == 0) in_.FailAt("root id 0", rootOffset);
    // A negative id marks a value written in place inside its container; a root is never one,
    // and reading it as a boxed struct would not survive being written back.
    if (rootId < 0)
      in_.FailAt("root id " + std::to_string(rootId) + " names a value object", rootOffset);
    // Kept for ResolveRoot, which can find out that the root is missing only after the records are
    // read and then reports it at the header field.
    rootOffset_ = rootOffset;
    return rootId;
  }

  void ReadRecords() {
    for (;;) {
      // Taken before the type byte, so that an error about the record points at its start.
      std::size_t offset = in_.Offset();
      // Input that stops before MessageEnd fails here as truncated, since U8 needs another byte.
      auto type = static_cast<RecordType>(in_.U8("a record or MessageEnd"));
      switch (type) {
        case RecordType::MessageEnd: return;  // whatever follows is not part of the graph
        case RecordType::BinaryLibrary: ReadLibrary(offset); break;
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        // The returned index is dropped, because a top-level record is reached through its id.
        // Depth starts at 1 here, as it does for the root in ResolveRoot.
        case RecordType::ArraySingleString: ReadObjectRecord(type, offset, 1); break;
        default:
          in_.FailAt(
              "unexpected record type " + std::to_string(static_cast<int>(type)) + " at top level",
              offset);
      }
    }
  }

  void ReadLibrary(std::size_t offset) {
    std::int32_t id = in_.I32("a library id");
    std::string name = in_.Text("a library name");
    if (id == 0) in_.FailAt("library id 0", offset);
    // emplace leaves an existing entry alone and reports it through second, so a repeated id is an
    // error even when the name is the same.
    if (!libraries_.emplace(id, std::move(name)).second)
      in_.FailAt("duplicate library id " + std::to_string(id), offset);
  }

  // Resolved at once, unlike object references, so a library record has to come before the first
  // class or member type that names it.
  const std::string& Library(std::int32_t id, std::size_t offset) const {
    auto it = libraries_.find(id);
    if (it == libraries_.end()) in_.FailAt("unknown library id " + std::to_string(id), offset);
    return it->second;
  }

  // Reads the record after its type byte, stores it and returns its index.
  std::size_t ReadObjectRecord(RecordType type, std::size_t offset, std::size_t depth) {
    // Checked before any content is read, because ReadClass and ReadArray come back here through
    // ReadValueRecord and each level uses call stack.
    CheckDepth(depth, offset);
    // Built as a local and stored when complete: nested records are appended to records_
    // meanwhile, and a reference into that vector could be left dangling.
    RawRecord record;
    record.offset = offset;
    switch (type) {
      case RecordType::BinaryObjectString:
        record.kind = RawRecord::Kind::String;
        record.id = in_.I32("a string id");
        record.text = in_.Text("a string");
        break;
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: ReadArray(type, record, depth); break;
      default: ReadClass(type, record, depth); break;
    }
    // Nested records have been stored by now, so they get lower indexes than their container. For
    // an object holding one inline string as the first thing in the stream, the string is 0 and
    // the object 1.
    return Store(std::move(record));
  }

  // Gives the record its place in the list and its entry in byId_. Inline records pass through
  // here as well as top-level ones, so a reference elsewhere can name them.
  std::size_t Store(RawRecord&& record) {
    if (record.id == 0) in_.FailAt("object id 0", record.offset);
    std::size_t index = records_.size();
    if (!byId_.emplace(record.id, index).second)
      in_.FailAt("duplicate object id " + std::to_string(record.id), record.offset);
    // The values were charged one by one while being read; this adds the record itself and its
    // text.
    Spend(sizeof(RawRecord) + record.text.size(), record.offset);
    records_.push_back(std::move(record));
    return index;
  }

  // ---- class records ----

  void ReadClass(RecordType type, RawRecord& record, std::size_t depth) {
    record.kind = RawRecord::Kind::Class;
    record.id = in_.I32("an object id");
    // This short form carries no names or types, just the id of the object that introduced the
    // class. That object must already have been met, though it may still be in the middle of its
    // own values.
    if (type == RecordType::ClassWithId) {
      std::size_t metaOffset = in_.Offset();
      std::int32_t metadataId = in_.I32("a metadata id");
      auto it = metas_.find(metadataId);
      if (it == metas_.end())
        in_.FailAt("ClassWithId names unknown metadata id " + std::to_string(metadataId),
                   metaOffset);
      record.meta = it->second;
    } else {
      auto meta = std::make_shared<ClassMeta>();
      meta->name = in_.Text("a class name");
      // The default of one byte per item fits here, as each name takes at least its one-byte
      // length prefix.
      std::size_t count = in_.Count("member count");
      meta->names.reserve(count);
      for (std::size_t i = 0; i < count; ++i) meta->names.push_back(in_.Text("a member name"));
      bool typed = type == RecordType::ClassWithMembersAndTypes ||
                   type == RecordType::SystemClassWithMembersAndTypes;
      bool system = type == RecordType::SystemClassWithMembers ||
                    type == RecordType::SystemClassWithMembersAndTypes;
      meta->typed = typed;
      if (typed)
        meta->types = ReadMemberTypes(count);
      else
        meta->types.assign(count, MemberType::Object());
      if (!system) {
        std::size_t libraryOffset = in_.Offset();
        meta->library = Library(in_.I32("a library id"), libraryOffset);
      }
      // Adds up what the names and type texts will cost in each object built from this metadata,
      // since a ClassObject holds its own copies. A ClassWithId record needs 9 bytes before its
      // values but expands to the whole member list, so ResolveClass charges this sum per object.
      for (std::size_t i = 0; i < count; ++i)
        meta->instanceBytes += sizeof(Member) + meta->names[i].size() +
                               meta->types[i].className.size() + meta->types[i].libraryName.size();
      // Registered before the values: an inline child may already reuse this metadata.
      metas_[record.id] = meta;
      record.meta = std::move(meta);
    }
    // Refers to the metadata through record.meta, which keeps it alive while nested records add
    // entries to metas_.
    const ClassMeta& meta = *record.meta;
    // Reused metadata may promise more members than the bytes left can hold.
    record.values.reserve(std::min(meta.names.size(), in_.Remaining()));
    for (std::size_t i = 0; i < meta.names.size(); ++i) {
      // Charged before reading, because one byte in the stream, such as an ObjectNull, grows into
      // a whole RawValue in memory.
      Spend(sizeof(RawValue), in_.Offset());
      // A primitive member is stored bare, with no record type byte before it; other members begin
      // with one. Treating one as the other would put the rest of the stream out of step.
      if (meta.types[i].binaryType == BinaryType::Primitive)
        record.values.push_back(Inline(ReadPrimitive(meta.types[i].primitiveType)));
      else
        record.values.push_back(ReadValueRecord(depth + 1));
    }
  }

  std::vector<MemberType> ReadMemberTypes(std::size_t count) {
    // The member names were read after the count was checked, so the bytes left have shrunk and
    // the test is repeated before the vector is allocated.
    if (count > in_.Remaining()) in_.Fail("member types exceed the bytes left");
    std::vector<MemberType> types(count);
    // The stream holds the binary types of all members first and their extra information
    // afterwards, so the two loops cannot be merged. An Int32 member followed by a String member
    // appears as Primitive, String, Int32.
    for (MemberType& type : types) {
      std::size_t offset = in_.Offset();
      std::uint8_t binaryType = in_.U8("a member's binary type");
      // The range check comes before the cast and relies on PrimitiveArray being the highest
      // enumerator.
      if (binaryType > static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
        in_.FailAt("bad binary type " + std::to_string(binaryType), offset);
      type.binaryType = static_cast<BinaryType>(binaryType);
    }
    for (MemberType& type : types) ReadTypeInfo(type);
    return types;
  }

  void ReadTypeInfo(MemberType& type) {
    // Primitive kinds are followed by a type code, a system class by its name, and a class by name
    // and library id. The remaining kinds have nothing after them, so default must not consume
    // input.
    switch (type.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: type.primitiveType = ReadPrimitiveType(); break;
      case BinaryType::SystemClass: type.className = in_.Text("a class name"); break;
      case BinaryType::Class: {
        type.className = in_.Text("a class name");
        std::size_t libraryOffset = in_.Offset();
        type.libraryName = Library(in_.I32("a library id"), libraryOffset);
        break;
      }
      default: break;
    }
  }

  PrimitiveType ReadPrimitiveType() {
    std::size_t offset = in_.Offset();
    std::uint8_t type = in_.U8("a primitive type");
    if (!IsMemberPrimitive(type)) in_.FailAt("bad primitive type " + std::to_string(type), offset);
    return static_cast<PrimitiveType>(type);
  }

  // ---- values ----

  RawValue Inline(Value value) {
    RawValue raw;
    raw.value = std::move(value);
    return raw;
  }

  Value ReadPrimitive(PrimitiveType type) {
    switch (type) {
      // Accepts any nonzero byte as true, so a value such as 2 is written back as 1.
      case PrimitiveType::Boolean: return in_.U8("a boolean") != 0;
      case PrimitiveType::Byte: return in_.Fixed<std::uint8_t>("a byte");
      case PrimitiveType::SByte: return in_.Fixed<std::int8_t>("a signed byte");
      case PrimitiveType::Char: return Char{in_.Utf8Char()};
      case PrimitiveType::Decimal: return Decimal{in_.Text("a decimal")};
      case PrimitiveType::Double: return in_.Fixed<double>("a double");
      case PrimitiveType::Int16: return in_.Fixed<std::int16_t>("an int16");
      case PrimitiveType::Int32: return in_.Fixed<std::int32_t>("an int32");
      case PrimitiveType::Int64: return in_.Fixed<std::int64_t>("an int64");
      case PrimitiveType::Single: return in_.Fixed<float>("a single");
      case PrimitiveType::TimeSpan: return TimeSpan{in_.Fixed<std::int64_t>("a time span")};
      case PrimitiveType::DateTime: return DateTime{in_.Fixed<std::uint64_t>("a date-time")};
      case PrimitiveType::UInt16: return in_.Fixed<std::uint16_t>("a uint16");
      case PrimitiveType::UInt32: return in_.Fixed<std::uint32_t>("a uint32");
      case PrimitiveType::UInt64: return in_.Fixed<std::uint64_t>("a uint64");
      // The codes that come from the stream have passed ReadPrimitiveType, so this catches a code
      // that has no case above.
      default: in_.Fail("bad primitive type " + std::to_string(static_cast<int>(type)));
    }
  }

  // A member or element held as a record: inline object, string, reference, null or boxed
  // primitive. Library records may precede it.
  RawValue ReadValueRecord(std::size_t depth) {
    // Goes round again only after a library record, which has consumed input, so the loop ends at
    // a value or an error.
    for (;;) {
      std::size_t offset = in_.Offset();
      auto type = static_cast<RecordType>(in_.U8("a member value"));
      RawValue raw;
      raw.offset = offset;
      switch (type) {
        case RecordType::BinaryLibrary: ReadLibrary(offset); continue;
        case RecordType::ObjectNull: raw.value = Null{}; return raw;
        // The id is stored without a lookup because its target may come later in the stream;
        // ResolveValue does the lookup.
        case RecordType::MemberReference:
          raw.kind = RawValue::Kind::Reference;
          raw.ref = in_.I32("a reference id");
          if (raw.ref == 0) in_.FailAt("reference to id 0", offset);
          return raw;
        case RecordType::MemberPrimitiveTyped: {
          // A boxed primitive brings its own type code, because the declared member type does not
          // say which primitive it is. After this it is kept like any inline value.
          PrimitiveType primitive = ReadPrimitiveType();
          raw.value = ReadPrimitive(primitive);
          return raw;
        }
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString:
          raw.kind = RawValue::Kind::Record;
          // The nested record goes into the common list and the value remembers its index, so the
          // second pass reaches it without a lookup by id.
          raw.record = ReadObjectRecord(type, offset, depth);
          return raw;
        default:
          in_.FailAt("unexpected record type " + std::to_string(static_cast<int>(type)) +
                         " as a member value",
                     offset);
      }
    }
  }

  // ---- arrays ----

  void ReadArray(RecordType type, RawRecord& record, std::size_t depth) {
    record.kind = RawRecord::Kind::Array;
    record.id = in_.I32("an array id");
    ArrayObject& array = record.array;
    std::size_t count = 0;
    if (type == RecordType::BinaryArray) {
      count = ReadBinaryArrayHeader(array);
    } else {
      count = in_.Count("array length");
      // These three record types have one dimension, so the element count is also the single
      // length.
      array.lengths = {static_cast<std::int32_t>(count)};
      if (type == RecordType::ArraySinglePrimitive)
        array.elementType = MemberType::Primitive(ReadPrimitiveType());
      else if (type == RecordType::ArraySingleString)
        array.elementType = MemberType::String();
      else
        array.elementType = MemberType::Object();
    }
    // Null runs make the count independent of the bytes left: grow as elements arrive.
    record.values.reserve(std::min(count, in_.Remaining()));
    bool primitive = array.elementType.binaryType == BinaryType::Primitive;
    while (record.values.size() < count) {
      // Pays for one element before it is known what comes next. If that turns out to be a null
      // run, this covers its first null and the line below the run check pays for the rest: a run
      // of 5 costs 1 + 4.
      Spend(sizeof(RawValue), in_.Offset());
      if (primitive) {
        record.values.push_back(Inline(ReadPrimitive(array.elementType.primitiveType)));
        continue;
      }
      // Tried before ReadValueRecord, which does not accept the run records. Null runs are
      // therefore valid for array elements but not for class members.
      if (std::optional<std::size_t> nulls = ReadNullRun(count - record.values.size())) {
        if (*nulls > 1) Spend((*nulls - 1) * sizeof(RawValue), in_.Offset());
        // Appends default-constructed values for the nulls. ReadNullRun has made sure the run
        // fits, so the size cannot pass count and the loop stops exactly there.
        record.values.resize(record.values.size() + *nulls);
        continue;
      }
      record.values.push_back(ReadValueRecord(depth + 1));
    }
  }

  // Element count of a BinaryArray after reading its shape and element type.
  std::size_t ReadBinaryArrayHeader(ArrayObject& array) {
    std::size_t offset = in_.Offset();
    std::uint8_t shape = in_.U8("an array type");
    if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset))
      in_.FailAt("bad array type " + std::to_string(shape), offset);
    array.arrayType = static_cast<BinaryArrayType>(shape);
    // Every dimension has a four-byte length further on, hence the minimum of 4 bytes per item.
    std::size_t rank = in_.Count("array rank", 4);
    if (rank == 0 || rank > 32) in_.FailAt("bad array rank " + std::to_string(rank), offset);
    std::size_t count = 1;
    for (std::size_t i = 0; i < rank; ++i) {
      std::size_t length = in_.Count("array length");
      array.lengths.push_back(static_cast<std::int32_t>(length));
      // Tests by division before multiplying, so count stays within an int32. For 50000 by 50000,
      // 2147483647 / 50000 is 42949, which is less than 50000, and the array is refused. A zero
      // length skips the division and makes the whole count zero.
      if (length != 0 && count > std::numeric_limits<std::int32_t>::max() / length)
        in_.FailAt("array element count overflows", offset);
      count *= length;
    }
    bool offsets = array.arrayType == BinaryArrayType::SingleOffset ||
                   array.arrayType == BinaryArrayType::JaggedOffset ||
                   array.arrayType == BinaryArrayType::RectangularOffset;
    // These shapes carry one lower bound per dimension, placed after all the lengths; for the
    // others the list stays empty.
    if (offsets)
      for (std::size_t i = 0; i < rank; ++i) array.lowerBounds.push_back(in_.I32("a lower bound"));
    // The element type is encoded like the type of a single member, so the member reader serves
    // with a count of one.
    std::vector<MemberType> types = ReadMemberTypes(1);
    array.elementType = std::move(types.front());
    // Every element takes at least one byte, except runs of nulls; those are charged as read.
    if (array.elementType.binaryType == BinaryType::Primitive && count > in_.Remaining())
      in_.FailAt("array elements exceed the bytes left", offset);
    return count;
  }

  // Consumes an ObjectNullMultiple record if one comes next and returns its run length.
  std::optional<std::size_t> ReadNullRun(std::size_t left) {
    std::size_t offset = in_.Offset();
    // Peeks, because any other record must remain whole for ReadValueRecord. Both run forms are
    // consumed here and differ in the width of their count, one byte or four.
    auto type = static_cast<RecordType>(in_.Peek("an array element"));
    std::size_t run = 0;
    if (type == RecordType::ObjectNullMultiple256) {
      in_.U8("a record type");
      run = in_.U8("a null count");
    } else if (type == RecordType::ObjectNullMultiple) {
      in_.U8("a record type");
      std::int32_t n = in_.I32("a null count");
      if (n < 0) in_.FailAt("negative null count", offset);
      run = static_cast<std::size_t>(n);
    } else {
      return std::nullopt;
    }
    // A run of zero would add no element, and a run longer than what is left would overfill the
    // array, so the caller can rely on 1 <= run <= left.
    if (run == 0 || run > left)
      in_.FailAt("null run of " + std::to_string(run) +
                     " elements "
                     "does not fit the array",
                 offset);
    return run;
  }

  // ---- the second pass: the model ----

  ClassObjectPtr ResolveRoot(std::int32_t rootId) {
    auto it = byId_.find(rootId);
    if (it == byId_.end())
      throw FormatError("root object id " + std::to_string(rootId) + " not found", rootOffset_);
    // Both vectors run parallel to records_, which is complete by now. It no longer grows, so
    // Resolve can hold a reference into it across recursive calls.
    state_.assign(records_.size(), State::Fresh);
    cache_.resize(records_.size());
    Value root = Resolve(it->second, 1, rootOffset_);
    // An id may also lead to a string, an array or a class that AsEnum turned into an EnumValue;
    // none of these can serve as the root.
    auto* object = std::get_if<ClassObjectPtr>(&root);
    if (object == nullptr || *object == nullptr)
      throw FormatError("root is not a class object", records_[it->second].offset);
    return *object;
  }

  // Fresh has not been visited, InProgress is on the current path from the root, and Done has its
  // result in cache_.
  enum class State : std::uint8_t { Fresh, InProgress, Done };

  // Builds the model value of one record, or returns the one built earlier. from is the offset of
  // the value that led here, so errors point at the place of use and not at the target.
  Value Resolve(std::size_t index, std::size_t depth, std::size_t from) {
    const RawRecord& record = records_[index];
    CheckDepth(depth, from);
    // Strings skip the state and the cache: they hold no references, so they cannot form a cycle.
    // Each use yields a new copy of the text and is charged again.
    if (record.kind == RawRecord::Kind::String) {
      Spend(sizeof(Value) + record.text.size(), from);
      return record.text;
    }
    if (state_[index] == State::Done) {
      // A shared object is shared in the model too; only a boxed enum's texts are copied.
      if (auto* boxed = std::get_if<EnumValue>(&cache_[index]))
        Spend(sizeof(Value) + boxed->typeName.size() + boxed->libraryName.size(), from);
      return cache_[index];
    }
    // The object is still being built further up the call chain, so it contains itself. If A
    // refers to B and B back to A, this throws; if A refers to B twice, B is Done by the second
    // time and is shared.
    if (state_[index] == State::InProgress)
      throw FormatError("reference cycle through object id " + std::to_string(record.id), from);
    state_[index] = State::InProgress;
    Value value = record.kind == RawRecord::Kind::Class ? ResolveClass(record, depth)
                                                        : ResolveArray(record, depth);
    state_[index] = State::Done;
    // Stored for later references. For a class object or an array this copies the pointer, so
    // later uses get the same instance.
    cache_[index] = value;
    return value;
  }

  Value ResolveValue(const RawValue& raw, std::size_t depth) {
    switch (raw.kind) {
      case RawValue::Kind::Inline:
        // The other inline values have a fixed size that the owning object or array has already
        // paid for; a decimal also carries text.
        if (auto* decimal = std::get_if<Decimal>(&raw.value))
          Spend(decimal->text.size(), raw.offset);
        return raw.value;
      case RawValue::Kind::Record: return Resolve(raw.record, depth, raw.offset);
      case RawValue::Kind::Reference: {
        auto it = byId_.find(raw.ref);
        if (it == byId_.end())
          throw FormatError("reference to missing object id " + std::to_string(raw.ref),
                            raw.offset);
        // Negative ids belong to boxed values written in place; no writer refers to them, and
        // sharing one would turn it into many copies when written back.
        if (raw.ref < 0)
          throw FormatError("reference to value object id " + std::to_string(raw.ref), raw.offset);
        return Resolve(it->second, depth, raw.offset);
      }
    }
    return Null{};
  }

  Value ResolveClass(const RawRecord& record, std::size_t depth) {
    const ClassMeta& meta = *record.meta;
    // Charged before the object is allocated, with the per-object sum that ReadClass prepared.
    Spend(sizeof(ClassObject) + meta.name.size() + meta.library.size() + meta.instanceBytes,
          record.offset);
    auto object = std::make_shared<ClassObject>(meta.name, meta.library);
    // The sign of the id is the one mark of a value type. The writer reads this flag to write the
    // object in place again, under a new negative id.
    object->isValueType = record.id < 0;
    object->members.reserve(meta.names.size());
    // Names, types and values line up by index, because ReadClass stores exactly one value per
    // member name.
    for (std::size_t i = 0; i < meta.names.size(); ++i)
      object->members.push_back(
          {meta.names[i], meta.types[i], ResolveValue(record.values[i], depth + 1)});
    // Done after the members are resolved, since the test looks at the value's actual type. The
    // temporary object is dropped and cache_ then holds the EnumValue.
    if (std::optional<EnumValue> boxed = AsEnum(*object)) return *boxed;
    return object;
  }

  // An enum is boxed as its type with the single member `value__` of an integral type.
  static std::optional<EnumValue> AsEnum(const ClassObject& object) {
    if (object.members.size() != 1 || object.members[0].name != "value__") return std::nullopt;
    // Starts with None, which stays in place when the value is not an integer and makes the check
    // after the visit return nothing.
    EnumValue boxed{object.typeName, object.libraryName, PrimitiveType::None, 0};
    std::visit(
        [&boxed](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // bool is an integral type in C++ and has to be excluded by name. Char and TimeSpan are
          // wrapper types, so they do not match either.
          if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            // A uint64 above the int64 range wraps, so 0xFFFFFFFFFFFFFFFF is kept as -1. The
            // underlying type is recorded beside it, and the writer casts back to the same bits.
            boxed.value = static_cast<std::int64_t>(v);
            boxed.underlying = PrimitiveTypeOf<T>();
          }
        },
        object.members[0].value);
    if (!IsIntegral(boxed.underlying)) return std::nullopt;
    return boxed;
  }

  template <typename T>
  static constexpr PrimitiveType PrimitiveTypeOf() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return PrimitiveType::Byte;
    if constexpr (std::is_same_v<T, std::int8_t>) return PrimitiveType::SByte;
    if constexpr (std::is_same_v<T, std::int16_t>) return PrimitiveType::Int16;
    if constexpr (std::is_same_v<T, std::uint16_t>) return PrimitiveType::UInt16;
    if constexpr (std::is_same_v<T, std::int32_t>) return PrimitiveType::Int32;
    if constexpr (std::is_same_v<T, std::uint32_t>) return PrimitiveType::UInt32;
    if constexpr (std::is_same_v<T, std::int64_t>) return PrimitiveType::Int64;
    if constexpr (std::is_same_v<T, std::uint64_t>) return PrimitiveType::UInt64;
    return PrimitiveType::None;
  }

  Value ResolveArray(const RawRecord& record, std::size_t depth) {
    // Charges the elements of the model array as well, although the first pass paid for their raw
    // form; both exist at the same time.
    Spend(sizeof(ArrayObject) + record.values.size() * sizeof(Value), record.offset);
    // Copies the shape, lengths, bounds and element type gathered in the first pass; the elements
    // are appended below.
    auto array = std::make_shared<ArrayObject>(record.array);
    array->elements.reserve(record.values.size());
    for (const RawValue& raw : record.values)
      array->elements.push_back(ResolveValue(raw, depth + 1));
    return array;
  }

  Cursor in_;
  ReadLimits limits_;
  std::size_t spent_ = 0;
  std::size_t rootOffset_ = 0;
  std::unordered_map<std::int32_t, std::string> libraries_;
  // Keyed by the id of the object whose record carried the full description, which is the id a
  // ClassWithId names.
  std::unordered_map<std::int32_t, std::shared_ptr<const ClassMeta>> metas_;
  std::vector<RawRecord> records_;
  // Maps an object id to its index in records_. Ids may be negative or sparse, so they cannot
  // serve as indexes themselves.
  std::unordered_map<std::int32_t, std::size_t> byId_;
  std::vector<State> state_;
  std::vector<Value> cache_;
};

}  // namespace

// Uses a new Reader per call, so ids, libraries and budget do not carry over. The model holds its
// own copies of the text and does not point into bytes.
ClassObjectPtr Read(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
  return Reader(bytes, limits).Run();
}

}  // namespace nrbf
