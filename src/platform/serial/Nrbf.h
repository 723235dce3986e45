#pragma once
// MS-NRBF, the binary object-graph format of .NET's BinaryFormatter, as Mono writes and reads it.
//
// The model is generic: a graph of class objects whose members carry their declared type (the
// stream's BinaryType plus its additional info) and a value. The reader turns a stream into that
// graph, resolving references; the writer turns a graph back into the bytes Mono would write for
// the same objects. Mapping a graph to typed records is the caller's business.
//
// Identity: class objects are identified by pointer, strings by value. Mono shares a string only
// when two members hold the same string instance (literals, strings read from one record); the
// writer shares every equal string, which reads back the same and matches Mono byte for byte
// whenever equal strings were one instance.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nrbf {

// ---- errors -------------------------------------------------------------------------------------

// A stream that is not a well-formed graph. The message names the fault and its byte offset.
class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& what, std::size_t offset);
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// ---- stream vocabulary --------------------------------------------------------------------------

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryArrayType : std::uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// How a member is declared in its class record: BinaryType plus its additional info.
struct MemberType {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitiveType = PrimitiveType::None;  // Primitive, PrimitiveArray
  std::string className;                              // SystemClass, Class
  std::string libraryName;                            // Class

  static MemberType Primitive(PrimitiveType type);
  static MemberType String();
  static MemberType Object();
  static MemberType SystemClass(std::string name);
  static MemberType Class(std::string name, std::string library);
  static MemberType ObjectArray();
  static MemberType StringArray();
  static MemberType PrimitiveArray(PrimitiveType type);

  bool operator==(const MemberType&) const = default;
};

// ---- values -------------------------------------------------------------------------------------

struct Null {
  bool operator==(const Null&) const = default;
};
struct Char {  // one UTF-16 code unit's character; the stream holds it UTF-8 encoded
  char32_t value = 0;
  bool operator==(const Char&) const = default;
};
struct Decimal {  // kept as the stream's invariant-culture text
  std::string text;
  bool operator==(const Decimal&) const = default;
};
struct TimeSpan {
  std::int64_t ticks = 0;
  bool operator==(const TimeSpan&) const = default;
};
struct DateTime {  // ticks in the low 62 bits, the kind in the top two
  std::uint64_t raw = 0;
  bool operator==(const DateTime&) const = default;
};
// A boxed enumeration: a record of the enum's type with the one member `value__`.
struct EnumValue {
  std::string typeName;
  std::string libraryName;  // empty for an enum of the system library
  PrimitiveType underlying = PrimitiveType::Int32;
  std::int64_t value = 0;
  bool operator==(const EnumValue&) const = default;
};

struct ClassObject;
struct ArrayObject;
using ClassObjectPtr = std::shared_ptr<ClassObject>;
using ArrayObjectPtr = std::shared_ptr<ArrayObject>;

// A member or element value. `Null` is the null reference, distinct from an empty string; a null
// ClassObjectPtr or ArrayObjectPtr counts as null too.
using Value =
    std::variant<Null, bool, std::uint8_t, std::int8_t, Char, std::int16_t, std::uint16_t,
                 std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double, Decimal,
                 TimeSpan, DateTime, std::string, EnumValue, ClassObjectPtr, ArrayObjectPtr>;

bool IsNull(const Value& value);

struct Member {
  std::string name;  // as in the stream: "field", or "<BaseTypeName>+field" for a base's private
  MemberType type;
  Value value;
};

// An object of a class. An empty library name means the system library (mscorlib).
struct ClassObject {
  std::string typeName;
  std::string libraryName;
  bool isValueType = false;  // a boxed struct: written inline with a negative id
  std::vector<Member> members;

  ClassObject() = default;
  ClassObject(std::string type, std::string library);

  // Appends a member and returns it.
  Member& Add(std::string name, MemberType type, Value value);

  // The member with exactly this name, or null.
  const Member* Find(std::string_view name) const;
  Member* Find(std::string_view name);
  // The member named `name`, else the first named "<AnyBase>+name": how a field of a base type
  // appears in a derived record. Null when there is neither.
  const Member* FindField(std::string_view name) const;
  Member* FindField(std::string_view name);

  // Typed reads by field name (FindField); the fallback when the member is missing or holds
  // another type. GetString's fallback also covers a null string.
  bool GetBool(std::string_view name, bool fallback = false) const;
  std::uint8_t GetByte(std::string_view name, std::uint8_t fallback = 0) const;
  std::int16_t GetInt16(std::string_view name, std::int16_t fallback = 0) const;
  std::int32_t GetInt32(std::string_view name, std::int32_t fallback = 0) const;
  std::int64_t GetInt64(std::string_view name, std::int64_t fallback = 0) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  double GetDouble(std::string_view name, double fallback = 0.0) const;
  std::string GetString(std::string_view name, std::string_view fallback = {}) const;
  // True when the member exists and holds a null reference.
  bool IsNullMember(std::string_view name) const;
  // The underlying number of an enum member (a plain integer is taken as well).
  std::int64_t GetEnum(std::string_view name, std::int64_t fallback = 0) const;
  // The nested object, or null when missing, null or not an object.
  ClassObjectPtr GetObject(std::string_view name) const;
};

// An array record. Elements are in row-major order; `lengths` has one entry per rank.
struct ArrayObject {
  BinaryArrayType arrayType = BinaryArrayType::Single;
  MemberType elementType;
  std::vector<std::int32_t> lengths;
  std::vector<std::int32_t> lowerBounds;  // the offset array types only
  std::vector<Value> elements;
};

// Deep structural equality: same types, names, member types and values (floats bit for bit).
bool DeepEqual(const Value& a, const Value& b);
bool DeepEqual(const ClassObject& a, const ClassObject& b);

// ---- reading ------------------------------------------------------------------------------------

// Bounds that keep a hostile stream from exhausting the stack or the heap.
struct ReadLimits {
  std::size_t maxDepth = 64;              // nesting of inline records and of resolved references
  std::size_t maxModelBytes = 64u << 20;  // rough size of the model built, copies included
};

// Reads one graph and returns its root, which must be a class object. References may point
// forward or back; an object referenced twice is one shared object in the model. Everything
// after the MessageEnd record is ignored. Anything else - truncation, unknown records or ids,
// a reference cycle (the save file never has one), a root with a value object's negative id,
// limits exceeded - throws FormatError; the reader never reads out of bounds.
ClassObjectPtr Read(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

// ---- writing ------------------------------------------------------------------------------------

// Writes the graph rooted at `root` as Mono's BinaryFormatter does. Throws std::invalid_argument
// when a value does not fit its member type, a class appears with two member layouts, the root
// is a value type, or the graph holds an array (the writer has no array records).
std::vector<std::uint8_t> Write(const ClassObject& root);

}  // namespace nrbf
