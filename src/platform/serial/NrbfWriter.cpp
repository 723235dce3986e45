// Writes the generic model as Mono's BinaryFormatter writes the same objects.
//
// What Mono does, and this writer copies:
// - Objects are written breadth first: a nested reference-type object is a MemberReference in
//   its container and its own record follows once the objects queued before it are written.
// - The first object of a class carries the full ClassWithMembersAndTypes record, later ones a
//   ClassWithId naming the first one's id. Enums and structs are written inline with negative ids.
// - BinaryLibrary records come right before the first record that needs them: the object's own
//   library, then the libraries of its members' classes in member order.
// - Objects, strings and libraries draw ids from one counter. Mono's writer remembers the last
//   object it looked up; looking up any other already-known object still uses up one id, so ids
//   after a repeated reference are not consecutive. Boxed values take -(next id) and leave the
//   last-object memory alone.
#include <bit>
#include <deque>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_map>

#include "platform/serial/Nrbf.h"

namespace nrbf {
namespace {

// Inline structs are written recursively; this bounds a hand-built graph that nests one in itself.
constexpr int kMaxInlineDepth = 64;

// Reports a model that cannot be written. The exception leaves Run, so the bytes produced so far
// do not reach the caller.
[[noreturn]] void Reject(const std::string& message) {
  throw std::invalid_argument("nrbf: " + message);
}

// The primitive types a member or value may have (Null and String are not values).
bool IsValuePrimitive(PrimitiveType type) {
  auto code = static_cast<std::uint8_t>(type);
  return code >= 1 && code <= 16 && code != 4;
}

// The primitive type a value is written as, or None when it is not a primitive.
PrimitiveType PrimitiveOf(const Value& value) {
  // Maps the alternative held by the variant to its type code. Strings, nulls, enums, objects and
  // arrays give None, which makes WriteMember refuse them for a Primitive member.
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>)
          return PrimitiveType::Boolean;
        else if constexpr (std::is_same_v<T, std::uint8_t>)
          return PrimitiveType::Byte;
        else if constexpr (std::is_same_v<T, std::int8_t>)
          return PrimitiveType::SByte;
        else if constexpr (std::is_same_v<T, Char>)
          return PrimitiveType::Char;
        else if constexpr (std::is_same_v<T, Decimal>)
          return PrimitiveType::Decimal;
        else if constexpr (std::is_same_v<T, double>)
          return PrimitiveType::Double;
        else if constexpr (std::is_same_v<T, std::int16_t>)
          return PrimitiveType::Int16;
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return PrimitiveType::Int32;
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return PrimitiveType::Int64;
        else if constexpr (std::is_same_v<T, float>)
          return PrimitiveType::Single;
        else if constexpr (std::is_same_v<T, TimeSpan>)
          return PrimitiveType::TimeSpan;
        else if constexpr (std::is_same_v<T, DateTime>)
          return PrimitiveType::DateTime;
        else if constexpr (std::is_same_v<T, std::uint16_t>)
          return PrimitiveType::UInt16;
        else if constexpr (std::is_same_v<T, std::uint32_t>)
          return PrimitiveType::UInt32;
        else if constexpr (std::is_same_v<T, std::uint64_t>)
          return PrimitiveType::UInt64;
        else
          return PrimitiveType::None;
      },
      value);
}

// Names and types of a class in member order. The equality compares both lists, so the same
// members in another order count as a different layout.
struct Layout {
  std::vector<std::string> names;
  std::vector<MemberType> types;
  bool operator==(const Layout&) const = default;
};

Layout LayoutOf(const ClassObject& object) {
  Layout layout;
  for (const Member& member : object.members) {
    layout.names.push_back(member.name);
    layout.types.push_back(member.type);
  }
  return layout;
}

class Writer {
 public:
  std::vector<std::uint8_t> Run(const ClassObject& root) {
    // The root takes the first positive id; a struct there would read back as a class.
    if (root.isValueType) Reject("the root " + root.typeName + " is a value type");
    // Looked up before anything else, so the root receives id 1 and a member that points back to
    // it finds it as known.
    std::int32_t rootId = LookUp(objects_, &root).id;
    U8(RecordType::SerializedStreamHeader);
    I32(rootId);
    I32(-1);  // header id
    I32(1);   // major version
    I32(0);   // minor version
    queue_.push_back({&root, rootId});
    while (!queue_.empty()) {
      // Copies the entry before it is popped, because WriteClass may append to the queue and the
      // entry itself is gone after pop_front.
      auto [object, id] = queue_.front();
      queue_.pop_front();
      // Inline depth starts again at 0 for each queued object, so a long chain of references is
      // not limited by it; nested structs are.
      WriteClass(*object, id, 0);
    }
    U8(RecordType::MessageEnd);
    // Moves the buffer out, so a Writer is good for one Run.
    return std::move(out_);
  }

 private:
  // ---- ids ----

  struct Id {
    std::int32_t id;
    bool isNew;
  };

  template <typename Key>
  Id LookUp(std::unordered_map<Key, std::int32_t>& table, const Key& key) {
    // Finds or assigns the id of a key. The tables differ by kind of key, but the counter and the
    // last id are common to all of them.
    auto it = table.find(key);
    // Looking up the same entry twice in a row is the one case that uses no id.
    if (it != table.end() && it->second == lastId_) return {lastId_, false};
    // Drawn even when the key is already known. If the last id is 3, the next free one is 4 and
    // the key has id 2, then 2 is returned, 4 is lost and the next new entry gets 5. Moving this
    // into the branch for new keys would change the ids written.
    std::int32_t next = NextId();
    if (it != table.end()) {
      lastId_ = it->second;
      return {it->second, false};
    }
    table.emplace(key, next);
    lastId_ = next;
    return {next, true};
  }

  std::int32_t NextId() {
    // Tested before the increment, which would otherwise overflow a signed integer.
    if (nextId_ == std::numeric_limits<std::int32_t>::max()) Reject("too many objects");
    return nextId_++;
  }

  std::int32_t ValueTypeId() { return -NextId(); }

  std::int32_t Library(const std::string& name) {
    auto known = libraries_.find(name);
    // A known library returns here without LookUp, so it uses up no id and leaves lastId_ as it
    // was.
    if (known != libraries_.end()) return known->second;
    // LookUp adds the name to the table and makes this library the last entry looked up, so a
    // repeated reference right after it costs an id.
    Id library = LookUp(libraries_, name);
    U8(RecordType::BinaryLibrary);
    I32(library.id);
    Text(name);
    return library.id;
  }

  // ---- class records ----

  void WriteClass(const ClassObject& object, std::int32_t id, int depth) {
    if (depth > kMaxInlineDepth)
      Reject("structs nested deeper than " + std::to_string(kMaxInlineDepth));
    // The 0 for a system class is a placeholder; WriteClassHeader writes the library id only when
    // there is a library name.
    std::int32_t libraryId = object.libraryName.empty() ? 0 : Library(object.libraryName);
    // Library records must be out before the header starts, since they cannot stand in the middle
    // of it. This loop also fills libraries_ for the lookup in WriteTypeInfo.
    for (const Member& member : object.members) {
      if (member.type.binaryType != BinaryType::Class) continue;
      if (member.type.libraryName.empty())
        Reject(Where(object, member) + ": a Class member type needs a library");
      Library(member.type.libraryName);
    }
    WriteClassHeader(object.typeName, object.libraryName, libraryId, id, LayoutOf(object));
    for (const Member& member : object.members) WriteMember(object, member, depth);
  }

  void WriteClassHeader(const std::string& typeName, const std::string& libraryName,
                        std::int32_t libraryId, std::int32_t id, Layout layout) {
    // Inserts when the class is new and otherwise returns the first entry. A struct or enum can
    // come first, so the id kept here may be negative.
    auto [it, isNew] = metadata_.try_emplace({typeName, libraryName}, id, layout);
    if (!isNew) {
      // A ClassWithId record has no names or types, so a reader would apply the first object's
      // layout to these values. A different layout therefore cannot be expressed.
      if (!(it->second.second == layout))
        Reject("class " + typeName + " appears with two different member layouts");
      U8(RecordType::ClassWithId);
      I32(id);
      I32(it->second.first);
      return;
    }
    bool system = libraryName.empty();
    U8(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    I32(id);
    Text(typeName);
    I32(static_cast<std::int32_t>(layout.names.size()));
    for (const std::string& name : layout.names) Text(name);
    // All binary types come first and the extra information after them, the order in which
    // ReadMemberTypes consumes them.
    for (const MemberType& type : layout.types) U8(static_cast<std::uint8_t>(type.binaryType));
    for (const MemberType& type : layout.types) WriteTypeInfo(typeName, type);
    if (!system) I32(libraryId);
  }

  void WriteTypeInfo(const std::string& typeName, const MemberType& type) {
    switch (type.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        if (!IsValuePrimitive(type.primitiveType))
          Reject("class " + typeName + " has a member of primitive type " +
                 std::to_string(static_cast<int>(type.primitiveType)));
        U8(static_cast<std::uint8_t>(type.primitiveType));
        break;
      case BinaryType::SystemClass: Text(type.className); break;
      case BinaryType::Class:
        Text(type.className);
        // at() finds the entry because WriteClass passed each Class member's library to Library
        // before the header. Enums have a single Primitive member and do not get here.
        I32(libraries_.at(type.libraryName));
        break;
      default: break;
    }
  }

  // ---- member values ----

  static std::string Where(const ClassObject& object, const Member& member) {
    return object.typeName + "." + member.name;
  }

  void WriteMember(const ClassObject& owner, const Member& member, int depth) {
    const Value& value = member.value;
    BinaryType kind = member.type.binaryType;
    // Handled first because a primitive member is written bare, without a record type byte. Its
    // type must match exactly, as the reader takes the width from the class description.
    if (kind == BinaryType::Primitive) {
      if (PrimitiveOf(value) != member.type.primitiveType)
        Reject(Where(owner, member) + ": value does not match the member's primitive type " +
               std::to_string(static_cast<int>(member.type.primitiveType)));
      WritePrimitive(value);
      return;
    }
    if (IsNull(value)) {
      U8(RecordType::ObjectNull);
      return;
    }
    if (auto* text = std::get_if<std::string>(&value)) {
      if (kind != BinaryType::String && kind != BinaryType::Object)
        Reject(Where(owner, member) + ": a string in a member that is not a string or object");
      WriteString(*text);
      return;
    }
    if (kind == BinaryType::String) Reject(Where(owner, member) + ": value is not a string");
    if (std::holds_alternative<ArrayObjectPtr>(value))
      Reject(Where(owner, member) + ": arrays are not written");
    if (kind != BinaryType::Object && kind != BinaryType::Class && kind != BinaryType::SystemClass)
      Reject(Where(owner, member) + ": value does not fit an array member");
    if (auto* boxed = std::get_if<EnumValue>(&value)) {
      WriteEnum(*boxed);
    } else if (auto* object = std::get_if<ClassObjectPtr>(&value)) {
      // A struct is written in place and not entered in objects_, so one held by two members is
      // written twice under two ids. The id is drawn before WriteClass asks for any library.
      if ((*object)->isValueType) {
        WriteClass(**object, ValueTypeId(), depth + 1);
      } else {
        // The cast gives the argument the table's exact key type, which LookUp needs because it
        // deduces Key from both parameters.
        Id ref = LookUp(objects_, static_cast<const ClassObject*>(object->get()));
        // Queued at the first reference only, so each object gets one record however often it is
        // referred to, even when it refers back to itself.
        if (ref.isNew) queue_.push_back({object->get(), ref.id});
        U8(RecordType::MemberReference);
        I32(ref.id);
      }
    } else {
      // A primitive in an Object member is boxed: a record byte, then its type code, then the
      // value, since the declared type does not tell a reader how to decode it.
      if (kind != BinaryType::Object)
        Reject(Where(owner, member) + ": a primitive value in a class member");
      U8(RecordType::MemberPrimitiveTyped);
      U8(static_cast<std::uint8_t>(PrimitiveOf(value)));
      WritePrimitive(value);
    }
  }

  void WriteString(const std::string& text) {
    // Strings are matched by content, so equal texts in different members share one id: the first
    // is written in place and later ones as references.
    Id string = LookUp(strings_, text);
    if (string.isNew) {
      U8(RecordType::BinaryObjectString);
      I32(string.id);
      Text(text);
    } else {
      U8(RecordType::MemberReference);
      I32(string.id);
    }
  }

  void WriteEnum(const EnumValue& boxed) {
    // Drawn before the library lookup. Both use the same counter, so swapping the two lines would
    // change the ids whenever the library is new.
    std::int32_t id = ValueTypeId();
    std::int32_t libraryId = boxed.libraryName.empty() ? 0 : Library(boxed.libraryName);
    // Gives the enum the shape AsEnum recognizes on reading: a single member named value__ of the
    // underlying type.
    Layout layout{{"value__"}, {MemberType::Primitive(boxed.underlying)}};
    WriteClassHeader(boxed.typeName, boxed.libraryName, libraryId, id, layout);
    std::int64_t v = boxed.value;
    // Compares as int64 before narrowing. A value out of range breaks out of the switch to the
    // Reject at the end, so 256 in a Byte enum is refused and not cut to 0.
    auto fits = [v](auto low, auto high) { return v >= low && v <= high; };
    switch (boxed.underlying) {
      case PrimitiveType::Byte:
        if (!fits(0, 0xFF)) break;
        return U8(static_cast<std::uint8_t>(v));
      case PrimitiveType::SByte:
        if (!fits(-0x80, 0x7F)) break;
        return Fixed(static_cast<std::int8_t>(v));
      case PrimitiveType::Int16:
        if (!fits(-0x8000, 0x7FFF)) break;
        return Fixed(static_cast<std::int16_t>(v));
      case PrimitiveType::UInt16:
        if (!fits(0, 0xFFFF)) break;
        return Fixed(static_cast<std::uint16_t>(v));
      case PrimitiveType::Int32:
        if (!fits(std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max()))
          break;
        return Fixed(static_cast<std::int32_t>(v));
      case PrimitiveType::UInt32:
        if (!fits(0LL, 0xFFFFFFFFLL)) break;
        return Fixed(static_cast<std::uint32_t>(v));
      case PrimitiveType::Int64: return Fixed(v);
      // No range check, because a negative value stands for the upper half of uint64: -1 is
      // written as 0xFFFFFFFFFFFFFFFF, undoing the cast in the reader's AsEnum.
      case PrimitiveType::UInt64: return Fixed(static_cast<std::uint64_t>(v));
      default: Reject("enum " + boxed.typeName + " has a non-integral underlying type");
    }
    Reject("enum " + boxed.typeName + " value " + std::to_string(v) + " does not fit its type");
  }

  void WritePrimitive(const Value& value) {
    std::visit(
        [this](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Comes before the arithmetic test, which bool would also satisfy.
          if constexpr (std::is_same_v<T, bool>)
            U8(static_cast<std::uint8_t>(v ? 1 : 0));
          else if constexpr (std::is_arithmetic_v<T>)
            Fixed(v);
          else if constexpr (std::is_same_v<T, Char>)
            Utf8(v.value);
          else if constexpr (std::is_same_v<T, Decimal>)
            Text(v.text);
          else if constexpr (std::is_same_v<T, TimeSpan>)
            Fixed(v.ticks);
          else if constexpr (std::is_same_v<T, DateTime>)
            Fixed(v.raw);
          else
            Reject("not a primitive value");
        },
        value);
  }

  // ---- output ----

  void U8(std::uint8_t byte) { out_.push_back(byte); }
  void U8(RecordType type) { out_.push_back(static_cast<std::uint8_t>(type)); }
  void I32(std::int32_t value) { Fixed(value); }

  // Writes the bytes lowest first whatever the host's byte order. The bits are first reinterpreted
  // as an unsigned integer of the same width, so a float or double can be shifted too.
  template <typename T>
  void Fixed(T value) {
    using Bits = std::conditional_t<
        sizeof(T) == 1, std::uint8_t,
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    auto raw = std::bit_cast<Bits>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      out_.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
  }

  void Text(const std::string& text) {
    // The reader's prefix allows at most 0x7FFFFFFF, which is also what fits in five bytes with
    // its limit on the fifth.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      Reject("string too long");
    auto length = static_cast<std::uint32_t>(text.size());
    // A do-while, so that an empty string still produces its prefix, a single zero byte. 300 gives
    // AC 02: the low seven bits are 0x2C with the continuation bit set, then 2.
    do {
      auto byte = static_cast<std::uint8_t>(length & 0x7F);
      length >>= 7;
      U8(static_cast<std::uint8_t>(length != 0 ? (byte | 0x80) : byte));
    } while (length != 0);
    out_.insert(out_.end(), text.begin(), text.end());
  }

  void Utf8(char32_t c) {
    // Surrogates and values past U+10FFFF have no valid UTF-8 form, so they are refused before any
    // byte is written.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) Reject("a Char that is not a Unicode scalar");
    if (c < 0x80) {
      U8(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
      U8(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
      U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC takes this branch: 0x20AC >> 12 is 2 and gives E2, the middle six bits are 2 and
      // give 82, and the low six bits are 0x2C and give AC.
      U8(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
      U8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
      U8(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
      U8(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
  }

  std::vector<std::uint8_t> out_;
  std::int32_t nextId_ = 1;
  // Starts at 0, which the counter does not hand out, so the first lookup cannot match it.
  std::int32_t lastId_ = 0;
  // Keyed by address, so two objects with equal contents are written as two objects, while one
  // reached by several pointers is written once.
  std::unordered_map<const ClassObject*, std::int32_t> objects_;
  std::unordered_map<std::string, std::int32_t> strings_;
  std::unordered_map<std::string, std::int32_t> libraries_;
  // (type name, library name) -> (id of the object that carried the full record, its layout)
  std::map<std::pair<std::string, std::string>, std::pair<std::int32_t, Layout>> metadata_;
  // Holds plain pointers without ownership; the graph under the root must stay alive and unchanged
  // until Run returns.
  std::deque<std::pair<const ClassObject*, std::int32_t>> queue_;
};

}  // namespace

std::vector<std::uint8_t> Write(const ClassObject& root) { return Writer().Run(root); }

}  // namespace nrbf
