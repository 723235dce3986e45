#pragma once
// Every value of a content enumeration, in number order, so tables and the progress record can
// name them: each enumeration's header specialises `EnumValues<E>` with its list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Base::Tallowin {

template <typename E>
struct EnumValues;

// The value whose `ToString` is `name`, if there is one.
template <typename E>
std::optional<E> EnumFromName(std::string_view name) {
  for (E value : EnumValues<E>::all)
    if (name == ToString(value)) return value;
  return std::nullopt;
}

// The value stored as `number`, if there is one.
template <typename E>
std::optional<E> EnumFromNumber(std::int64_t number) {
  for (E value : EnumValues<E>::all)
    if (static_cast<std::int64_t>(value) == number) return value;
  return std::nullopt;
}

// "None, Car, Character, Wheel": for messages about a value that is not one of these.
template <typename E>
std::string EnumNameList() {
  std::string out;
  for (E value : EnumValues<E>::all) {
    if (!out.empty()) out += ", ";
    out += ToString(value);
  }
  return out;
}

}  // namespace Base::Tallowin
