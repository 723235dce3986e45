// PNG encoding round trip and row flipping (headless).
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/render/ImageConversion.h"
#include "support/TempDir.h"

namespace {

// Feeds small generated pictures through ImageConversion and checks the result with stb_image, an
// independent decoder, or byte by byte. Pixels are tightly packed RGBA rows, four bytes each.
// Gradient gives neighbouring pixels and the four channels different values, so swapped rows,
// columns or channels would show up. The failure cases pass buffers whose size does not match the
// stated width and height.
std::vector<unsigned char> Gradient(int w, int h) {
  std::vector<unsigned char> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 60),
                               static_cast<unsigned char>(x + y), static_cast<unsigned char>(255 - x)});
  return rgba;
}

TEST(ImageConversionTest, EncodedPngDecodesToTheSamePixels) {
  auto rgba = Gradient(5, 3);
  auto png = ImageConversion::EncodeToPNG(rgba, 5, 3);
  // A PNG starts with an eight-byte signature whose second byte is 'P'. ASSERT stops here before a
  // short buffer is indexed.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA output whatever the file stores, so the sizes match.
  unsigned char* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + rgba.size()), rgba);
  stbi_image_free(decoded);
}

TEST(ImageConversionTest, MalformedPicturesAreRefused) {
  // 2 x 2 pixels need 16 bytes, not 10.
  EXPECT_TRUE(ImageConversion::EncodeToPNG(std::vector<unsigned char>(10), 2, 2).empty());
  EXPECT_TRUE(ImageConversion::EncodeToPNG({}, 0, 0).empty());
  std::string error;
  TempDir dir;
  EXPECT_FALSE(ImageConversion::WritePNG(dir.File("x.png"), std::vector<unsigned char>(3), 1, 1, error));
  EXPECT_EQ(error, "malformed picture");
}

TEST(ImageConversionTest, WritePngMakesMissingFolders) {
  TempDir dir;
  std::string path = dir.File("a/b/shot.png");
  std::string error;
  ASSERT_TRUE(ImageConversion::WritePNG(path, Gradient(4, 4), 4, 4, error)) << error;
  int w = 0, h = 0, channels = 0;
  ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &channels));
  EXPECT_EQ(w, 4);
}

TEST(ImageConversionTest, FlipRowsSwapsTopAndBottom) {
  auto rgba = Gradient(2, 3);
  auto flipped = rgba;
  ImageConversion::FlipRows(flipped, 2, 3);
  // A row is 2 x 4 = 8 bytes. Row 0 must hold old row 2, and the middle row stays.
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(flipped[y * 8 + i], rgba[(2 - y) * 8 + i]);
}

}  // namespace
