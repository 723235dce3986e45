#pragma once
// PNG encoding of RGBA pictures (screenshots, camera captures). Pure CPU: works headless.
// Pixel rows run top to bottom, four bytes per pixel.
#include <string>
#include <vector>

class ImageConversion {
 public:
  // An empty result means the picture was malformed (size does not match width x height x 4).
  static std::vector<unsigned char> EncodeToPNG(const std::vector<unsigned char>& rgba, int width, int height);
  // Writes the PNG file, creating missing parent folders.
  static bool WritePNG(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height,
                       std::string& error);
  // Turns bottom-to-top rows (as the GPU reads them) into top-to-bottom ones, in place.
  static void FlipRows(std::vector<unsigned char>& rgba, int width, int height);
};
