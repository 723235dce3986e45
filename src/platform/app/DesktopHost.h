#pragma once
// The window: an SDL2 window with an OpenGL 3.3 context, its events fed to Input, Screen and
// the application pause/focus notices, and each frame drawn at the engine's draw point.
#include <functional>
#include <string>
#include <vector>

class Camera;

class DesktopHost {
 public:
  static bool Open(int width, int height, const std::string& title, std::string& error);
  // False once the window was closed.
  static bool PumpEvents();
  static void Render();
  static bool SaveScreenshot(const std::string& pngPath, std::string& error);
  static bool CaptureCamera(Camera* camera, int width, int height, std::vector<unsigned char>& rgba,
                            std::string& error);
  static void Close();
  static bool IsOpen();

  static inline std::function<void()> onInitFonts;
  static inline std::function<void()> onUiDraw;
};
