/*
 * Rewrites UTF-8 text one code point at a time: Next decodes, Lower maps letters, and Append
 * encodes the result again. A byte that Next rejects travels as a value from kRaw up, beyond the
 * Unicode range, so the letter and blank rules pass it by and Append restores it.
 */
#include "Base/StringExtend.h"

#include "platform/core/Utf8.h"

namespace {

// A byte that is not part of a well-formed sequence comes back as kRaw + byte and is copied as
// it stands.
constexpr char32_t kRaw = 0x110000;

// Decodes one code point at `i` (advancing it).
char32_t Next(const std::string& s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (b < 0x80) {
    ++i;
    return b;
  }
  // Covers a stray continuation byte and a sequence cut off by the end of the text. One byte is
  // consumed, so decoding resumes at the very next one.
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return kRaw + b;
  }
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following bytes.
  char32_t cp = b & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return kRaw + b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += extra + 1;
  return cp;
}

void Append(std::string& out, char32_t cp) {
  if (cp >= kRaw)
    out += static_cast<char>(cp - kRaw);
  else
    AppendUtf8(out, cp);
}

char32_t Lower(char32_t c) {
  if (c >= kRaw) return c;
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
  if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;          // Latin-1
  if (c == 0x130) return 'i';                                        // dotted capital I
  if (c == 0x178) return 0xFF;                                       // Y with diaeresis
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138) {        // Latin Extended-A pairs
    // In these two runs the capital is the odd code (0x139 -> 0x13A); elsewhere in the block it is
    // the even one (0x100 -> 0x101).
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;         // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                       // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

bool Blank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

}  // namespace

std::string StringExtend::ToLower(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();) Append(out, Lower(Next(value, i)));
  return out;
}

std::string StringExtend::RegexToId(const std::string& value) {
  if (value.empty()) return "";
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();) {
    char32_t c = Lower(Next(value, i));
    // Each blank or hyphen gives its own underscore, so runs are not merged: "a - b" becomes
    // "a___b".
    if (Blank(c) || c == '-') c = '_';
    else if (c == 0x131) c = 'i';  // dotless i
    Append(out, c);
  }
  return out;
}
