#pragma once
// Where a rendered frame's time goes, pass by pass. Off by default: while on, every pass ends
// with glFinish so that its own time is measured, which slows the frame down a little.
#include <array>
#include <string>

// Effects: the particles; Post: edge smoothing or the resolve of an off-screen picture.
enum class RenderPass { Shadow, Clear, Opaque, Sky, Transparent, Effects, Post, Interface, Present, Count };

class PassTiming {
 public:
  static void SetEnabled(bool on);
  static bool enabled() { return enabled_; }
  static const char* Name(RenderPass pass);

  // Times one pass from construction to destruction (nothing when timing is off).
  class Scope {
   public:
    explicit Scope(RenderPass pass);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    RenderPass pass_;
    double start_ = 0;
  };

  // Frames without a 3D scene (menus with no camera) are left out of the means.
  static void EndFrame();
  // Mean milliseconds per frame of each pass over the frames since timing was turned on.
  static double Mean(RenderPass pass);
  static long long frames() { return frames_; }
  // One line: "shadow 1.20 ms, opaque 5.10 ms, ... (N frames)".
  static std::string Report();

 private:
  static inline bool enabled_ = false;
  static inline std::array<double, static_cast<int>(RenderPass::Count)> total_{}, frame_{};
  static inline bool sceneDrawn_ = false;
  static inline long long frames_ = 0;
};
