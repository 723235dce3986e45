#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

float Decode(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::uint32_t u = U32(p);
    std::memcpy(&f, &u, 4);
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      if (v & 0x800000) v |= ~0xFFFFFF;
      return static_cast<float>(v) / 8388608.0f;
    }
    case 32: return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
  }
  return 0;
}

// Walks the chunks; fills `info` and points `data`/`dataSize` at the sample bytes.
bool Scan(const std::vector<std::uint8_t>& b, WavInfo& info, const std::uint8_t*& data, std::size_t& dataSize,
          std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  int format = 0, blockAlign = 0;
  data = nullptr;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint8_t* chunk = b.data() + at;
    std::size_t size = U32(chunk + 4);
    std::size_t body = at + 8;
    std::size_t available = std::min(size, b.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) {
        error = "format chunk too short";
        return false;
      }
      const std::uint8_t* f = b.data() + body;
      format = U16(f);
      info.channels = U16(f + 2);
      info.sampleRate = static_cast<int>(U32(f + 4));
      blockAlign = U16(f + 12);
      info.bitsPerSample = U16(f + 14);
      if (format == 0xFFFE && available >= 26) format = U16(f + 24);  // extensible: sub-format tag
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = available;  // a truncated file plays what it has
    }
    if (haveFormat && data) break;
    at = body + size + (size & 1);
  }
  if (!haveFormat) {
    error = "no format chunk";
    return false;
  }
  // What the header says decides first: a compressed or odd format is unplayable whatever
  // follows it, and that is the reason worth reporting.
  info.isFloat = format == 3;
  bool pcmOk = format == 1 && (info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 24 ||
                               info.bitsPerSample == 32);
  bool floatOk = format == 3 && info.bitsPerSample == 32;
  if (!pcmOk && !floatOk) {
    error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(info.bitsPerSample) + " bit";
    return false;
  }
  if (info.channels < 1 || info.sampleRate < 1 || info.sampleRate > 768000) {
    error = "bad channel count or sample rate";
    return false;
  }
  if (!data) {
    error = "no data chunk";
    return false;
  }
  int frameBytes = info.channels * info.bitsPerSample / 8;
  if (blockAlign != frameBytes) blockAlign = frameBytes;
  info.frames = static_cast<std::int64_t>(dataSize / static_cast<std::size_t>(blockAlign));
  return true;
}

bool Slurp(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

bool WavFile::Parse(const std::vector<std::uint8_t>& bytes, WavData& out, std::string& error) {
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  WavInfo info;
  if (!Scan(bytes, info, data, dataSize, error)) return false;
  int step = info.bitsPerSample / 8;
  std::size_t count = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
  out.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) out.samples[i] = Decode(data + i * step, info.bitsPerSample, info.isFloat);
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
  std::vector<std::uint8_t> bytes;
  if (!Slurp(path, bytes, error)) return false;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  if (!Scan(bytes, out, data, dataSize, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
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
  Put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, dataBytes);
  for (float s : samples) {
    float c = std::clamp(s, -1.0f, 1.0f);
    auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
    Put16(out, static_cast<std::uint16_t>(v));
  }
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
