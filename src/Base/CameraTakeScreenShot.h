#pragma once
// Store pictures of the game: renders the main camera at `UpScale` times its pixel size into a
// picture with alpha and writes it as PNG to the user's desktop folder or the data folder.
// Failures (no display, a folder that cannot be written) reach the caller as ScreenshotError,
// whose message names the file and the reason.
#include <functional>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class Camera;
class GameObject;

struct ScreenshotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScreenshotImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // rows top to bottom
};

class CameraTakeScreenShot : public Component {
 public:
  using CaptureFn = std::function<bool(Camera* camera, int width, int height, std::vector<unsigned char>& rgba,
                                       std::string& error)>;
  using ScreenCaptureFn = std::function<bool(const std::string& pngPath, std::string& error)>;

  int UpScale = 4;
  Camera* cameraMain = nullptr;  // else the main camera
  std::vector<Ref<GameObject>> gameObjects;

  // The renderer's off-screen capture and the window's own capture; replaceable (tests).
  static inline CaptureFn captureCamera;
  static inline ScreenCaptureFn captureScreen;

  ScreenshotImage Screenshot();
  // Returns the path written. An empty name becomes "SS-yyyy.MM.dd.HH.mm.ss.png" (local time).
  std::string SaveScreenshot(const std::string& fileName = "");
  std::string SaveScreenshotToPersistentData(const std::string& fileName = "");
  std::string CaptureScreenshot();
  // Each object of gameObjects alone in turn, saved as "<object name>.png".
  Routine SaveAllScreenshot();

  // The XDG desktop folder ($XDG_DESKTOP_DIR, else user-dirs.dirs), else the home folder.
  static std::filesystem::path DesktopFolder();
  static std::string DatedName();
  // Writes rgba as a PNG; throws ScreenshotError naming the path and the reason.
  static void WritePng(const std::filesystem::path& path, const ScreenshotImage& image);

  std::string_view TypeName() const override { return "CameraTakeScreenShot"; }

 private:
  std::string SaveTo(const std::filesystem::path& folder, const std::string& fileName);
};
