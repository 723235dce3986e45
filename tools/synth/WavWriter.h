/*
 * Writes interleaved float samples as a 16-bit PCM WAV file, emitting each multi-byte header field
 * and sample low byte first, so the result doesn't depend on the host's byte order.
 */
#pragma once
// 16-bit PCM WAV output.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace synth {

inline bool WriteWav(const std::string& path, int channels, int rate, const std::vector<float>& interleaved) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  auto bytes = static_cast<std::uint32_t>(interleaved.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own eight-byte tag and length, hence 36 header bytes plus the
  // data.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float s : interleaved) {
    // Without the clamp, 1.5 would scale to 49151 and wrap negative in 16 bits; clamped, it gives
    // 32767.
    float c = s > 1 ? 1 : (s < -1 ? -1 : s);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(out);
}

}  // namespace synth
