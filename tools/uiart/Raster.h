#pragma once
// A tiny anti-aliased painter: shapes are tests "is this point inside", sampled 4 x 4 times per
// pixel, painted with a colour function over what is there. Pixels are straight RGBA floats;
// y grows downwards as in the written picture.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
// 0xRRGGBB with an alpha.
Rgba Hex(std::uint32_t rgb, float a = 1);
Rgba Mix(Rgba a, Rgba b, float t);

using Inside = std::function<bool(Vec2)>;
using Paint = std::function<Rgba(Vec2)>;

class Picture {
 public:
  Picture(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Paints `paint` wherever `inside` holds, over the current pixels, within the given rows.
  void Fill(const Inside& inside, const Paint& paint, int top = 0, int bottom = -1);
  void Fill(const Inside& inside, Rgba colour, int top = 0, int bottom = -1) {
    Fill(inside, [colour](Vec2) { return colour; }, top, bottom);
  }
  // Spreads the colour of covered pixels into transparent neighbours (alpha stays 0), so that
  // filtering at the picture's edges does not darken them.
  void BleedEdges(int passes);
  bool WritePng(const std::string& path) const;

 private:
  int width_, height_;
  std::vector<Rgba> px_;
};

// Shapes.
Inside Circle(Vec2 c, float r);
Inside Ring(Vec2 c, float inner, float outer);
Inside RoundedRect(float x0, float y0, float x1, float y1, float radius);
Inside Polygon(std::vector<Vec2> points);
// Within `width` of the polygon's outline.
Inside Outline(std::vector<Vec2> points, float width);
Inside Star(Vec2 c, float outer, float inner, float rotation = 0);
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, float rotation = 0);
Inside And(Inside a, Inside b);
Inside Not(Inside a);

// Paints.
Paint Vertical(float y0, Rgba top, float y1, Rgba bottom);
Paint Radial(Vec2 c, float r, Rgba centre, Rgba edge);
