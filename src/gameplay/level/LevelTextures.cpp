/*
 * Paints the level textures texel by texel on the CPU. Each public function passes Make a colour
 * function over the unit square; Make samples it, clamps the colours and hands the pixels to
 * Texture::FromRgba. The patterns come from lattice noise that depends on nothing but coordinates
 * and a fixed seed, so a texture looks the same on every load. To keep a texture tiling, the scale
 * applied to s or t must equal the period passed to the noise.
 */
#include "gameplay/level/LevelTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace {

// Mixes the coordinates and the seed in unsigned arithmetic, where overflow wraps by definition.
std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U + static_cast<std::uint32_t>(y) * 668265263U + seed * 2246822519U;
  h = (h ^ (h >> 13)) * 1274126177U;
  return h ^ (h >> 16);
}
float Lattice(int x, int y, int periodX, int periodY, std::uint32_t seed) {
  // The remainder of a negative number is negative in C++, so the period is added before the
  // second remainder: with a period of 4, -1 becomes 3. Cell 4 becomes 0, which is what joins the
  // far edge to the near one.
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
  // Smoothstep weights have zero slope at 0 and 1, so no creases show along the lattice lines.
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
    // Scale and period double together, so every octave still repeats over the unit square. The
    // seed offset keeps the octaves from sharing one lattice.
    sum += amp * TileNoise(s * period, t * period, period, period, seed + static_cast<std::uint32_t>(o) * 101U);
    norm += amp;
    amp *= 0.5f;
    period *= 2;
  }
  // The four amplitudes add up to 0.9375; dividing by that sum brings the result back to the full
  // 0..1 range.
  return sum / norm;
}

std::shared_ptr<Texture> Make(int width, int height, const std::function<glm::vec3(float, float)>& texel) {
  width = std::max(width, 4), height = std::max(height, 4);
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Samples at texel centres, so s and t stay strictly between 0 and 1. The clamp lets colour
      // functions overshoot without wrapping the byte conversion below.
      glm::vec3 c = glm::clamp(texel((x + 0.5f) / width, (y + 0.5f) / height), glm::vec3(0), glm::vec3(1));
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<unsigned char>(std::lround(c.r * 255));
      p[1] = static_cast<unsigned char>(std::lround(c.g * 255));
      p[2] = static_cast<unsigned char>(std::lround(c.b * 255));
      p[3] = 255;
    }
  return Texture::FromRgba(width, height, std::move(rgba));
}

std::shared_ptr<Texture> Make(int size, const std::function<glm::vec3(float, float)>& texel) {
  return Make(size, size, texel);
}

bool Inside(float v, float lo, float hi) { return v >= lo && v < hi; }

// Glass: dark and cool, lighter towards one corner where it catches the sky.
glm::vec3 Glass(float s, float t) {
  float sheen = std::clamp(0.5f * (s + t), 0.0f, 1.0f);
  return glm::vec3(0.2f, 0.25f, 0.34f) + glm::vec3(0.18f, 0.2f, 0.22f) * sheen;
}

}  // namespace

std::shared_ptr<Texture> LevelTextures::Asphalt(int size) {
  return Make(size, [](float s, float t) {
    float grain = TileNoise(s * 64, t * 64, 64, 64, 11);
    float patches = TileFbm(s, t, 4, 12);
    // Stones are the peaks of a coarser noise: about the top fifth of its range gets a fixed lift,
    // the rest nothing.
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
      // Eight whole waves fit down the texture and the bend itself tiles, so the sine meets itself
      // at the edges. The bend shifts the phase by up to two waves.
      float ripple = 0.5f + 0.5f * std::sin(glm::two_pi<float>() * (t * 8 + bend * 2));
      float grain = TileNoise(s * 64, t * 64, 64, 64, 22);
      float v = 0.84f + 0.08f * ripple + 0.08f * grain;
      return glm::vec3(v, v * 0.98f, v * 0.94f);
    });
  return Make(size, [](float s, float t) {
    float tufts = TileFbm(s, t, 8, 31);
    // Two stretched noises are crossed, one with 64 by 16 cells and one with 16 by 64, so the
    // streaks run both ways.
    float blades = TileNoise(s * 64, t * 16, 64, 16, 32) * 0.6f + TileNoise(s * 16, t * 64, 16, 64, 33) * 0.4f;
    float v = 0.72f + 0.16f * tufts + 0.12f * blades;
    return glm::vec3(v * 0.97f, v, v * 0.9f);
  });
}

std::shared_ptr<Texture> LevelTextures::Rock(int size) {
  return Make(size, [](float s, float t) {
    float body = TileFbm(s, t, 4, 41);
    // Cracks follow the contour where the noise passes its middle value: 0.49 is darkened, 0.53 is
    // not.
    float crack = std::abs(TileFbm(s, t, 8, 42) - 0.5f) < 0.02f ? -0.2f : 0.0f;
    float v = 0.74f + 0.24f * body + crack;
    return glm::vec3(v);
  });
}

// Works from the outside in, and the first matching band returns, so the order of the tests
// matters. Each half rescales v to its own 0..1: v = 0.25 gives t = 0.5, the middle of the shop
// window, and v = 0.75 gives t = 0.5 on the upper floor.
std::shared_ptr<Texture> LevelTextures::Facade(int width, int height) {
  return Make(width, height, [](float s, float v) {
    const float grain = 0.9f + 0.08f * TileNoise(s * 16, v * 32, 16, 32, 51);
    const glm::vec3 wall(grain);
    if (v < kFacadeShopTop) {
      float t = v / kFacadeShopTop;  // 0 at the pavement, 1 under the floor above
      if (t < 0.06f) return glm::vec3(0.62f) * grain;                    // plinth
      if (t > 0.72f) return wall;                                         // sign band
      if (t > 0.68f || Inside(s, 0.0f, 0.04f) || Inside(s, 0.96f, 1.0f)) return glm::vec3(0.3f);  // frame
      if (Inside(s, 0.49f, 0.51f)) return glm::vec3(0.3f);               // mullion
      // Lit shop windows: warm light inside, a shelf line, the street's reflection at the top.
      glm::vec3 inside = glm::mix(Glass((s - 0.04f) / 0.92f, (t - 0.06f) / 0.62f), glm::vec3(0.86f, 0.74f, 0.52f), 0.55f);
      if (Inside(t, 0.3f, 0.33f)) inside *= 0.7f;
      return inside;
    }
    float t = (v - kFacadeShopTop) / (1 - kFacadeShopTop);
    const float x0 = 0.2f, x1 = 0.8f, y0 = 0.26f, y1 = 0.86f;
    if (!Inside(s, x0, x1) || !Inside(t, y0, y1)) {
      // The sill under the window casts a thin dark line.
      if (Inside(s, x0 - 0.04f, x1 + 0.04f) && Inside(t, y0 - 0.05f, y0)) return glm::vec3(0.7f) * grain;
      return wall;
    }
    // Inside the opening, a rim 0.035 wide and 0.03 high is the frame; what passes this test is
    // pane or glazing bar.
    if (!Inside(s, x0 + 0.035f, x1 - 0.035f) || !Inside(t, y0 + 0.03f, y1 - 0.03f)) return glm::vec3(0.82f);  // frame
    if (Inside(s, 0.49f, 0.51f) || Inside(t, 0.63f, 0.65f)) return glm::vec3(0.82f);  // glazing bars
    return Glass((s - x0) / (x1 - x0), (t - y0) / (y1 - y0));
  });
}

std::shared_ptr<Texture> LevelTextures::Paving(int size) {
  return Make(size, [](float s, float t) {
    constexpr int kSlabs = 4;
    // Truncation gives the slab and the remainder the place in it: s = 0.3 becomes 1.2, slab 1 at
    // 0.2, past the joint. Hashing the slab numbers gives all texels of one slab the same shade.
    int sx = static_cast<int>(s * kSlabs), sy = static_cast<int>(t * kSlabs);
    float fx = s * kSlabs - sx, fy = t * kSlabs - sy;
    if (fx < 0.05f || fy < 0.05f) return glm::vec3(0.72f);  // joint
    float shade = static_cast<float>(Hash(sx, sy, 61) & 0xff) / 255.0f;
    float v = 0.86f + 0.08f * shade + 0.06f * TileNoise(s * 32, t * 32, 32, 32, 62);
    return glm::vec3(v);
  });
}
