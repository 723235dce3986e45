#pragma once
// The desktop side of the engine: one SDL2 window with an OpenGL 3.3 core context, its events
// fed to Input, Screen and the application pause/focus notices, and the frame drawn as the 3D
// scene with the Dear ImGui interface on top.
//
// The desktop runner's loop:
//   DesktopHost::Open(...)
//   while (DesktopHost::PumpEvents() && !Engine::quitRequested()) Engine::Tick(realDelta);
//   DesktopHost::Close();
// Open subscribes the drawing to Engine::onDraw, so each Tick draws and presents its frame at
// the right point (after LateUpdate); the runner does not call Render itself.
//
// Nothing here touches SDL video or GL before Open succeeded: without a window every call is a
// harmless no-op or reports "no display".
#include <functional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/render/GraphicsQuality.h"

class Camera;

class DesktopHost {
 public:
  // Opens a resizable window with vsync and sets Screen to its drawable size.
  static bool Open(int width, int height, const std::string& title, std::string& error);
  // Starts the input frame (Input::BeginFrame), then feeds every pending event. False once the
  // window was closed, or when there is no window.
  static bool PumpEvents();
  // Draws the 3D scene from Camera::current(), then the interface, then presents the frame.
  static void Render();
  // The last presented frame (scene and interface) as a PNG, right way up. Needs the frames
  // kept (the default); see SetKeepFrames.
  static bool SaveScreenshot(const std::string& pngPath, std::string& error);
  // Kept frames are drawn off-screen and copied to the window, so that the last one can be
  // saved; without, the frame is drawn into the window directly, a full-screen copy cheaper.
  static void SetKeepFrames(bool keep);
  // The scene alone from `camera` at any size, into `rgba` (rows top to bottom, alpha included).
  static bool CaptureCamera(Camera* camera, int width, int height, std::vector<unsigned char>& rgba,
                            std::string& error);
  static void Close();

  // Queues a key or pad button event as the keyboard or a pad would send it; the next
  // PumpEvents reads it (scripted players). False without a window.
  static bool PushKey(KeyCode key, bool down);
  static bool PushPadButton(int button, bool down);
  // The left mouse button at a screen point (pixels, origin bottom left, as Input reports it).
  static bool PushMouseButton(glm::vec2 screen, bool down);

  static bool IsOpen();
  static bool IsMinimized();
  static bool HasVsync();
  // The GPU is a software rasteriser (Mesa llvmpipe and the like).
  static bool SoftwareGpu();

  // The window between runs: its windowed size and whether it fills the screen, kept in the
  // settings store under these keys. Open with a size of 0 takes the kept size (else 1280x720)
  // and the kept full-screen choice; a window the player resizes keeps its new size.
  static constexpr const char* kWindowWidthKey = "WindowWidth";
  static constexpr const char* kWindowHeightKey = "WindowHeight";
  static constexpr const char* kFullscreenKey = "WindowFullscreen";
  // Full screen at the desktop's resolution, or back to the windowed size; the choice is kept
  // (and applied at the next Open when there is no window now).
  static void SetFullscreen(bool on);
  static bool IsFullscreen();

  // The key under which the settings keep the player's graphics quality (1 Low .. 4 Ultra): the
  // runner applies it at every start unless a flag says otherwise.
  static constexpr const char* kQualitySettingKey = "GraphicQualitySetting";

  // Applies the preset of `level` for this GPU (all its knobs at once, from the next frame).
  // Works before Open too; Low until told otherwise.
  static void SetQualityLevel(QualityLevel level);
  static QualityLevel qualityLevel();

  // Interface hooks, set by whoever owns the interface: called after the ImGui context exists
  // and before its first frame (fonts), once per frame at the end of PumpEvents (pointer and
  // keys to the widgets), inside the ImGui frame after the 3D scene, and in Close just before
  // the ImGui context goes (drop fonts and textures).
  static inline std::function<void()> onInitFonts, onUiInput, onUiDraw, onUiShutdown;
  // Asked before each interface frame: true when the fonts must be built again (onInitFonts).
  static inline std::function<bool()> onFontsStale;
};
