#include "platform/ui/ImageFill.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// Cuts a convex polygon to the box (0, 0) .. extent (Sutherland-Hodgman, one edge at a time).
int ClipToBox(const glm::vec2* in, int n, glm::vec2 extent, glm::vec2* out) {
  std::array<glm::vec2, 16> a{}, b{};
  std::copy(in, in + n, a.begin());
  int count = n;
  for (int edge = 0; edge < 4 && count > 0; ++edge) {
    int axis = edge / 2;
    bool keepBelow = edge % 2 == 1;  // edges: x >= 0, x <= extent.x, y >= 0, y <= extent.y
    float bound = keepBelow ? extent[axis] : 0.0f;
    auto inside = [&](glm::vec2 p) { return keepBelow ? p[axis] <= bound : p[axis] >= bound; };
    int m = 0;
    for (int i = 0; i < count; ++i) {
      glm::vec2 cur = a[i], next = a[(i + 1) % count];
      bool ci = inside(cur), ni = inside(next);
      if (ci) b[m++] = cur;
      if (ci != ni) {
        float t = (bound - cur[axis]) / (next[axis] - cur[axis]);
        b[m++] = cur + (next - cur) * t;
      }
    }
    std::copy(b.begin(), b.begin() + m, a.begin());
    count = m;
  }
  std::copy(a.begin(), a.begin() + count, out);
  return count;
}

// A pie in a space where each quarter turn covers a unit square, so that equal angles fill
// equal parts of the picture's quarters (or halves, or the corner fill's whole square).
struct Pie {
  glm::vec2 extent;  // the rectangle in that space
  glm::vec2 center;
  float start;     // radians
  float maxSweep;  // radians, the whole fill
};

Pie PieOf(Image::FillMethod method, int origin, bool clockwise) {
  origin = ((origin % 4) + 4) % 4;
  float deg = kPi / 180.0f;
  switch (method) {
    case Image::FillMethod::Radial90: {
      static const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static const float cwStart[4] = {90, 0, -90, -180};
      float start = clockwise ? cwStart[origin] : cwStart[origin] - 90;
      return {{1, 1}, corners[origin], start * deg, 90 * deg};
    }
    case Image::FillMethod::Radial180: {
      static const glm::vec2 extents[4] = {{2, 1}, {1, 2}, {2, 1}, {1, 2}};
      static const glm::vec2 edges[4] = {{1, 0}, {0, 1}, {1, 1}, {1, 1}};
      static const float cwStart[4] = {180, 90, 0, -90};
      float start = clockwise ? cwStart[origin] : cwStart[origin] - 180;
      return {extents[origin], edges[origin], start * deg, 180 * deg};
    }
    default: {
      static const float starts[4] = {-90, 0, 90, 180};
      return {{2, 2}, {1, 1}, starts[origin] * deg, 360 * deg};
    }
  }
}

}  // namespace

LinearFill LinearFillOf(const UiRect& rect, Image::FillMethod method, int origin, float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  LinearFill f{rect};
  bool vertical = method == Image::FillMethod::Vertical;
  int axis = vertical ? 1 : 0;
  bool fromEnd = origin == 1;
  float* pos = axis == 0 ? &f.rect.x : &f.rect.y;
  float* len = axis == 0 ? &f.rect.width : &f.rect.height;
  float full = *len;
  *len = full * amount;
  if (fromEnd) {
    *pos += full - *len;
    f.uvMin[axis] = 1 - amount;
  } else {
    f.uvMax[axis] = amount;
  }
  return f;
}

void RadialFillOf(const UiRect& rect, Image::FillMethod method, int origin, bool clockwise, float amount,
                  std::vector<glm::vec2>& points, std::vector<int>& counts) {
  points.clear();
  counts.clear();
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0) return;
  Pie pie = PieOf(method, origin, clockwise);
  float sweep = pie.maxSweep * amount * (clockwise ? -1.0f : 1.0f);
  int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-4f)));
  // Past every corner of the space, even along the far edge of a 90-degree piece.
  const float far = 4 * std::max(pie.extent.x, pie.extent.y);
  for (int i = 0; i < pieces; ++i) {
    float a0 = pie.start + sweep * static_cast<float>(i) / pieces;
    float a1 = pie.start + sweep * static_cast<float>(i + 1) / pieces;
    if (sweep < 0) std::swap(a0, a1);  // counter-clockwise corners
    glm::vec2 tri[3] = {pie.center, pie.center + far * glm::vec2(std::cos(a0), std::sin(a0)),
                        pie.center + far * glm::vec2(std::cos(a1), std::sin(a1))};
    glm::vec2 cut[16];
    int n = ClipToBox(tri, 3, pie.extent, cut);
    if (n < 3) continue;
    for (int k = 0; k < n; ++k) {
      glm::vec2 t = cut[k] / pie.extent;
      points.push_back({rect.x + t.x * rect.width, rect.y + t.y * rect.height});
    }
    counts.push_back(n);
  }
}
