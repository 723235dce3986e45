/*
 * Appends lines to one file while counting its bytes, and has Append call Rotate before a write
 * that would pass the limit.
 */
#include "platform/sim/JsonlFile.h"

#include <filesystem>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

std::string JsonlFile::PreviousPath(const std::string& path) {
  fs::path p(path);
  return (p.parent_path() / (p.stem().string() + ".1" + p.extension().string())).string();
}

void JsonlFile::Open(const std::string& path, std::int64_t rotateAtBytes) {
  Close();
  path_ = path;
  limit_ = rotateAtBytes;
  std::error_code ec;
  // Bytes left by an earlier run count towards the limit; a missing file gives an error code and
  // counts as 0.
  auto existing = fs::file_size(path, ec);
  size_ = ec ? 0 : static_cast<std::int64_t>(existing);
  out_.open(path, std::ios::app | std::ios::binary);
  if (!out_) Log::Warning("[Services] Cannot open " + path + " for writing.");
}

void JsonlFile::Close() {
  if (out_.is_open()) out_.close();
  size_ = 0;
}

void JsonlFile::Rotate() {
  out_.close();
  std::error_code ec;
  fs::rename(path_, PreviousPath(path_), ec);
  if (ec) Log::Warning("[Services] Cannot move " + path_ + " aside: " + ec.message());
  out_.open(path_, std::ios::trunc | std::ios::binary);
  if (!out_) Log::Warning("[Services] Cannot open " + path_ + " for writing.");
  size_ = 0;
}

void JsonlFile::Append(const std::string& line) {
  if (!out_.is_open()) return;
  std::int64_t bytes = static_cast<std::int64_t>(line.size()) + 1;
  // With a limit of 100 and 90 bytes written, a 12-character line needs 13 and rotates. An empty
  // file is not rotated, so an oversized line still gets written; a limit of 0 turns rotation off.
  if (size_ > 0 && limit_ > 0 && size_ + bytes > limit_) Rotate();
  if (!out_.is_open()) return;
  out_ << line << '\n' << std::flush;
  size_ += bytes;
}
