// Counting, cutting and upper-casing texts by characters.
#include <string>

#include <gtest/gtest.h>

#include "Base/StringExtend.h"
#include "platform/core/Utf8.h"

namespace {

std::string Encoded(char32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

TEST(Utf8Test, CountsAndCutsWholeCharacters) {
  struct Case {
    std::string text;
    std::size_t length;
    std::size_t cut;
    std::string prefix;
  };
  const Case cases[] = {
      {"", 0, 3, ""},
      {"abc", 3, 5, "abc"},
      {"Crème", 5, 3, "Crè"},
      {"日本語", 3, 2, "日本"},
      {"a🎮b", 3, 2, "a🎮"},
      {"a\xC3", 2, 2, "a\xC3"},           // a lead byte with nothing after it
      {"\xC0\xAF" "x", 3, 1, "\xC0"},     // an overlong "/" is two broken bytes
      {"\xED\xA0\x80" "x", 4, 1, "\xED"},  // a surrogate is not a character
      {"\xE6\x97" "x", 3, 2, "\xE6\x97"},  // a cut-off character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8::Length(c.text), c.length) << c.text;
    EXPECT_EQ(utf8::Prefix(c.text, c.cut), c.prefix) << c.text;
  }
}

// Every capital that the game's lower case maps is given back by the upper case.
TEST(Utf8Test, UpperCaseUndoesTheGamesLowerCase) {
  int letters = 0;
  for (char32_t cp = 0x41; cp < 0x460; ++cp) {
    if (cp == 0x130) continue;  // the dotted capital I lower-cases to a plain i
    const std::string capital = Encoded(cp);
    const std::string lower = StringExtend::ToLower(capital);
    if (lower == capital) continue;
    ++letters;
    EXPECT_EQ(utf8::ToUpper(lower), capital) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_GT(letters, 150);
}

TEST(Utf8Test, UpperCaseLeavesWhatHasNoCapital) {
  EXPECT_EQ(utf8::ToUpper("straße 42 — ok!"), "STRAßE 42 — OK!");
  EXPECT_EQ(utf8::ToUpper("ıi ÿ ς"), "II Ÿ Σ");
  EXPECT_EQ(utf8::ToUpper("a\xC3" "b\xFF"), "A\xC3" "B\xFF");
  EXPECT_EQ(utf8::ToUpper("日本🎮"), "日本🎮");
}

}  // namespace
