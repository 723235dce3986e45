#pragma once
// The JSON-lines file of one simulated service (analytics, attribution, crash reports), kept to
// a size: a line that would take the file past the limit first moves it aside to
// "<name>.1.jsonl" (replacing the one before) and starts a fresh file, so a long run keeps at
// most two files of each kind. Not thread-safe: the service's own lock guards it.
#include <cstdint>
#include <fstream>
#include <string>

class JsonlFile {
 public:
  // Appends to `path` (made when missing); `rotateAtBytes` is the limit of one file.
  void Open(const std::string& path, std::int64_t rotateAtBytes);
  void Close();
  bool isOpen() const { return out_.is_open(); }
  // Writes `line` and a newline, and flushes, so a crash loses nothing written before it.
  void Append(const std::string& line);

  // "analytics.jsonl" -> "analytics.1.jsonl".
  static std::string PreviousPath(const std::string& path);

 private:
  void Rotate();

  std::ofstream out_;
  std::string path_;
  std::int64_t limit_ = 0;
  std::int64_t size_ = 0;
};
