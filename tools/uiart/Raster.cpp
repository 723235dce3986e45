/*
 * Rasterises shapes into a float RGBA buffer and writes that buffer out as an 8-bit PNG. The shape
 * and paint functions only build closures holding their own copies of the arguments; the work
 * happens when Fill calls them with points in pixel coordinates. Each Fill blends over what
 * earlier ones left in px_, so call order is layer order. BleedEdges reads the finished alpha, so
 * it belongs after the last Fill and before WritePng.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

Rgba Hex(std::uint32_t rgb, float a) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

Rgba Mix(Rgba a, Rgba b, float t) {
  // Clamping makes gradients hold their end colours outside their range.
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Picture::Picture(int width, int height) : width_(width), height_(height), px_(static_cast<std::size_t>(width * height)) {}

void Picture::Fill(const Inside& inside, const Paint& paint, int top, int bottom) {
  // The default of -1 means down to the last row; bottom itself is exclusive, and a shape reaching
  // past the given rows is cut off.
  if (bottom < 0 || bottom > height_) bottom = height_;
  constexpr int kSamples = 4;
  for (int y = std::max(0, top); y < bottom; ++y)
    for (int x = 0; x < width_; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          if (inside({x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples})) ++hits;
      if (!hits) continue;
      float cover = static_cast<float>(hits) / (kSamples * kSamples);
      // The paint is asked once, at the pixel's centre, which may lie outside the shape on edge
      // pixels. With 4 of 16 hits and a paint alpha of 0.6, a becomes 0.15.
      Rgba src = paint({x + 0.5f, y + 0.5f});
      float a = src.a * cover;
      Rgba& dst = px_[static_cast<std::size_t>(y * width_ + x)];
      // Straight-alpha "over".
      float outA = a + dst.a * (1 - a);
      // Guards the divisions below when a fully transparent paint meets an empty pixel.
      if (outA <= 0) continue;
      dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
      dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
      dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
      // Written last because the colour lines above still need the old alpha.
      dst.a = outA;
    }
}

void Picture::BleedEdges(int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    // Reading px_ while writing a copy limits each pass to one pixel of spread; in place, colour
    // would run right and down within a single pass.
    std::vector<Rgba> next = px_;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        Rgba& out = next[static_cast<std::size_t>(y * width_ + x)];
        if (px_[static_cast<std::size_t>(y * width_ + x)].a > 0) continue;
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            const Rgba& p = px_[static_cast<std::size_t>(ny * width_ + nx)];
            // Colour with zero alpha came from an earlier pass and counts as a source, which is
            // how later passes reach further out.
            if (p.a <= 0 && !(p.r > 0 || p.g > 0 || p.b > 0)) continue;
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
          }
        if (n) out = {r / n, g / n, b / n, 0};
      }
    px_ = std::move(next);
  }
}

bool Picture::WritePng(const std::string& path) const {
  std::vector<unsigned char> bytes(px_.size() * 4);
  // Adding 0.5 rounds to nearest: 0.5 becomes 128.
  auto ch = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (std::size_t i = 0; i < px_.size(); ++i) {
    bytes[i * 4 + 0] = ch(px_[i].r);
    bytes[i * 4 + 1] = ch(px_[i].g);
    bytes[i * 4 + 2] = ch(px_[i].b);
    bytes[i * 4 + 3] = ch(px_[i].a);
  }
  return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

Inside Circle(Vec2 c, float r) {
  return [=](Vec2 p) { return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) <= r * r; };
}

Inside Ring(Vec2 c, float inner, float outer) {
  return [=](Vec2 p) {
    float d = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
    return d <= outer * outer && d >= inner * inner;
  };
}

Inside RoundedRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](Vec2 p) {
    if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return false;
    // Measures from the nearest point of the rectangle shrunk by radius, so only corners are
    // rounded. The radius must not exceed half the shorter side, or the clamp bounds cross.
    float cx = std::clamp(p.x, x0 + radius, x1 - radius), cy = std::clamp(p.y, y0 + radius, y1 - radius);
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= radius * radius;
  };
}

Inside Polygon(std::vector<Vec2> pts) {
  return [pts = std::move(pts)](Vec2 p) {
    bool in = false;
    // Even-odd test: j trails i and starts at the last point, closing the polygon.
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Vec2 &a = pts[i], &b = pts[j];
      // The first comparison rejects horizontal edges, so the division never sees a zero height.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
}

namespace {
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float len = ab.x * ab.x + ab.y * ab.y;
  // len is the squared length; a zero-length segment falls back to its start point.
  float t = len > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len, 0.0f, 1.0f) : 0;
  Vec2 q = a + ab * t;
  return std::hypot(p.x - q.x, p.y - q.y);
}
}  // namespace

Inside Outline(std::vector<Vec2> pts, float width) {
  return [pts = std::move(pts), width](Vec2 p) {
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
      if (SegmentDistance(p, pts[j], pts[i]) <= width / 2) return true;
    return false;
  };
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, float rotation) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, since y grows downwards, and steps 36 degrees between alternating outer
    // and inner points.
    float a = rotation - 3.14159265f / 2 + static_cast<float>(i) * 3.14159265f / 5;
    float r = i % 2 == 0 ? outer : inner;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

Inside Star(Vec2 c, float outer, float inner, float rotation) { return Polygon(StarPoints(c, outer, inner, rotation)); }

Inside And(Inside a, Inside b) {
  return [a = std::move(a), b = std::move(b)](Vec2 p) { return a(p) && b(p); };
}

Inside Not(Inside a) {
  return [a = std::move(a)](Vec2 p) { return !a(p); };
}

Paint Vertical(float y0, Rgba top, float y1, Rgba bottom) {
  // y0 and y1 must differ.
  return [=](Vec2 p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

Paint Radial(Vec2 c, float r, Rgba centre, Rgba edge) {
  return [=](Vec2 p) { return Mix(centre, edge, std::hypot(p.x - c.x, p.y - c.y) / r); };
}
