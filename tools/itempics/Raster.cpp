/*
 * Turns projected triangles into an antialiased RGBA8 picture in two stages. Draw tests each
 * sample centre of the enlarged frame against the triangle, shades those that pass the depth test
 * and stores premultiplied linear colour; Resolve then averages each block of samples into one
 * pixel. Both stages share the colour and depth buffers, so the order of Draw calls matters as
 * soon as blending is used.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

// depth_ takes its length from color_, so color_ must stay declared first in the class. Infinite
// depth lets the first finite sample pass.
RasterFrame::RasterFrame(int size, int samples)
    : size_(size),
      samples_(samples),
      color_(std::size_t(size * samples) * std::size_t(size * samples), glm::vec4(0)),
      depth_(color_.size(), std::numeric_limits<float>::infinity()) {}

namespace {

// Twice the signed area of a, b, p; the sign tells on which side of the line ab the point p lies.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

void RasterFrame::Draw(const RasterCorner& a, const RasterCorner& b, const RasterCorner& c, const RasterShader& shade,
                       bool blend) {
  // One such corner drops the whole triangle, as nothing is clipped; the reciprocals below rely on
  // this.
  if (a.position.z <= 0 || b.position.z <= 0 || c.position.z <= 0) return;  // behind the camera
  glm::vec2 pa(a.position), pb(b.position), pc(c.position);
  float area = Edge(pa, pb, pc);
  if (std::abs(area) < 1e-8f) return;
  const int w = width();
  int x0 = std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
  int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
  int y1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
  // Values are interpolated as value / depth, which is linear on the screen.
  glm::vec3 inv(1 / a.position.z, 1 / b.position.z, 1 / c.position.z);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Each corner's weight comes from the edge opposite it. With corners (0,0), (4,0), (0,4) and
      // p (1.5,0.5), 8, 6 and 2 over area 16 give 0.5, 0.375 and 0.125.
      glm::vec3 bary(Edge(pb, pc, p), Edge(pc, pa, p), Edge(pa, pb, p));
      bary /= area;
      if (bary.x < 0 || bary.y < 0 || bary.z < 0) continue;  // either winding: the signs follow the area
      glm::vec3 weights = bary * inv;
      float sum = weights.x + weights.y + weights.z;
      // Halfway on screen between depths 1 and 3 this gives 1.5, not 2, and the nearer corner
      // weighs 0.75.
      float depth = 1 / sum;
      std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
      // Tested before shading, so hidden samples cost no shader call; at equal depth the earlier
      // triangle stays.
      if (depth >= depth_[at]) continue;
      weights /= sum;
      RasterCorner here;
      here.position = glm::vec3(p, depth);
      here.normal = a.normal * weights.x + b.normal * weights.y + c.normal * weights.z;
      here.color = a.color * weights.x + b.color * weights.y + c.color * weights.z;
      here.uv = a.uv * weights.x + b.uv * weights.y + c.uv * weights.z;
      glm::vec4 src = shade(here);
      src.a = std::clamp(src.a, 0.0f, 1.0f);
      if (!blend) {
        depth_[at] = depth;
        color_[at] = glm::vec4(glm::vec3(src) * src.a, src.a);
      } else {
        glm::vec4& dst = color_[at];
        dst = glm::vec4(glm::vec3(src) * src.a, src.a) + dst * (1 - src.a);
      }
    }
}

std::vector<unsigned char> RasterFrame::Resolve() const {
  std::vector<unsigned char> out(std::size_t(size_) * std::size_t(size_) * 4);
  const int w = width();
  const float count = static_cast<float>(samples_ * samples_);
  auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x) {
      glm::vec4 sum(0);
      for (int sy = 0; sy < samples_; ++sy)
        for (int sx = 0; sx < samples_; ++sx)
          sum += color_[std::size_t(y * samples_ + sy) * std::size_t(w) + std::size_t(x * samples_ + sx)];
      sum /= count;
      // Dividing by alpha keeps edges from darkening: 4 of 16 samples in opaque linear red 1
      // average to 0.25, which returns to red 1 with alpha byte 64.
      glm::vec3 straight = sum.a > 1e-5f ? glm::vec3(sum) / sum.a : glm::vec3(0);
      unsigned char* px = &out[(std::size_t(y) * std::size_t(size_) + std::size_t(x)) * 4];
      px[0] = byte(ToDisplay(straight.r));
      px[1] = byte(ToDisplay(straight.g));
      px[2] = byte(ToDisplay(straight.b));
      // Alpha is coverage, not light, so it skips the display curve.
      px[3] = byte(sum.a);
    }
  return out;
}

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float ToDisplay(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}
