/*
 * Renders a camera off screen, or grabs the window, and leaves the picture on disk as a PNG. The
 * two save methods meet in SaveTo, which settles the path, lets Screenshot fill an RGBA buffer and
 * hands that buffer to WritePng. CaptureScreenshot takes another route: the platform grabs the
 * window and writes the file itself. SaveAllScreenshot is a coroutine on top of SaveScreenshot
 * that shows one listed object at a time and waits for frame ends in between.
 */
#include "Base/CameraTakeScreenShot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include <pwd.h>
#include <unistd.h>

#include "platform/app/DesktopHost.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageConversion.h"

namespace fs = std::filesystem;

namespace {

// HOME wins when set and not empty; the user's passwd entry covers a process started without it,
// and the working directory is the last resort.
fs::path Home() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs, with $HOME expanded.
fs::path FromUserDirs() {
  fs::path config;
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c) config = c;
  else config = Home() / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    auto at = line.find(key);
    // The key must be the first non-blank text of its line. In "# XDG_DESKTOP_DIR=..." it is found
    // at 2 while the first non-blank is at 0, so a commented entry is skipped.
    if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
    std::string value = line.substr(at + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Cuts the five characters of "$HOME": with a home of /home/u, "$HOME/Desktop" becomes
    // "/home/u/Desktop".
    if (value.rfind("$HOME", 0) == 0) value = Home().string() + value.substr(5);
    return value;
  }
  return {};
}

}  // namespace

fs::path CameraTakeScreenShot::DesktopFolder() {
  std::error_code ec;
  fs::path desktop;
  if (const char* d = std::getenv("XDG_DESKTOP_DIR"); d && *d) desktop = d;
  else desktop = FromUserDirs();
  // The error_code overload turns a failed lookup into false, so a configured folder that is gone
  // leads to the home folder instead of an exception.
  if (!desktop.empty() && fs::is_directory(desktop, ec)) return desktop;
  return Home();
}

std::string CameraTakeScreenShot::DatedName() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "SS-%Y.%m.%d.%H.%M.%S.png", &local);
  return buf;
}

void CameraTakeScreenShot::WritePng(const fs::path& path, const ScreenshotImage& image) {
  // Four bytes per pixel: a 2 x 2 picture needs exactly 16. The sides are widened before
  // multiplying so that large pictures do not overflow int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    throw ScreenshotError("Screenshot " + path.string() + " not written: the picture is empty");
  std::vector<unsigned char> png = ImageConversion::EncodeToPNG(image.rgba, image.width, image.height);
  if (png.empty()) throw ScreenshotError("Screenshot " + path.string() + " not written: PNG encoding failed");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw ScreenshotError("Screenshot " + path.string() + " not written: " + std::strerror(errno));
  std::size_t written = std::fwrite(png.data(), 1, png.size(), file);
  // errno is taken before fclose, which could overwrite it.
  int writeError = written == png.size() ? 0 : errno;
  // Buffered bytes may reach the disk only here, so a full disk can show up first as a failed
  // close.
  if (std::fclose(file) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) {
    // A partly written PNG must not stay behind under the final name.
    std::remove(path.c_str());
    throw ScreenshotError("Screenshot " + path.string() + " not written: " + std::strerror(writeError));
  }
}

ScreenshotImage CameraTakeScreenShot::Screenshot() {
  Camera* camera = cameraMain ? cameraMain : Camera::main();
  if (!camera) throw ScreenshotError("Screenshot not taken: there is no camera");
  // Zero or a negative factor counts as 1. With a factor of 4, a 1920 x 1080 screen gives 7680 x
  // 4320, about 133 MB of RGBA.
  int scale = UpScale > 0 ? UpScale : 1;
  ScreenshotImage image;
  image.width = Screen::width() * scale;
  image.height = Screen::height() * scale;
  std::string error;
  bool ok = captureCamera ? captureCamera(camera, image.width, image.height, image.rgba, error)
                          : DesktopHost::CaptureCamera(camera, image.width, image.height, image.rgba, error);
  if (!ok) throw ScreenshotError("Screenshot not taken: " + (error.empty() ? std::string("capture failed") : error));
  return image;
}

std::string CameraTakeScreenShot::SaveTo(const fs::path& folder, const std::string& fileName) {
  fs::path path = folder / (fileName.empty() ? DatedName() : fileName);
  WritePng(path, Screenshot());
  Log::Info("Screenshot saved: " + path.string());
  return path.string();
}

std::string CameraTakeScreenShot::SaveScreenshot(const std::string& fileName) {
  return SaveTo(DesktopFolder(), fileName);
}

std::string CameraTakeScreenShot::SaveScreenshotToPersistentData(const std::string& fileName) {
  return SaveTo(Application::persistentDataPath(), fileName);
}

std::string CameraTakeScreenShot::CaptureScreenshot() {
  fs::path path = DesktopFolder() / DatedName();
  std::string error;
  bool ok = captureScreen ? captureScreen(path.string(), error) : DesktopHost::SaveScreenshot(path.string(), error);
  if (!ok) throw ScreenshotError("Screenshot " + path.string() + " not written: " + error);
  return path.string();
}

Routine CameraTakeScreenShot::SaveAllScreenshot() {
  // Iterates over a copy, since gameObjects may change while the coroutine is suspended.
  std::vector<Ref<GameObject>> shots = gameObjects;
  for (const Ref<GameObject>& shot : shots) {
    if (!shot) continue;
    for (const Ref<GameObject>& other : shots)
      if (other) other->SetActive(other == shot);
    co_await EndOfFrame();
    // Tested again because the object may have been destroyed during the wait.
    if (shot) SaveScreenshot(shot->name() + ".png");
    co_await EndOfFrame();
  }
}
