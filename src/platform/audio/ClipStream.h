#pragma once
// A long sound read from its file a window at a time instead of decoded whole: the mixer asks
// for the frames it is about to play and gets them converted to floats. Only the device's
// thread reads (under the mixer's lock), so one scratch buffer serves every voice.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

class ClipStream {
 public:
  // Null-like (ok() false) when the file cannot be opened or is not a playable WAV.
  ClipStream(const std::string& path, std::string& error);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  bool ok() const { return fd_ >= 0; }
  const WavInfo& info() const { return info_; }

  // Fills `count` frames starting at `first` into `out` (interleaved, info().channels values a
  // frame). Frames past the end wrap round when `loop`, else are silent; a failed read is silent.
  void Read(std::int64_t first, std::int64_t count, bool loop, float* out);

 private:
  void ReadRun(std::int64_t first, std::int64_t count, float* out);

  int fd_ = -1;
  WavInfo info_;
  std::int64_t dataOffset_ = 0;
  std::vector<std::uint8_t> bytes_;
};
