#pragma once
// The size of the game's screen in pixels. The desktop runner follows the window; headless runs
// keep a fixed size (1920 x 1080 unless the runner is told otherwise).
#include <glm/glm.hpp>

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int w, int h) {
    width_ = w;
    height_ = h;
  }
  // The area not covered by notches or system bars; the whole screen on the desktop.
  static ScreenRect safeArea() { return {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; }
  static float dpi() { return 96; }

 private:
  static inline int width_ = 1920;
  static inline int height_ = 1080;
};
