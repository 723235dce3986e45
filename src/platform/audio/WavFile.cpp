/*
 * Converts between RIFF/WAVE bytes and interleaved float samples. A file can be decoded whole,
 * through Slurp, Scan and DecodeSamples, or just have its header walked on disk by ReadHeader,
 * which leaves the samples for later piecewise decoding. Both routes interpret the format with
 * ReadFormat and judge it with CheckFormat, so they accept the same files. DecodeSamples relies on
 * that check having passed, since it has no way to report a bad format. Write16 goes the other way
 * and builds a complete 16-bit file in memory before writing it.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Assembles the value byte by byte because WAV fields are little-endian and may sit at unaligned
// addresses; the result doesn't depend on the host's byte order.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Decodes one sample. Integers are divided by the magnitude of their most negative value, so the
// result reaches -1 but stays just below 1 for 8, 16 and 24 bits. A NaN or infinite float becomes
// silence, since it would otherwise spread through everything it is summed with.
float Decode(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::uint32_t u = U32(p);
    std::memcpy(&f, &u, 4);
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
    // about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      // Copies the sign bit, bit 23, into the top byte: 0xFFFFFF becomes -1 rather than 16777215.
      if (v & 0x800000) v |= ~0xFFFFFF;
      return static_cast<float>(v) / 8388608.0f;
    }
    case 32: return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
  }
  return 0;
}

// What the header says decides first: a compressed or odd format is unplayable whatever
// follows it, and that is the reason worth reporting.
bool CheckFormat(WavInfo& info, int format, bool haveFormat, bool haveData, std::uint64_t dataSize,
                 std::string& error) {
  if (!haveFormat) {
    error = "no format chunk";
    return false;
  }
  // Format tag 1 is integer PCM and 3 is IEEE float.
  info.isFloat = format == 3;
  bool pcmOk = format == 1 && (info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 24 ||
                               info.bitsPerSample == 32);
  bool floatOk = format == 3 && info.bitsPerSample == 32;
  if (!pcmOk && !floatOk) {
    error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(info.bitsPerSample) + " bit";
    return false;
  }
  // A rate above the int range arrives here as a negative number, so the lower bound rejects it
  // too.
  if (info.channels < 1 || info.sampleRate < 1 || info.sampleRate > 768000) {
    error = "bad channel count or sample rate";
    return false;
  }
  if (!haveData) {
    error = "no data chunk";
    return false;
  }
  // The checks above guarantee a frame of at least one byte, so the division is defined. Leftover
  // bytes of an incomplete frame are dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give
  // 2 frames.
  info.frames = static_cast<std::int64_t>(dataSize / static_cast<std::uint64_t>(info.frameBytes()));
  return true;
}

// Reads the fields of a format chunk body (at least 16 bytes); returns the format tag.
int ReadFormat(const std::uint8_t* f, std::size_t available, WavInfo& info) {
  int format = U16(f);
  info.channels = U16(f + 2);
  info.sampleRate = static_cast<int>(U32(f + 4));
  info.bitsPerSample = U16(f + 14);
  // The sub-format tag occupies bytes 24 and 25, hence the minimum of 26.
  if (format == 0xFFFE && available >= 26) format = U16(f + 24);  // extensible: sub-format tag
  return format;
}

// Walks the chunks; fills `info` and points `data`/`dataSize` at the sample bytes.
bool Scan(const std::vector<std::uint8_t>& b, WavInfo& info, const std::uint8_t*& data, std::size_t& dataSize,
          std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  int format = 0;
  data = nullptr;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint8_t* chunk = b.data() + at;
    std::size_t size = U32(chunk + 4);
    std::size_t body = at + 8;
    // The loop condition keeps body within the buffer, so this subtraction cannot wrap; the
    // minimum keeps a declared size from reaching past the end.
    std::size_t available = std::min(size, b.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) {
        error = "format chunk too short";
        return false;
      }
      format = ReadFormat(b.data() + body, available, info);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = available;  // a truncated file plays what it has
    }
    // The two chunks may come in either order, so the walk goes on until both are found.
    if (haveFormat && data) break;
    // Chunks are padded to an even length and the padding is not counted in size: a 5-byte body is
    // followed by the next chunk 6 bytes on.
    at = body + size + (size & 1);
  }
  return CheckFormat(info, format, haveFormat, data != nullptr, dataSize, error);
}

bool Slurp(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Opening at the end lets tellg give the file size, so the buffer can be sized once before
  // reading from the start.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  auto size = static_cast<std::streamoff>(in.tellg());
  if (size < 0) {
    error = "cannot read " + path;
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Keeps only the bytes that really arrived, so a short read is parsed like a truncated file.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// Works on a local info and fills out only once the scan has succeeded, so a rejected image leaves
// the caller's data as it was.
bool WavFile::Parse(const std::vector<std::uint8_t>& bytes, WavData& out, std::string& error) {
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  WavInfo info;
  if (!Scan(bytes, info, data, dataSize, error)) return false;
  std::size_t count = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
  out.samples.resize(count);
  DecodeSamples(data, count, info, out.samples.data());
  out.info = info;
  return true;
}

bool WavFile::Read(const std::string& path, WavData& out, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!Slurp(path, bytes, error)) return false;
  if (!Parse(bytes, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool WavFile::ReadInfo(const std::string& path, WavInfo& out, std::string& error) {
  std::int64_t offset = 0;
  return ReadHeader(path, out, offset, error);
}

// Does the same walk as Scan but seeks from chunk to chunk, so its cost doesn't grow with the
// length of the sound. The format fields go straight into out, which may therefore be partly
// filled when the call returns false.
bool WavFile::ReadHeader(const std::string& path, WavInfo& out, std::int64_t& dataOffset, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  auto fileSize = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  in.seekg(0);
  std::uint8_t head[12] = {};
  in.read(reinterpret_cast<char*>(head), 12);
  if (in.gcount() < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    error = path + ": not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false, haveData = false;
  int format = 0;
  std::uint64_t dataSize = 0;
  std::uint64_t at = 12;
  while (at + 8 <= fileSize && !(haveFormat && haveData)) {
    std::uint8_t chunk[8];
    // Each pass seeks to an absolute position, so it doesn't matter how much of the previous chunk
    // was read.
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
    std::uint64_t size = U32(chunk + 4);
    std::uint64_t body = at + 8;
    std::uint64_t available = std::min(size, fileSize - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // At most 40 bytes are kept however long the chunk claims to be; ReadFormat looks no further
      // than byte 25.
      std::uint8_t f[40] = {};
      if (available < 16 || !in.read(reinterpret_cast<char*>(f), static_cast<std::streamsize>(std::min<std::uint64_t>(available, 40)))) {
        error = path + ": format chunk too short";
        return false;
      }
      format = ReadFormat(f, static_cast<std::size_t>(available), out);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      dataOffset = static_cast<std::int64_t>(body);
      dataSize = available;  // a truncated file plays what it has
      haveData = true;
    }
    at = body + size + (size & 1);
  }
  if (!CheckFormat(out, format, haveFormat, haveData, dataSize, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// The caller must supply count samples' worth of bytes and room for count floats. count is in
// single samples, not frames, so a stereo frame counts as two.
void WavFile::DecodeSamples(const std::uint8_t* bytes, std::size_t count, const WavInfo& info, float* out) {
  const int step = info.bitsPerSample / 8;
  if (!info.isFloat && info.bitsPerSample == 16) {  // the shipped sounds: the fast path
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(U16(bytes + i * 2)) / 32768.0f;
    return;
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = Decode(bytes + i * step, info.bitsPerSample, info.isFloat);
}

bool WavFile::Write16(const std::string& path, int channels, int sampleRate, const std::vector<float>& samples,
                      std::string& error) {
  if (channels < 1 || sampleRate < 1 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    error = "bad channel count, rate or sample count";
    return false;
  }
  std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte tag and size field: the 44-byte header minus 8 is 36,
  // plus the samples.
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (float s : samples) {
    float c = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 keeps +1 within 16 bits, where 32768 would not fit. Decoding divides by
    // 32768, so a written 1.0 reads back as about 0.99997.
    auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
    Put16(out, static_cast<std::uint16_t>(v));
  }
  // The target is truncated only here, so arguments refused above leave an existing file
  // untouched.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    error = "write failed for " + path;
    return false;
  }
  return true;
}
