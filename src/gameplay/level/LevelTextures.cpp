#include "gameplay/level/LevelTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace {

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U + static_cast<std::uint32_t>(y) * 668265263U + seed * 2246822519U;
  h = (h ^ (h >> 13)) * 1274126177U;
  return h ^ (h >> 16);
}
float Lattice(int x, int y, int periodX, int periodY, std::uint32_t seed) {
  x = ((x % periodX) + periodX) % periodX;
  y = ((y % periodY) + periodY) % periodY;
  return static_cast<float>(Hash(x, y, seed) & 0xffff) / 65535.0f;
}

// Value noise in 0..1 that repeats every `periodX` lattice cells across and `periodY` down, so
// a texture of whole periods tiles.
float TileNoise(float x, float y, int periodX, int periodY, std::uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float u = x - fx, v = y - fy;
  u = u * u * (3 - 2 * u);
  v = v * v * (3 - 2 * v);
  float a = Lattice(ix, iy, periodX, periodY, seed), b = Lattice(ix + 1, iy, periodX, periodY, seed);
  float c = Lattice(ix, iy + 1, periodX, periodY, seed), d = Lattice(ix + 1, iy + 1, periodX, periodY, seed);
  return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

// Octaves of tiling noise over the unit square (s, t in 0..1), `base` cells across.
float TileFbm(float s, float t, int base, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  int period = base;
  for (int o = 0; o < 4; ++o) {
    sum += amp * TileNoise(s * period, t * period, period, period, seed + static_cast<std::uint32_t>(o) * 101U);
    norm += amp;
    amp *= 0.5f;
    period *= 2;
  }
  return sum / norm;
}

std::shared_ptr<Texture> Make(int size, const std::function<glm::vec3(float, float)>& texel) {
  size = std::max(size, 4);
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      glm::vec3 c = glm::clamp(texel((x + 0.5f) / size, (y + 0.5f) / size), glm::vec3(0), glm::vec3(1));
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<unsigned char>(std::lround(c.r * 255));
      p[1] = static_cast<unsigned char>(std::lround(c.g * 255));
      p[2] = static_cast<unsigned char>(std::lround(c.b * 255));
      p[3] = 255;
    }
  return Texture::FromRgba(size, size, std::move(rgba));
}

}  // namespace

std::shared_ptr<Texture> LevelTextures::Asphalt(int size) {
  return Make(size, [](float s, float t) {
    float grain = TileNoise(s * 64, t * 64, 64, 64, 11);
    float patches = TileFbm(s, t, 4, 12);
    float stone = TileNoise(s * 32, t * 32, 32, 32, 13) > 0.82f ? 0.08f : 0.0f;
    float v = 0.8f + 0.12f * grain + 0.1f * (patches - 0.5f) + stone;
    return glm::vec3(v);
  });
}

std::shared_ptr<Texture> LevelTextures::Ground(LevelTheme theme, int size) {
  if (theme == LevelTheme::Desert)
    return Make(size, [](float s, float t) {
      // Ripples across the wind, bent by slow noise.
      float bend = TileFbm(s, t, 2, 21);
      float ripple = 0.5f + 0.5f * std::sin(glm::two_pi<float>() * (t * 8 + bend * 2));
      float grain = TileNoise(s * 64, t * 64, 64, 64, 22);
      float v = 0.84f + 0.08f * ripple + 0.08f * grain;
      return glm::vec3(v, v * 0.98f, v * 0.94f);
    });
  return Make(size, [](float s, float t) {
    float tufts = TileFbm(s, t, 8, 31);
    float blades = TileNoise(s * 64, t * 16, 64, 16, 32) * 0.6f + TileNoise(s * 16, t * 64, 16, 64, 33) * 0.4f;
    float v = 0.72f + 0.16f * tufts + 0.12f * blades;
    return glm::vec3(v * 0.97f, v, v * 0.9f);
  });
}

std::shared_ptr<Texture> LevelTextures::Rock(int size) {
  return Make(size, [](float s, float t) {
    float body = TileFbm(s, t, 4, 41);
    float crack = std::abs(TileFbm(s, t, 8, 42) - 0.5f) < 0.02f ? -0.2f : 0.0f;
    float v = 0.74f + 0.24f * body + crack;
    return glm::vec3(v);
  });
}
