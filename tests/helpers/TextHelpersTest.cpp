// Identifier-safe texts, dates and count-downs, number formats and colour tags.
#include <cmath>

#include <gtest/gtest.h>

#include "Base/ColorExtend.h"
#include "Base/DateTimeConverter.h"
#include "Base/StringExtend.h"
#include "Base/TextExtension.h"
#include "platform/core/Log.h"

namespace {

using namespace std::chrono_literals;

// Checks functions that turn text, dates, numbers and colours into strings, or strings into dates.
// None of them needs the engine fixture, so these are plain tests, many of them tables of input
// and expected output. The date tests pass a fixed moment where they can and fall back on the
// system clock for the one overload that reads it. Bad input is part of the contract here: broken
// UTF-8, unreadable dates and impossible colours each have a defined result.
TEST(StringExtendTest, RegexToIdMakesIdentifierSafeText) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"Rewarded Video", "rewarded_video"},
      {"Start-Level  Two", "start_level__two"},
      {"ADMOB", "admob"},
      {"Kapalı Alan", "kapali_alan"},       // dotless i
      {"İstanbul", "istanbul"},             // dotted capital I
      {"Ünïcode\tTab", "ünïcode_tab"},
      {"already_fine_1", "already_fine_1"},
  };
  for (const Case& c : cases) EXPECT_EQ(StringExtend::RegexToId(c.in), c.out) << c.in;
}

TEST(StringExtendTest, BrokenUtf8PassesThroughUnchanged) {
  // 0xC3 announces a two-byte character, but "B" cannot be its second byte. The stray byte is kept
  // as it is, and the letters on both sides are still lower-cased.
  std::string broken = std::string("A") + static_cast<char>(0xC3) + "B";
  EXPECT_EQ(StringExtend::RegexToId(broken), std::string("a") + static_cast<char>(0xC3) + "b");
}

TEST(DateTimeConverterTest, CountDownShowsWhatIsLeftInTwoDigitParts) {
  DateTime now = DateTimeConverter::Local(2024, 3, 10, 12, 0, 0);
  struct Case {
    std::chrono::seconds ahead;
    const char* text;
  };
  // Below one hour the text has two parts, and 1h brings in the third. Nothing left and time
  // already past both give an empty text, so no negative numbers appear.
  const Case cases[] = {
      {30s, "00:30"},
      {59min + 59s, "59:59"},
      {1h, "01:00:00"},
      {1h + 30min + 5s, "01:30:05"},
      {25h + 2min + 3s, "01:02:03"},  // whole days are dropped
      {0s, ""},
      {-5s, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTimeConverter::ToCountDown(now + c.ahead, now), c.text) << c.text;
}

TEST(DateTimeConverterTest, CountDownAgainstTheClock) {
  auto now = std::chrono::system_clock::now();
  // This overload reads the clock itself, a moment after now was taken. The result may be 01:29:59
  // or a little less, so only the length and the leading part are compared.
  std::string soon = DateTimeConverter::ToCountDown(now + 90min);
  ASSERT_EQ(soon.size(), 8u);
  EXPECT_EQ(soon.substr(0, 3), "01:");
  std::string half = DateTimeConverter::ToCountDown(now + 30s);
  ASSERT_EQ(half.size(), 5u);
  EXPECT_EQ(half.substr(0, 3), "00:");
  EXPECT_EQ(DateTimeConverter::ToCountDown(now - 1s), "");
}

TEST(DateTimeConverterTest, ParsesDatesAndFallsBackTo1999) {
  EXPECT_EQ(DateTimeConverter::ToDateTime("2024-05-01"), DateTimeConverter::Local(2024, 5, 1));
  EXPECT_EQ(DateTimeConverter::ToDateTime("2024-05-01 13:45:10"), DateTimeConverter::Local(2024, 5, 1, 13, 45, 10));
  // Seconds that are not given count as 0.
  EXPECT_EQ(DateTimeConverter::ToDateTime("2024/05/01T07:05"), DateTimeConverter::Local(2024, 5, 1, 7, 5));
  // The month comes first in this form, and 1 PM becomes hour 13.
  EXPECT_EQ(DateTimeConverter::ToDateTime("05/01/2024 1:45:10 PM"), DateTimeConverter::Local(2024, 5, 1, 13, 45, 10));
  // A text with a zone names one exact instant, so it is compared with UTC seconds and not with
  // Local. 1714557600 is 10:00 UTC on that day.
  EXPECT_EQ(DateTimeConverter::ToDateTime("2024-05-01T10:00:00Z"),
            std::chrono::system_clock::from_time_t(1714557600));
  // Two hours ahead of UTC, 12:00 is the same instant as 10:00Z above.
  EXPECT_EQ(DateTimeConverter::ToDateTime("2024-05-01T12:00:00+02:00"),
            std::chrono::system_clock::from_time_t(1714557600));
  // Besides plain nonsense these are near misses: month 13, 29 February in a year that is not a
  // leap year, hour 25, and a valid date with a letter after it. A date that parses only in part
  // is refused as a whole.
  for (const char* bad : {"", "tomorrow", "2024-13-01", "2023-02-29", "2024-05-01 25:00", "2024-05-01x"})
    EXPECT_EQ(DateTimeConverter::ToDateTime(bad), DateTimeConverter::Local(1999, 1, 1)) << bad;
}

TEST(TextExtensionTest, FormatsNumbers) {
  EXPECT_EQ(TextExtension::Format(1249.6, "#0"), "1250");
  // A half goes up to 3. Rounding halves to the even neighbour would give 2.
  EXPECT_EQ(TextExtension::Format(2.5, "#0"), "3");
  // Rounds to zero without keeping the minus sign, so "-0" is never shown for it.
  EXPECT_EQ(TextExtension::Format(-0.2, "#0"), "0");
  EXPECT_EQ(TextExtension::Format(3.14159, "#0.00"), "3.14");
  EXPECT_EQ(TextExtension::Format(1234567, "#,##0"), "1,234,567");
}

TEST(ColorExtendTest, ColourTags) {
  EXPECT_EQ(ColorExtend::ToColorTag("Hi", {1, 0, 0, 1}), "<color=#FF0000FF>Hi</color>");
  // 0.5 * 255 = 127.5, which rounds to 128 and is written as 80 in hex.
  EXPECT_EQ(ColorExtend::ToColorTag("x", {0, 0.5f, 1, 0.5f}), "<color=#0080FF80>x</color>");
  LogCapture log;
  // NaN cannot become a colour byte. The text still gets a tag, a fixed colour without the alpha
  // digits, and the problem is logged.
  EXPECT_EQ(ColorExtend::ToColorTag("x", {NAN, 0, 0, 1}), "<color=#BE0A00>x</color>");
  EXPECT_TRUE(log.Contains("RGBConverter: "));
}

}  // namespace
