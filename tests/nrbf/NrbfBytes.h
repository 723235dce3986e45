/*
 * Appends record tags, little-endian integers and length-prefixed strings to one growing byte
 * vector, and turns hex text into bytes. The writing methods return the builder itself, so a test
 * chains calls in the order the bytes stand on the wire. Nothing checks that order, the counts or
 * the ids, so a broken stream is as easy to build as a valid one. The record helpers combine a tag
 * with its fields through the same basic writers.
 */
#pragma once
// A tiny builder for hand-written MS-NRBF fixtures, so each test reads as the records it holds.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/Nrbf.h"

namespace nrbf_test {

class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& Rec(nrbf::RecordType type) { return U8(static_cast<std::uint8_t>(type)); }
  Bytes& Bt(nrbf::BinaryType type) { return U8(static_cast<std::uint8_t>(type)); }
  Bytes& Pt(nrbf::PrimitiveType type) { return U8(static_cast<std::uint8_t>(type)); }
  // Low byte first. The cast to unsigned makes the shift well defined for negatives: -1 becomes
  // four 0xFF bytes.
  Bytes& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      U8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& F32(float v) { return I32(std::bit_cast<std::int32_t>(v)); }
  Bytes& Str(std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    // The length goes out seven bits at a time, low group first, with the high bit set while more
    // follow: 300 gives 0xAC 0x02. The do-while makes an empty string still write its single 0
    // byte.
    do {
      std::uint8_t byte = length & 0x7F;
      length >>= 7;
      U8(length != 0 ? (byte | 0x80) : byte);
    } while (length != 0);
    for (char c : text) U8(static_cast<std::uint8_t>(c));
    return *this;
  }
  Bytes& Raw(std::initializer_list<std::uint8_t> bytes) {
    data_.insert(data_.end(), bytes);
    return *this;
  }
  Bytes& Append(const std::vector<std::uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  // Common records.
  Bytes& Header(std::int32_t rootId = 1) {
    return Rec(nrbf::RecordType::SerializedStreamHeader).I32(rootId).I32(-1).I32(1).I32(0);
  }
  Bytes& Library(std::int32_t id, std::string_view name) {
    return Rec(nrbf::RecordType::BinaryLibrary).I32(id).Str(name);
  }
  Bytes& String(std::int32_t id, std::string_view text) {
    return Rec(nrbf::RecordType::BinaryObjectString).I32(id).Str(text);
  }
  Bytes& Ref(std::int32_t id) { return Rec(nrbf::RecordType::MemberReference).I32(id); }
  Bytes& Null() { return Rec(nrbf::RecordType::ObjectNull); }
  Bytes& End() { return Rec(nrbf::RecordType::MessageEnd); }
  // The start of a ClassWithMembersAndTypes record, up to the member names.
  Bytes& ClassStart(std::int32_t id, std::string_view name,
                    std::initializer_list<std::string_view> members) {
    // After the names the caller must add one binary type per member, then the extra type info in
    // the same order, the library id and the values.
    Rec(nrbf::RecordType::ClassWithMembersAndTypes)
        .I32(id)
        .Str(name)
        .I32(static_cast<std::int32_t>(members.size()));
    for (std::string_view member : members) Str(member);
    return *this;
  }

  const std::vector<std::uint8_t>& data() const { return data_; }
  std::size_t size() const { return data_.size(); }

 private:
  std::vector<std::uint8_t> data_;
};

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // OR-ing 0x20 folds upper case to lower, so 'A' and 'a' both give 10.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return bytes;
}

}  // namespace nrbf_test
