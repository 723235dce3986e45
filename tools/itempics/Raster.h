#pragma once
// A small depth-buffered triangle rasteriser on the CPU, for pictures made at build time (no GL:
// the build may run without a display). Corners come already projected: x and y in pixels of
// the supersampled frame, z the view depth (distance along the camera's axis, > 0). Depth and
// the corners' values are interpolated without perspective skew. The frame keeps premultiplied
// linear colour with coverage in alpha, so what is not drawn stays transparent.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

struct RasterCorner {
  glm::vec3 position;  // pixel x, pixel y, view depth
  glm::vec3 normal{0, 1, 0};
  glm::vec4 color{1};  // display colour with opacity
  glm::vec2 uv{0};
};

// What a covered sample shows: its colour from the interpolated corner values (normal, colour
// and uv as RasterCorner holds them). Answers linear, straight (not premultiplied) colour.
using RasterShader = std::function<glm::vec4(const RasterCorner& at)>;

class RasterFrame {
 public:
  // `size` pixels square, drawn `samples` x `samples` times per pixel.
  RasterFrame(int size, int samples);
  int width() const { return size_ * samples_; }  // of the supersampled frame

  // Opaque triangles write depth; blended ones (drawn after, farthest first) only test it and
  // lay their colour over what is there by its alpha.
  void Draw(const RasterCorner& a, const RasterCorner& b, const RasterCorner& c, const RasterShader& shade, bool blend);

  // The picture: each pixel the mean of its samples, un-premultiplied and turned to display
  // values, as RGBA8 top row first.
  std::vector<unsigned char> Resolve() const;

 private:
  int size_, samples_;
  std::vector<glm::vec4> color_;  // premultiplied linear
  std::vector<float> depth_;
};

float ToLinear(float display);
float ToDisplay(float linear);
