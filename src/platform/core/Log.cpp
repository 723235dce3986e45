/*
 * Sends each message to the console, an optional file and the registered sinks, all through Write.
 * One mutex guards the shared settings, the file and the sink list, but it is released before
 * sinks run. LogCapture is such a sink and guards its lines with a mutex of its own, as several
 * threads may call it at once.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <map>

namespace {

struct LogState {
  std::mutex mutex;
  bool console = true;
  LogLevel consoleMin = LogLevel::Info;
  std::FILE* file = nullptr;
  std::map<int, Log::Sink> sinks;
  int nextSink = 1;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO ";
    case LogLevel::Warning: return "WARN ";
    case LogLevel::Error: return "ERROR ";
    case LogLevel::Exception: return "EXCEPTION ";
  }
  return "";
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Exception: return "Exception";
  }
  return "Unknown";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  // Sinks are copied under the lock and called after it. The mutex is not recursive, so a sink
  // that logs or adds a sink would otherwise deadlock.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    // The minimum applies to the console alone: with Error (2) set, a Warning (1) is not printed
    // but still reaches the file and the sinks.
    if (s.console && level >= s.consoleMin) {
      std::FILE* out = level == LogLevel::Info ? stdout : stderr;
      // A string_view need not end in a zero byte, so its length is passed along.
      std::fprintf(out, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
      std::fflush(out);
    }
    if (s.file) {
      std::fprintf(s.file, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
      // Flushed per line, so a crash of the process does not lose what was just written.
      std::fflush(s.file);
    }
    sinks.reserve(s.sinks.size());
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  // Saves copying the text when nobody listens.
  if (sinks.empty()) return;
  LogLine line{level, std::string(text)};
  for (auto& sink : sinks) sink(line);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(std::string_view text) { Write(LogLevel::Exception, text); }

void Log::Exception(const std::exception& e, std::string_view context) {
  std::string text;
  // With context "Player" and message "bad index" the line reads "Player: bad index".
  if (!context.empty()) {
    text.append(context);
    text.append(": ");
  }
  text.append(e.what());
  Write(LogLevel::Exception, text);
}

void Log::SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().console = enabled;
}

void Log::SetConsoleMinimumLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleMin = level;
}

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed before the new one is tried, so a failed open leaves file logging off.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Ids are not reused, so removing an old id twice cannot hit a newer sink.
  int id = s.nextSink++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

LogCapture::LogCapture() {
  // The sink holds this object's address, which is why the class cannot be copied and the
  // destructor removes the sink.
  sinkId_ = Log::AddSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can read it while other threads go on logging.
  return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}

// Takes no lock itself, because Count locks the same non-recursive mutex.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  // Counts lines, not occurrences: "a a" adds 1 for "a". An empty text matches each line.
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

// Compares with the bare message; the level prefix is added only to console and file output.
bool LogCapture::ContainsExact(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (auto& l : lines_)
    if (l.text == text) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}
