/*
 * Turns date texts into clock points and remaining time into short count-down texts. Parse moves a
 * Reader over the text, fills a Parsed record with the help of ParseTime and ParseZone, and ends
 * with Valid. FromParsed converts the fields, as UTC shifted by the offset when a zone was given
 * and as local time otherwise. Text that fails at any step yields the fallback date rather than an
 * exception.
 */
#include "Base/DateTimeConverter.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

struct Parsed {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  char meridiem = 0;  // 'A' or 'P' for a 12-hour clock
  bool hasZone = false;
  int zoneMinutes = 0;  // east of UTC
};

// A forward-only cursor. It keeps a reference, so the text must outlive it.
class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  // The '\0' at the end matches no digit or blank, which stops the scanning loops without a bounds
  // check of their own.
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  // Reads minDigits..maxDigits digits.
  bool Number(int minDigits, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (n < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
      v = v * 10 + (s_[i_++] - '0');
      ++n;
    }
    // Digits already read are not put back when there are too few; callers give up on false.
    out = v;
    return n >= minDigits;
  }
  void SkipBlanks() {
    while (std::isspace(static_cast<unsigned char>(Peek()))) ++i_;
  }
  // Ignores case in the text only, so w must be upper case. The cursor moves only on a full match.
  bool TakeWord(const char* w) {
    std::size_t n = 0;
    while (w[n]) {
      if (i_ + n >= s_.size() || std::toupper(static_cast<unsigned char>(s_[i_ + n])) != w[n]) return false;
      ++n;
    }
    i_ += n;
    return true;
  }

 private:
  const std::string& s_;
  std::size_t i_ = 0;
};

bool ParseTime(Reader& r, Parsed& p) {
  if (!r.Number(1, 2, p.hour) || !r.Take(':') || !r.Number(2, 2, p.minute)) return false;
  if (r.Take(':')) {
    if (!r.Number(2, 2, p.second)) return false;
    if (r.Take('.')) {
      int digits = 0;
      double scale = 0.1;
      while (std::isdigit(static_cast<unsigned char>(r.Peek()))) {
        int d;
        r.Number(1, 1, d);
        // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
        p.fraction += d * scale;
        scale /= 10;
        ++digits;
      }
      if (digits == 0) return false;
    }
  }
  r.SkipBlanks();
  if (r.TakeWord("AM")) p.meridiem = 'A';
  else if (r.TakeWord("PM")) p.meridiem = 'P';
  return true;
}

bool ParseZone(Reader& r, Parsed& p) {
  if (r.Take('Z')) {
    p.hasZone = true;
    return true;
  }
  char sign = r.Peek();
  // A missing zone is no error; hasZone stays false and the time is read as local.
  if (sign != '+' && sign != '-') return true;
  r.Take(sign);
  int hh = 0, mm = 0;
  if (!r.Number(2, 2, hh)) return false;
  // The colon is optional: "+05:30" and "+0530" both give 330 minutes.
  r.Take(':');
  if (!r.Number(2, 2, mm)) return false;
  p.hasZone = true;
  p.zoneMinutes = (hh * 60 + mm) * (sign == '-' ? -1 : 1);
  return true;
}

// The month must be 1 to 12, as it indexes the table; Valid tests it before calling. By the leap
// rule 2000 has a 29 February and 1900 does not.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

bool Valid(const Parsed& p) {
  return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= DaysIn(p.year, p.month) && p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 &&
         p.second >= 0 && p.second < 60;
}

// The date part in one of the three orders, then an optional time and zone; nothing may follow.
bool Parse(const std::string& text, Parsed& p) {
  Reader r(text);
  r.SkipBlanks();
  int a = 0, b = 0, c = 0;
  if (!r.Number(1, 4, a)) return false;
  char sep = r.Peek();
  if (sep != '-' && sep != '/') return false;
  r.Take(sep);
  // Both separators must be the same, so "2024-03/09" is refused.
  if (!r.Number(1, 2, b) || !r.Take(sep) || !r.Number(1, 4, c)) return false;
  // A first number above 31 can be neither day nor month, so it is the year. "03/09/2024" is read
  // as March 9, while "03-09-2024" is refused.
  if (a > 31) {
    p.year = a, p.month = b, p.day = c;  // yyyy-MM-dd or yyyy/MM/dd
  } else if (sep == '/') {
    p.month = a, p.day = b, p.year = c;  // MM/dd/yyyy
  } else {
    return false;
  }
  bool blankThenMore = false;
  if (std::isspace(static_cast<unsigned char>(r.Peek()))) {
    r.SkipBlanks();
    // Trailing blanks alone do not call for a time.
    blankThenMore = !r.AtEnd();
  }
  if (r.Take('T') || blankThenMore) {
    if (!ParseTime(r, p) || !ParseZone(r, p)) return false;
  }
  r.SkipBlanks();
  if (!r.AtEnd()) return false;
  if (p.meridiem) {
    if (p.hour < 1 || p.hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    p.hour = p.hour % 12 + (p.meridiem == 'P' ? 12 : 0);
  }
  return Valid(p);
}

DateTime FromParsed(const Parsed& p) {
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  std::time_t t;
  if (p.hasZone) {
    // East of UTC is ahead, so the offset is subtracted: 12:00 at +02:00 is 10:00 UTC.
    t = timegm(&tm) - static_cast<std::time_t>(p.zoneMinutes) * 60;
  } else {
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    t = std::mktime(&tm);
  }
  auto point = std::chrono::system_clock::from_time_t(t);
  return point + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                     std::chrono::duration<double>(p.fraction));
}

std::string TwoDigits(long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

}  // namespace

// Skips Valid; mktime normalises fields out of range, so month 13 becomes January of the next
// year.
DateTime DateTimeConverter::Local(int year, int month, int day, int hour, int minute, int second) {
  Parsed p;
  p.year = year, p.month = month, p.day = day, p.hour = hour, p.minute = minute, p.second = second;
  return FromParsed(p);
}

DateTime DateTimeConverter::Fallback() { return Local(1999, 1, 1); }

DateTime DateTimeConverter::ToDateTime(const std::string& text) {
  Parsed p;
  if (!Parse(text, p)) return Fallback();
  return FromParsed(p);
}

std::string DateTimeConverter::ToCountDown(DateTime pointTime) {
  return ToCountDown(pointTime, std::chrono::system_clock::now());
}

std::string DateTimeConverter::ToCountDown(DateTime pointTime, DateTime now) {
  auto left = pointTime - now;
  // With less than a second left the result is "00:00", not the empty text.
  if (left <= DateTime::duration::zero()) return "";
  // Whole units, cut towards zero, as a time span's parts read.
  long long total = std::chrono::duration_cast<std::chrono::seconds>(left).count();
  long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  if (hours < 1) return TwoDigits(minutes) + ":" + TwoDigits(seconds);
  // 93784 seconds are 26 hours, 3 minutes and 4 seconds, shown as "02:03:04".
  return TwoDigits(hours % 24) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}
