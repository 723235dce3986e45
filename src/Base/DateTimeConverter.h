#pragma once
// Dates in texts and count-downs to a point in time. Dates without a zone are local time.
#include <chrono>
#include <string>

using DateTime = std::chrono::system_clock::time_point;

class DateTimeConverter {
 public:
  // Understands "yyyy-MM-dd", "yyyy/MM/dd" and "MM/dd/yyyy", each optionally followed by a time
  // "HH:mm[:ss[.fff]]" (after a blank or "T", with AM/PM or a zone "Z" / "+hh:mm"). Anything
  // else gives 1999-01-01 00:00 local time.
  static DateTime ToDateTime(const std::string& text);
  static DateTime Fallback();

  // Time left until pointTime: "" when none is left; "mm:ss" under an hour; otherwise
  // "HH:mm:ss" with the hours of the day part only (whole days are dropped).
  static std::string ToCountDown(DateTime pointTime);
  static std::string ToCountDown(DateTime pointTime, DateTime now);

  // A local date and time (for tests and stored stamps).
  static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
};
