/*
 * Builds textures from size-checked pixels and passes a dying texture's GPU handle to the release
 * callback.
 */
#include "platform/render/Texture.h"

std::shared_ptr<Texture> Texture::FromRgba(int width, int height, std::vector<unsigned char> rgba) {
  // Widening before multiplying avoids int overflow; 2 x 2 needs 16 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) return nullptr;
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  texture->rgba = std::move(rgba);
  return texture;
}

Texture::~Texture() {
  if (gpuHandle != 0 && onReleaseGpu) onReleaseGpu(gpuHandle);
}
