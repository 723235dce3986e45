/*
 * Turns tightly packed 8-bit RGBA pixels into PNG bytes in memory, writes them to disk, or mirrors
 * a picture top to bottom in place. Writing goes through the in-memory encoder, so a rejected
 * picture leaves the target file untouched. Encoding and flipping share one size check.
 */
#include "platform/render/ImageConversion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

// Static linkage: other parts of the program may carry their own copy of the writer.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// The sign tests come first because a negative size would wrap to a huge value when cast; a 2x3
// picture must hold exactly 24 bytes.
bool WellFormed(const std::vector<unsigned char>& rgba, int width, int height) {
  return width > 0 && height > 0 &&
         rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// The encoder's output callback: `context` is the vector to grow, and appending keeps earlier
// chunks if there are several.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  auto* bytes = static_cast<unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<unsigned char> ImageConversion::EncodeToPNG(const std::vector<unsigned char>& rgba, int width,
                                                        int height) {
  std::vector<unsigned char> png;
  if (!WellFormed(rgba, width, height)) return png;
  // The last argument is the row stride in bytes, without padding.
  if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4)) png.clear();
  return png;
}

bool ImageConversion::WritePNG(const std::string& path, const std::vector<unsigned char>& rgba, int width,
                               int height, std::string& error) {
  std::vector<unsigned char> png = EncodeToPNG(rgba, width, height);
  if (png.empty()) {
    error = "malformed picture";
    return false;
  }
  std::error_code ec;
  std::filesystem::path target(path);
  // A failure here is not reported from `ec`; it surfaces when the write below fails.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  if (!file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

void ImageConversion::FlipRows(std::vector<unsigned char>& rgba, int width, int height) {
  if (!WellFormed(rgba, width, height)) return;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // With height 5, rows 0/4 and 1/3 swap and row 2 stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(top)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(top + 1)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(bottom)));
}
