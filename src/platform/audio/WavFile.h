#pragma once
// RIFF/WAVE files: PCM 8, 16, 24 and 32 bit and 32-bit float, any channel count. Samples are
// kept as interleaved floats in -1..1, which is what the mixer plays.
#include <cstdint>
#include <string>
#include <vector>

struct WavInfo {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  bool isFloat = false;
  std::int64_t frames = 0;  // samples per channel
  int frameBytes() const { return channels * bitsPerSample / 8; }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};

struct WavData {
  WavInfo info;
  std::vector<float> samples;  // interleaved, info.frames * info.channels values
};

class WavFile {
 public:
  // Reads the whole file; false with a reason when it is missing or not a playable WAV.
  static bool Read(const std::string& path, WavData& out, std::string& error);
  // Parses a file image already in memory.
  static bool Parse(const std::vector<std::uint8_t>& bytes, WavData& out, std::string& error);
  // Reads only the header (format and length), not the samples.
  static bool ReadInfo(const std::string& path, WavInfo& out, std::string& error);
  // The same, and where in the file the sample bytes begin (for reading them piece by piece).
  static bool ReadHeader(const std::string& path, WavInfo& out, std::int64_t& dataOffset, std::string& error);
  // Turns `count` raw samples in the file's format into floats in -1..1.
  static void DecodeSamples(const std::uint8_t* bytes, std::size_t count, const WavInfo& info, float* out);
  // Writes 16-bit PCM; values outside -1..1 are clamped.
  static bool Write16(const std::string& path, int channels, int sampleRate, const std::vector<float>& samples,
                      std::string& error);
};
