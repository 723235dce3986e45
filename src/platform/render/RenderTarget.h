#pragma once
// An off-screen picture to draw into: colour (RGBA8) and depth, multisampled when asked, with a
// resolved single-sample copy that can be read back or shown. Needs a current GL context.
#include <string>
#include <vector>

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();

  // (Re)creates the buffers; `samples` above the GPU's limit are lowered to it.
  bool Create(int width, int height, int samples, std::string& error);
  // Keeps the buffers when the size and samples already match.
  bool EnsureSize(int width, int height, int samples, std::string& error);
  void Destroy();
  bool valid() const { return resolvedFbo_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  void BindForDrawing() const;  // the multisampled buffers (or the plain ones), full viewport
  void Resolve() const;         // multisampled -> resolved
  void BindResolved() const;    // draw on top of the resolved picture (interface)
  void BlitToScreen(int screenWidth, int screenHeight) const;
  // Copies the picture into `framebuffer` (0 = the window), scaled to width x height.
  void BlitTo(unsigned framebuffer, int width, int height) const;
  unsigned framebuffer() const { return resolvedFbo_; }
  unsigned colorTexture() const { return resolvedColor_; }  // the resolved colour
  int samples() const { return samples_; }
  // The resolved picture, rows top to bottom.
  void ReadPixels(std::vector<unsigned char>& rgba) const;

 private:
  int width_ = 0, height_ = 0, samples_ = 0, requestedSamples_ = -1;
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  unsigned resolvedFbo_ = 0, resolvedColor_ = 0, resolvedDepth_ = 0;
};
