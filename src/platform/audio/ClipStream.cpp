/*
 * Streams sample frames from a WAV file on demand. The constructor takes the format and the data
 * offset from WavFile::ReadHeader and then opens its own descriptor; if either step fails, fd_
 * stays -1 and Read gives silence. Read splits a request at the clip's end into contiguous runs,
 * and ReadRun fetches and decodes each one through the shared bytes_ buffer, so calls must not
 * overlap.
 */
#include "platform/audio/ClipStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

ClipStream::ClipStream(const std::string& path, std::string& error) {
  if (!WavFile::ReadHeader(path, info_, dataOffset_, error)) return;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot open " + path;
    return;
  }
  // The next stretch of the song should already be in memory when the mixer wants it.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

ClipStream::~ClipStream() {
  if (fd_ >= 0) ::close(fd_);
}

void ClipStream::ReadRun(std::int64_t first, std::int64_t count, float* out) {
  const int channels = info_.channels;
  const std::size_t frameBytes = static_cast<std::size_t>(info_.frameBytes());
  bytes_.resize(static_cast<std::size_t>(count) * frameBytes);
  std::size_t want = bytes_.size(), got = 0;
  auto offset = static_cast<off_t>(dataOffset_ + first * static_cast<std::int64_t>(frameBytes));
  while (got < want) {
    ssize_t n = ::pread(fd_, bytes_.data() + got, want - got, offset + static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Only complete frames are decoded; after a short read the rest of the run becomes silence, so
  // out is always filled.
  std::size_t whole = got / frameBytes;
  WavFile::DecodeSamples(bytes_.data(), whole * static_cast<std::size_t>(channels), info_, out);
  std::fill(out + whole * channels, out + count * channels, 0.0f);
}

void ClipStream::Read(std::int64_t first, std::int64_t count, bool loop, float* out) {
  const std::int64_t frames = info_.frames;
  const int channels = info_.channels;
  while (count > 0) {
    if (frames <= 0 || (!loop && first >= frames)) {
      std::fill(out, out + count * channels, 0.0f);
      return;
    }
    // With 100 frames, a looping request for 20 from 290 reads 90..99, then 0..9.
    std::int64_t at = loop ? first % frames : first;
    std::int64_t run = std::min(count, frames - at);
    if (fd_ >= 0)
      ReadRun(at, run, out);
    else
      std::fill(out, out + run * channels, 0.0f);
    out += run * channels;
    first += run;
    count -= run;
  }
}
