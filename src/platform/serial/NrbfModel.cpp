// The generic object model: member types, field look-up and typed reads.
#include <bit>
#include <type_traits>
#include <utility>

#include "platform/serial/Nrbf.h"

namespace nrbf {

// The offset goes into the text as well as the field: "bad id" at 12 reads "bad id at offset 12".
FormatError::FormatError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " at offset " + std::to_string(offset)), offset_(offset) {}

// ---- member types -------------------------------------------------------------------------------

MemberType MemberType::Primitive(PrimitiveType type) {
  return {BinaryType::Primitive, type, {}, {}};
}
// In all these factories, the fields a kind does not use stay None or empty, so the defaulted ==
// matches any two types built alike.
MemberType MemberType::String() { return {BinaryType::String, PrimitiveType::None, {}, {}}; }
MemberType MemberType::Object() { return {BinaryType::Object, PrimitiveType::None, {}, {}}; }
MemberType MemberType::SystemClass(std::string name) {
  return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), {}};
}
MemberType MemberType::Class(std::string name, std::string library) {
  return {BinaryType::Class, PrimitiveType::None, std::move(name), std::move(library)};
}
MemberType MemberType::ObjectArray() {
  return {BinaryType::ObjectArray, PrimitiveType::None, {}, {}};
}
MemberType MemberType::StringArray() {
  return {BinaryType::StringArray, PrimitiveType::None, {}, {}};
}
MemberType MemberType::PrimitiveArray(PrimitiveType type) {
  return {BinaryType::PrimitiveArray, type, {}, {}};
}

// Null has three forms: the Null alternative and an empty pointer of either kind. An empty string
// is not null.
bool IsNull(const Value& value) {
  if (std::holds_alternative<Null>(value)) return true;
  if (auto* object = std::get_if<ClassObjectPtr>(&value)) return *object == nullptr;
  if (auto* array = std::get_if<ArrayObjectPtr>(&value)) return *array == nullptr;
  return false;
}

// ---- class objects ------------------------------------------------------------------------------

ClassObject::ClassObject(std::string type, std::string library)
    : typeName(std::move(type)), libraryName(std::move(library)) {}

// The reference points into `members`, so a later Add may reallocate the vector and leave it
// dangling.
Member& ClassObject::Add(std::string name, MemberType type, Value value) {
  members.push_back({std::move(name), std::move(type), std::move(value)});
  return members.back();
}

// With duplicate names the first member wins. The pointer lasts only until `members` is
// reallocated or changed.
const Member* ClassObject::Find(std::string_view name) const {
  for (const Member& member : members)
    if (member.name == name) return &member;
  return nullptr;
}

Member* ClassObject::Find(std::string_view name) {
  // Casting const away is legal because this overload runs only on a non-const object.
  return const_cast<Member*>(std::as_const(*this).Find(name));
}

const Member* ClassObject::FindField(std::string_view name) const {
  // An exact match anywhere in the list beats a base's field, so a derived class's own field hides
  // a base field of the same name.
  if (const Member* exact = Find(name)) return exact;
  for (const Member& member : members) {
    std::string_view full = member.name;
    // Requires at least one character before the '+', and keeps the subtraction below from
    // wrapping around.
    if (full.size() <= name.size() + 1) continue;
    // For "hp" in "Base+hp", 7 - 2 - 1 = 4 is the position of the '+', and the rest from 5 must
    // equal the name.
    std::size_t plus = full.size() - name.size() - 1;
    if (full[plus] == '+' && full.substr(plus + 1) == name) return &member;
  }
  return nullptr;
}

Member* ClassObject::FindField(std::string_view name) {
  return const_cast<Member*>(std::as_const(*this).FindField(name));
}

namespace {

// The stored alternative must be exactly T, with no numeric conversion: GetInt64 on a member
// holding an int32 returns the fallback.
template <typename T>
T Get(const ClassObject& object, std::string_view name, T fallback) {
  const Member* member = object.FindField(name);
  if (member == nullptr) return fallback;
  if (const T* value = std::get_if<T>(&member->value)) return *value;
  return fallback;
}

}  // namespace

bool ClassObject::GetBool(std::string_view name, bool fallback) const {
  return Get(*this, name, fallback);
}
std::uint8_t ClassObject::GetByte(std::string_view name, std::uint8_t fallback) const {
  return Get(*this, name, fallback);
}
std::int16_t ClassObject::GetInt16(std::string_view name, std::int16_t fallback) const {
  return Get(*this, name, fallback);
}
std::int32_t ClassObject::GetInt32(std::string_view name, std::int32_t fallback) const {
  return Get(*this, name, fallback);
}
std::int64_t ClassObject::GetInt64(std::string_view name, std::int64_t fallback) const {
  return Get(*this, name, fallback);
}
float ClassObject::GetFloat(std::string_view name, float fallback) const {
  return Get(*this, name, fallback);
}
double ClassObject::GetDouble(std::string_view name, double fallback) const {
  return Get(*this, name, fallback);
}

// A null string is stored as Null, not as std::string, so it ends in the fallback, while an empty
// string is returned as it is.
std::string ClassObject::GetString(std::string_view name, std::string_view fallback) const {
  const Member* member = FindField(name);
  if (member != nullptr)
    if (const std::string* text = std::get_if<std::string>(&member->value)) return *text;
  return std::string(fallback);
}

// A missing member gives false here, so this tells "absent" from "present but null", which
// GetObject does not.
bool ClassObject::IsNullMember(std::string_view name) const {
  const Member* member = FindField(name);
  return member != nullptr && IsNull(member->value);
}

std::int64_t ClassObject::GetEnum(std::string_view name, std::int64_t fallback) const {
  const Member* member = FindField(name);
  if (member == nullptr) return fallback;
  return std::visit(
      [fallback](const auto& value) -> std::int64_t {
        using T = std::decay_t<decltype(value)>;
        // The first matching branch is chosen per stored type. A uint64 above the int64 range
        // wraps, so its maximum becomes -1; bool, floating-point and Char values yield the
        // fallback.
        if constexpr (std::is_same_v<T, EnumValue>)
          return value.value;
        else if constexpr (std::is_same_v<T, std::uint64_t>)
          return static_cast<std::int64_t>(value);
        else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
          return value;
        else
          return fallback;
      },
      member->value);
}

// The result shares ownership with the graph, so changes made through it show up in every member
// that refers to the same object.
ClassObjectPtr ClassObject::GetObject(std::string_view name) const {
  const Member* member = FindField(name);
  if (member == nullptr) return nullptr;
  if (const ClassObjectPtr* object = std::get_if<ClassObjectPtr>(&member->value)) return *object;
  return nullptr;
}

// ---- deep equality ------------------------------------------------------------------------------

namespace {

// Graphs built by the reader are acyclic; the bound only keeps a hand-built cycle from recursing
// forever, it is far beyond any real nesting.
constexpr int kMaxCompareDepth = 256;

// Declared ahead because the two overloads call each other: values lead to objects, and objects to
// their members' values.
bool Equal(const ClassObject& a, const ClassObject& b, int depth);

// Each nested object costs two levels, one for the object and one for its member's value. Past the
// bound the answer is "not equal".
bool Equal(const Value& a, const Value& b, int depth) {
  if (depth > kMaxCompareDepth) return false;
  // Settling null first makes a Null equal to an empty pointer, and means the pointers
  // dereferenced below are not null.
  if (IsNull(a) || IsNull(b)) return IsNull(a) && IsNull(b);
  // With equal indexes, the std::get calls on `b` below cannot throw. It also makes an int32 5
  // differ from an int64 5.
  if (a.index() != b.index()) return false;
  // Comparing bits makes a NaN equal to an identical NaN, and 0.0 differ from -0.0, the reverse of
  // what == gives.
  if (auto* fa = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  if (auto* da = std::get_if<double>(&a))
    return std::bit_cast<std::uint64_t>(*da) == std::bit_cast<std::uint64_t>(std::get<double>(b));
  // The same object on both sides needs no walk. Different pointers are compared by content, so
  // one shared object equals two separate copies.
  if (auto* oa = std::get_if<ClassObjectPtr>(&a))
    return *oa == std::get<ClassObjectPtr>(b) ||
           Equal(**oa, *std::get<ClassObjectPtr>(b), depth + 1);
  if (auto* arr = std::get_if<ArrayObjectPtr>(&a)) {
    const ArrayObject& x = **arr;
    const ArrayObject& y = *std::get<ArrayObjectPtr>(b);
    // The element counts are compared here, so the loop can index both arrays by the same `i`.
    if (x.arrayType != y.arrayType || !(x.elementType == y.elementType) || x.lengths != y.lengths ||
        x.lowerBounds != y.lowerBounds || x.elements.size() != y.elements.size())
      return false;
    for (std::size_t i = 0; i < x.elements.size(); ++i)
      if (!Equal(x.elements[i], y.elements[i], depth + 1)) return false;
    return true;
  }
  // What remains, such as integers, strings and enum values, compares by its own ==.
  return a == b;
}

bool Equal(const ClassObject& a, const ClassObject& b, int depth) {
  if (a.typeName != b.typeName || a.libraryName != b.libraryName ||
      a.isValueType != b.isValueType || a.members.size() != b.members.size())
    return false;
  // Members are paired by position, so the same members in another order count as different.
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    const Member& x = a.members[i];
    const Member& y = b.members[i];
    if (x.name != y.name || !(x.type == y.type) || !Equal(x.value, y.value, depth + 1))
      return false;
  }
  return true;
}

}  // namespace

bool DeepEqual(const Value& a, const Value& b) { return Equal(a, b, 0); }
bool DeepEqual(const ClassObject& a, const ClassObject& b) { return Equal(a, b, 0); }

}  // namespace nrbf
