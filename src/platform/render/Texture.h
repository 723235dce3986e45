#pragma once
// An RGBA8 image for the renderer, kept as plain CPU data like a Mesh: the renderer uploads it
// on first use and again after MarkChanged(), and frees the GPU copy when the texture goes away.
#include <functional>
#include <memory>
#include <vector>

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // width * height * 4 bytes, top row first
  bool repeat = true;               // wrap outside 0..1 (else clamp to the edge)
  bool mipmaps = true;              // filtered from smaller copies when seen far away
  bool srgb = true;                 // colour data (false for data maps: normals, roughness)
  unsigned gpuHandle = 0;           // set by the renderer on first use
  unsigned revision = 0;

  // A texture of `width` x `height` from packed RGBA bytes; null when the sizes and the byte
  // count disagree.
  static std::shared_ptr<Texture> FromRgba(int width, int height, std::vector<unsigned char> rgba);
  void MarkChanged() { ++revision; }
  bool valid() const { return width > 0 && height > 0 && rgba.size() == std::size_t(width) * height * 4; }

  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  // Renderer side: told the handle of every texture that goes away while it has GPU data.
  static inline std::function<void(unsigned)> onReleaseGpu;
};
