/*
 * Runs the game's window on SDL and OpenGL: it turns SDL events into engine input, draws each
 * frame and reads frames back for screenshots. Open brings up the window, context, renderer and
 * interface in that order and hangs Render on Engine::onDraw; PumpEvents feeds Input from the
 * event queue, and Close takes it all down, also after an Open that failed half-way. The functions
 * share one HostState, reached through H(). A frame is drawn scene first, then interface, then
 * swapped, either straight into the window or by way of a kept target that SaveScreenshot reads.
 */
#include "platform/app/DesktopHost.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PassTiming.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Renderer.h"
#include "platform/store/Storage.h"

namespace {


// Holds what Open has started and Close must undo. videoStarted, padsStarted and imgui are
// separate flags because start-up can stop between them, and Close undoes only what is marked.
struct HostState {
  bool videoStarted = false;
  bool padsStarted = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool imgui = false;
  unsigned fontTexture = 0;  // the interface's glyphs, one channel
  int drawToken = 0;
  bool minimized = false;
  bool paused = false;
  bool frameDrawn = false;
  bool vsync = false;
  bool software = false;
  bool keepFrames = true;
  QualityLevel quality = QualityLevel::Low;
  RenderTarget scene;  // the 3D picture when it is not drawn into its final place directly
  RenderTarget frame;  // kept frames: the scene and interface of the last frame, read back from here
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
};

HostState& H() {
  // Built at the first call, so the render targets inside are not constructed during static
  // initialisation.
  static HostState state;
  return state;
}

// ---- events ----

KeyCode ToKeyCode(SDL_Scancode sc) {
  // Relies on both enums running without gaps over these ranges: SDL_SCANCODE_C lies two past A
  // and so becomes KeyCode::A + 2.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // SDL numbers 0 after 9, so it falls outside the digit range above.
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

// SDL numbers mouse buttons 1 left, 2 middle, 3 right; the engine 0 left, 1 right, 2 middle.
int ToMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

void UpdateScreenSize() {
  int w = 0, h = 0;
  // Asks for pixels, which on a high-DPI display outnumber the window's points. A zero size is
  // passed over, so the last usable one stays.
  SDL_GL_GetDrawableSize(H().window, &w, &h);
  if (w > 0 && h > 0) Screen::SetSize(w, h);
}

// Window coordinates (top-left origin, points) to screen pixels (bottom-left origin).
glm::vec2 ToScreen(int x, int y) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(H().window, &ww, &wh);
  // With a 1280x720 window over 2560x1440 pixels both factors are 2: the point (100, 50) becomes
  // (200, 1440 - 100) = (200, 1340).
  float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1));
  float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(wh, 1));
  return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

void SetPaused(bool paused) {
  // Only changes are passed on: a restore followed by a shown event resumes the engine once.
  if (H().paused == paused) return;
  H().paused = paused;
  Engine::ApplicationPause(paused);
}

constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
constexpr int kMinWidth = 320, kMinHeight = 240;

// The windowed size is what the next start opens with; a full-screen or maximised window
// says nothing about it.
void KeepWindowSize() {
  auto& h = H();
  // Close calls this even when no window was ever made.
  if (!h.window) return;
  Uint32 flags = SDL_GetWindowFlags(h.window);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  int w = 0, ht = 0;
  SDL_GetWindowSize(h.window, &w, &ht);
  if (w < kMinWidth || ht < kMinHeight) return;
  // An unchanged size is not written again; size events can come in quick succession.
  if (SettingsStore::GetInt(DesktopHost::kWindowWidthKey) == w && SettingsStore::GetInt(DesktopHost::kWindowHeightKey) == ht)
    return;
  SettingsStore::SetInt(DesktopHost::kWindowWidthKey, w);
  SettingsStore::SetInt(DesktopHost::kWindowHeightKey, ht);
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
  auto& h = H();
  switch (e.event) {
    // SDL sends this event for changes made by the program as well as by the user, so a
    // full-screen switch is covered too.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      UpdateScreenSize();
      KeepWindowSize();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      h.minimized = true;
      SetPaused(true);
      break;
    // Each of these means the window can be seen again, so they share the way out of the minimized
    // state.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      h.minimized = false;
      SetPaused(false);
      break;
    // Focus is reported apart from pause: a window that merely loses focus is not paused here.
    case SDL_WINDOWEVENT_FOCUS_GAINED: Engine::ApplicationFocus(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Engine::ApplicationFocus(false); break;
    default: break;
  }
}

void OpenController(int deviceIndex) {
  // A joystick for which SDL has no gamepad mapping is ignored.
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  // The removal event names a pad by its instance id, not by the device index given here, so the
  // map is keyed by the id.
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  H().controllers[id] = pad;
  Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
}

void CloseController(SDL_JoystickID id) {
  auto& pads = H().controllers;
  auto it = pads.find(id);
  // The id may belong to a device that OpenController turned down.
  if (it == pads.end()) return;
  SDL_GameControllerClose(it->second);
  pads.erase(it);
  // A pad pulled out mid-press must not leave the car steering.
  for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) Input::InjectGamepadAxis(axis, 0);
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) Input::InjectGamepadButton(button, false);
}

// Returns false when the event asks the window to close.
bool HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      HandleWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats are dropped, so a held key arrives as one press. Scancodes name the place on the
      // keyboard, so the W, A, S, D block stays put on other layouts.
      if (!e.key.repeat) Input::InjectKey(ToKeyCode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION: Input::InjectMousePosition(ToScreen(e.motion.x, e.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The position goes first, so that the click counts at its own place even if no motion event
      // came before it.
      Input::InjectMousePosition(ToScreen(e.button.x, e.button.y));
      Input::InjectMouseButton(ToMouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: Input::InjectScroll(static_cast<float>(e.wheel.y)); break;
    case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION:
      // SDL's axis range is -32768 to 32767: full right gives exactly 1, and full left a hair
      // beyond -1. No pad id is passed on, so connected pads act as one.
      Input::InjectGamepadAxis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.0f);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Input::InjectGamepadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default: break;
  }
  return true;
}

// ---- setup ----

// The game's icon in the task bar and the window switcher; a missing picture only costs the icon.
void SetWindowIcon(SDL_Window* window) {
  const std::string file = Resources::ContentPath("ui/app_icon_48.png").string();
  int w = 0, h = 0, channels = 0;
  // The 4 makes stb_image deliver RGBA whatever the file holds, which the pixel format and the row
  // length of w * 4 bytes below count on.
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!pixels) return;
  // The surface only borrows the pixels, so they are freed after it; SDL keeps its own copy of the
  // icon.
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

bool CreateWindowAndContext(int width, int height, const std::string& title, std::string& error) {
  auto& h = H();
  // The attributes must be set before the window is made, because they decide its pixel format.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scene may be drawn straight into the window
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  h.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  // The failure returns here and below clean nothing up; Open answers them with Close.
  if (!h.window) {
    error = std::string("cannot create window: ") + SDL_GetError();
    return false;
  }
  SetWindowIcon(h.window);
  h.context = SDL_GL_CreateContext(h.window);
  if (!h.context) {
    error = std::string("cannot create OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(h.window, h.context);
  // epoxy gives the version as ten times the major plus the minor number, so 3.3 reads as 33.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available";
    return false;
  }
  // SDL returns 0 when the interval was accepted; a refusal only costs vsync and does not fail the
  // start.
  h.vsync = SDL_GL_SetSwapInterval(1) == 0;
  if (!h.vsync) Log::Warning("DesktopHost: no vsync");
  return true;
}

// The atlas's coverage goes up as a one-channel texture read as white with that alpha, as
// the interface's shader expects; the CPU copies are let go, the GPU's is the one drawn from.
void UploadFontAtlas() {
  auto& h = H();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int w = 0, hgt = 0;
  atlas->GetTexDataAsAlpha8(&pixels, &w, &hgt);
  // This can run in mid-frame from DrawInterface, so the texture binding and unpack settings
  // changed below are saved here and put back afterwards.
  GLint lastTexture = 0, lastAlignment = 0, lastRowLength = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &lastAlignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &lastRowLength);
  // A later upload reuses the same texture name, so rebuilding the atlas does not pile up
  // textures.
  if (!h.fontTexture) glGenTextures(1, &h.fontTexture);
  glBindTexture(GL_TEXTURE_2D, h.fontTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Only red is stored: a coverage of 255 reads as (1, 1, 1, 1) and one of 0 as (1, 1, 1, 0).
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  // Rows are packed at one byte a texel. With OpenGL's default alignment of 4, a width of 510
  // would be read as 512 bytes a row and the glyphs would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, hgt, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, lastAlignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, lastRowLength);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(h.fontTexture)));
  atlas->ClearTexData();
}

void InitImGui() {
  auto& h = H();
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file dropped into the working folder
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(h.window, h.context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // The backend's own glyph texture has four bytes a texel where one carries them all: its
  // shaders and a small default-font texture are made now, and the atlas goes up as ours.
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  h.imgui = true;
  // The hook must fill the atlas before the upload below turns it into a texture.
  if (DesktopHost::onInitFonts) DesktopHost::onInitFonts();
  UploadFontAtlas();
}

void ShutdownImGui() {
  auto& h = H();
  if (!h.imgui) return;
  // Runs while the ImGui context and its fonts still exist, so the hook can let go of what it
  // holds of them.
  if (DesktopHost::onUiShutdown) DesktopHost::onUiShutdown();
  if (h.fontTexture) glDeleteTextures(1, &h.fontTexture);
  h.fontTexture = 0;
  // The backends keep their state in the ImGui context, so they shut down before it is destroyed.
  // The GL context must be current as well, which Close sees to.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  h.imgui = false;
}

void DrawInterface() {
  PassTiming::Scope timing(RenderPass::Interface);
  // Glyphs left out of the atlas were asked for: build it again and upload it anew.
  if (DesktopHost::onFontsStale && DesktopHost::onInitFonts && DesktopHost::onFontsStale()) {
    // Has to happen before NewFrame: ImGui locks the atlas while a frame is being built.
    DesktopHost::onInitFonts();
    UploadFontAtlas();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  if (DesktopHost::onUiDraw) DesktopHost::onUiDraw();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool IsSoftwareRenderer(const char* name) {
  std::string n = name ? name : "";
  // Matches a part of the name, as drivers add details around it. Case counts, and a null name is
  // no match.
  for (const char* soft : {"llvmpipe", "softpipe", "SWR", "Software"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}

// The 3D scene into `target` (w x h): straight in when no knob needs an off-screen picture,
// else drawn at the quality's scale and samples and brought over by the edge-smoothing pass
// or a resolving copy.
bool DrawSceneInto(unsigned target, int w, int h, std::string& error) {
  auto& hs = H();
  const GraphicsQuality& q = Renderer::quality();
  float scale = std::clamp(q.renderScale, 0.5f, 1.0f);
  // Adding 0.5 rounds to the nearest pixel: at scale 0.5 a width of 1281 gives 640.5 and so 641.
  // The lower bound of 1 keeps a tiny window from asking for an empty target.
  int sw = std::max(1, static_cast<int>(static_cast<float>(w) * scale + 0.5f));
  int sh = std::max(1, static_cast<int>(static_cast<float>(h) * scale + 0.5f));
  // Multisampling, FXAA or a reduced size each need the off-screen target; with none of them the
  // extra copy is saved.
  bool direct = q.msaaSamples <= 1 && !q.fxaa && sw == w && sh == h;
  if (direct) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    Renderer::DrawScene(Camera::current(), w, h);
    return true;
  }
  if (!hs.scene.EnsureSize(sw, sh, q.msaaSamples, error)) return false;
  hs.scene.BindForDrawing();
  Renderer::DrawScene(Camera::current(), sw, sh);
  PassTiming::Scope timing(RenderPass::Post);
  if (q.fxaa) {
    // FXAA reads a plain texture, so the samples have to be resolved into it first.
    hs.scene.Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    PostEffects::Fxaa(hs.scene.colorTexture(), sw, sh, w, h);
  } else {
    hs.scene.BlitTo(target, w, h);
  }
  // DrawInterface draws next into whatever framebuffer is bound, so the target and its full size
  // are set again.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  return true;
}

}  // namespace

bool DesktopHost::Open(int width, int height, const std::string& title, std::string& error) {
  auto& h = H();
  if (h.window) {
    error = "window already open";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  h.videoStarted = true;
  // A width or height that is not positive asks for the size kept from the last run.
  if (width <= 0 || height <= 0) {
    width = SettingsStore::GetInt(kWindowWidthKey, kDefaultWidth);
    height = SettingsStore::GetInt(kWindowHeightKey, kDefaultHeight);
    // A kept size that is no window size (a damaged store) opens the default one.
    if (width < kMinWidth || height < kMinHeight || width > 7680 || height > 4320) {
      width = kDefaultWidth;
      height = kDefaultHeight;
    }
  }
  // Renderer::Init needs the context made just before it, and the || keeps it from running without
  // one. Close then undoes whatever part was started.
  if (!CreateWindowAndContext(width, height, title, error) || !Renderer::Init(error)) {
    Close();
    return false;
  }
  // Needs the live context, and must come before SetQualityLevel, which takes this flag into
  // account.
  h.software = IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  ParticleSystem::SetActive(true);  // effects show only in a window
  SetQualityLevel(h.quality);
  // Gamepads are optional: connected ones arrive as device-added events.
  h.padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!h.padsStarted) Log::Warning(std::string("DesktopHost: no gamepad support: ") + SDL_GetError());
  // Switched before the screen size is read, so that Screen starts with the final size.
  if (IsFullscreen()) SDL_SetWindowFullscreen(h.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateScreenSize();
  InitImGui();
  h.minimized = h.paused = h.frameDrawn = false;
  // The token lets Close take the callback off again before the context goes.
  h.drawToken = Engine::onDraw.Add([] { DesktopHost::Render(); });
  Log::Info(std::string("DesktopHost: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + std::to_string(Screen::width()) + "x" +
            std::to_string(Screen::height()));
  return true;
}

bool DesktopHost::PushKey(KeyCode key, bool down) {
  if (!H().window) return false;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    // The lowest matching scancode wins: for KeyCode::Return that is the main Return key, not the
    // keypad's Enter.
    if (ToKeyCode(static_cast<SDL_Scancode>(sc)) != key) continue;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(sc);
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
    e.key.windowID = SDL_GetWindowID(H().window);
    // The key goes through SDL's queue, so PumpEvents hands it to ImGui and Input like a real one.
    // The zeroed event has no repeat mark, which HandleEvent would drop.
    return SDL_PushEvent(&e) == 1;
  }
  return false;
}

bool DesktopHost::PushPadButton(int button, bool down) {
  if (!H().window) return false;
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  // No pad needs to be connected: HandleEvent looks only at the button number and the direction.
  return SDL_PushEvent(&e) == 1;
}

bool DesktopHost::PushMouseButton(glm::vec2 screen, bool down) {
  if (!H().window) return false;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(H().window, &ww, &wh);
  // The reverse of ToScreen: over a 2560x1440 screen in a 1280x720 window both factors are 0.5,
  // and (200, 1340) becomes the window point (100, 50).
  float sx = static_cast<float>(ww) / static_cast<float>(std::max(Screen::width(), 1));
  float sy = static_cast<float>(wh) / static_cast<float>(std::max(Screen::height(), 1));
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(H().window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(screen.x * sx);
  e.button.y = static_cast<int>((static_cast<float>(Screen::height()) - screen.y) * sy);
  return SDL_PushEvent(&e) == 1;
}

bool DesktopHost::PumpEvents() {
  auto& h = H();
  if (!h.window) return false;
  // Opens the new input frame before the events below are injected into it.
  Input::BeginFrame();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // ImGui sees each event first but does not hold it back; the game's own handling follows
    // either way.
    if (h.imgui) ImGui_ImplSDL2_ProcessEvent(&e);
    // The queue is still drained after a request to close, so the events behind it are handled in
    // the same call.
    if (!HandleEvent(e)) open = false;
  }
  // Called after the queue is empty, so the hook sees the frame's input complete.
  if (onUiInput) onUiInput();
  return open;
}

void DesktopHost::Render() {
  auto& h = H();
  if (!h.window) return;
  if (h.minimized) {
    SDL_Delay(16);  // nothing to show; do not spin the loop while iconified
    return;
  }
  std::string error;
  // Effects advance here, so they stand still while the window is minimized.
  ParticleSystem::Update(Time::deltaTime());
  int w = Screen::width(), ht = Screen::height();
  unsigned target = 0;  // the window
  if (h.keepFrames) {
    if (!h.frame.EnsureSize(w, ht, 1, error)) {
      Log::Error("DesktopHost: " + error);
      return;
    }
    target = h.frame.framebuffer();
  }
  if (!DrawSceneInto(target, w, ht, error)) {
    Log::Error("DesktopHost: " + error);
    return;
  }
  // Goes into the same target as the scene, which is why a kept frame, and so a screenshot, shows
  // the interface too.
  if (h.imgui) DrawInterface();
  {
    PassTiming::Scope timing(RenderPass::Present);
    if (h.keepFrames) {
      int drawableW = 0, drawableH = 0;
      // Asked for anew, since Screen changes only on size events and the copy has to fill the
      // window as it is now.
      SDL_GL_GetDrawableSize(h.window, &drawableW, &drawableH);
      h.frame.BlitToScreen(drawableW, drawableH);
    }
    // With vsync the swap may wait for the display, and that wait is counted under Present.
    SDL_GL_SwapWindow(h.window);
  }
  PassTiming::EndFrame();
  // Reached only by a complete frame; the early returns above leave the flag as it was.
  h.frameDrawn = true;
}

void DesktopHost::SetKeepFrames(bool keep) {
  auto& h = H();
  h.keepFrames = keep;
  // Deleting GL objects needs a context, so without one the target is left alone.
  if (!keep && h.context) h.frame.Destroy();
  // After any change SaveScreenshot refuses until Render has drawn another frame, so it cannot
  // read an old or empty target.
  h.frameDrawn = false;
}

bool DesktopHost::HasVsync() { return H().vsync; }
bool DesktopHost::SoftwareGpu() { return H().software; }

void DesktopHost::SetQualityLevel(QualityLevel level) {
  auto& h = H();
  h.quality = level;
  // The same level can mean other settings on a software renderer. Open applies the stored level
  // again once it knows which kind it has.
  GraphicsQuality q = GraphicsQuality::For(level, h.software);
  Renderer::SetQuality(q);
  ParticleSystem::SetBudget(q.effectBudget);
}

QualityLevel DesktopHost::qualityLevel() { return H().quality; }

void DesktopHost::SetFullscreen(bool on) {
  // Stored even without a window, as Open reads the setting when it makes one.
  SettingsStore::SetInt(kFullscreenKey, on ? 1 : 0);
  auto& h = H();
  if (!h.window) return;
  // The desktop variant keeps the display's resolution and only stretches the window over it. A
  // failed switch is logged, and the stored choice remains.
  if (SDL_SetWindowFullscreen(h.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("DesktopHost: cannot switch full screen: ") + SDL_GetError());
  UpdateScreenSize();
}

bool DesktopHost::IsFullscreen() { return SettingsStore::GetInt(kFullscreenKey, 0) == 1; }

bool DesktopHost::SaveScreenshot(const std::string& pngPath, std::string& error) {
  auto& h = H();
  if (!h.window) {
    error = "no display";
    return false;
  }
  if (!h.keepFrames) {
    error = "frames are not kept";
    return false;
  }
  if (!h.frameDrawn || !h.frame.valid()) {
    error = "no frame drawn yet";
    return false;
  }
  std::vector<unsigned char> rgba;
  h.frame.ReadPixels(rgba);
  // Takes the size from the target, not from Screen, which may have changed since the frame was
  // drawn.
  return ImageConversion::WritePNG(pngPath, rgba, h.frame.width(), h.frame.height(), error);
}

bool DesktopHost::CaptureCamera(Camera* camera, int width, int height, std::vector<unsigned char>& rgba,
                                std::string& error) {
  if (!H().window) {
    error = "no display";
    return false;
  }
  if (!camera) {
    error = "no camera";
    return false;
  }
  RenderTarget target;
  constexpr int kCaptureSamples = 4;  // captures are rare: always smooth
  if (!target.Create(width, height, kCaptureSamples, error)) return false;
  target.BindForDrawing();
  // BeginCapture and EndCapture must stay paired around the draw; no return may come between them.
  Camera::BeginCapture(camera, width, height);
  Renderer::DrawScene(camera, width, height);
  Camera::EndCapture();
  // Multisampled pixels cannot be read back directly, so they are resolved first.
  target.Resolve();
  target.ReadPixels(rgba);
  return true;
}

void DesktopHost::Close() {
  auto& h = H();
  KeepWindowSize();  // the size the window ends with opens the next start
  // Taken off first, so that no draw call reaches a half-closed host; 0 means that Open never got
  // as far as adding it.
  if (h.drawToken) Engine::onDraw.Remove(h.drawToken);
  h.drawToken = 0;
  if (h.context) {
    // What follows frees GL objects, which works only with their context current and before it is
    // deleted.
    SDL_GL_MakeCurrent(h.window, h.context);
    ShutdownImGui();
    h.frame.Destroy();
    h.scene.Destroy();
    Renderer::Shutdown();
    ParticleSystem::SetActive(false);
    SDL_GL_DeleteContext(h.context);
    h.context = nullptr;
  }
  // The pads are closed while their subsystem still runs.
  for (auto& [id, pad] : h.controllers) SDL_GameControllerClose(pad);
  h.controllers.clear();
  if (h.window) SDL_DestroyWindow(h.window);
  h.window = nullptr;
  h.frameDrawn = h.minimized = h.vsync = false;
  // Audio may still use SDL: only the parts opened here are shut down.
  if (h.padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (h.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // With the flags and handles cleared, a second Close finds nothing to undo and Open can start
  // afresh.
  h.padsStarted = h.videoStarted = false;
}

bool DesktopHost::IsOpen() { return H().window != nullptr; }
bool DesktopHost::IsMinimized() { return H().minimized; }
