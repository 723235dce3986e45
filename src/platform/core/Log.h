#pragma once
// The engine console: four levels, one line per message. Lines go to every sink (stderr, an
// optional log file, and capture buffers that tests open). Safe to call from any thread.
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

const char* ToString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // An exception is written with its message; `context` names the owner (object or routine).
  static void Exception(const std::exception& e, std::string_view context = {});
  static void Exception(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Console output is on by default; the headless runner and tests may turn it off.
  static void SetConsoleEnabled(bool enabled);
  static void SetConsoleMinimumLevel(LogLevel level);
  // Appends every line to `path`; an empty path closes the file. Returns false if it cannot open.
  static bool SetFile(const std::string& path);

  using Sink = std::function<void(const LogLine&)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// Collects every line written while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;  // any line containing `text`
  int Count(std::string_view text) const;      // lines containing `text`
  bool ContainsExact(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int sinkId_;
};
