#pragma once
// The simulated crash-report service. Reports are kept in memory and, when the session has a
// data folder, appended to `crash_reports.jsonl` there, one JSON object per line:
//   {"kind":"non_fatal","type":"std::runtime_error","message":"...","timestamp":3.5,"frame":210}
// While a session is open, every exception written to the console is reported too
// ("kind":"logged_exception"), as the service does with the engine's exception log.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

struct CrashReport {
  std::string kind;  // "non_fatal" or "logged_exception"
  std::string type;
  std::string message;
  double timestamp = 0;
  std::int64_t frame = 0;
};

class CrashReports {
 public:
  // A caught exception, reported as a non-fatal issue. Dropped while collection is off.
  static void LogException(const std::exception& e);
  static std::vector<CrashReport> Reports();

  static void Open();
  static void Close();
};
