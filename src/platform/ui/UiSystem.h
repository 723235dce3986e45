#pragma once
// The interface's runtime: lays out, draws (through Dear ImGui, on the desktop) and delivers
// pointer input to every active canvas, and answers the questions bots and tests ask.
//
// Per frame the host calls, in this order:
//   ProcessInput()  once the frame's device events are in Input (the desktop host's
//                   onUiInput hook; Engine::onInput where bots feed the mouse headless)
//   Draw()          inside an ImGui frame, after the 3D scene (the desktop host's onUiDraw)
// Both lay the canvases out first (layout groups, fitters, scroll contents).
//
// Pointer rules, as on a phone: a press goes to the top-most raycast target under the pointer
// (higher canvas sortingOrder first, then later in the hierarchy) and from there up to the first
// Selectable; the click happens on release over the same Selectable. Moving more than
// kDragThreshold pixels while pressed hands the press to the scroll view above, which then
// follows the pointer and the click is cancelled. Sliders follow the pointer from the press.
// CanvasGroup.blocksRaycasts = false lets the pointer pass through a whole subtree.
//
// Keyboard and pad focus, so that every screen works without a pointer: the focus lives on one
// visible, interactable Button, Toggle or Slider of the top-most navigable canvas that has any
// (Canvas::navigable; a canvas whose blocking picture covers the whole screen hides the ones
// below it, as it does from the pointer). It starts on the last visible `isDefault` button, else
// the first button in hierarchy order, and moves to the nearest one in the pressed direction, or
// in hierarchy order with Tab and Shift+Tab. Submit presses the focused one (a focused slider steps with the arrows along its
// axis instead); Cancel presses the last visible interactable Button with `isCancel` there. A
// pointer press moves the focus to what it pressed. A ring shows the focus.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

class Button;
class Canvas;
class GameObject;
class Selectable;
class ScrollRect;

// One frame of the pointer, in screen pixels with (0, 0) at the bottom left.
struct PointerSample {
  glm::vec2 position{0, 0};
  bool held = false;      // the button is down
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
  float scroll = 0;       // wheel notches, positive away from the user
};

// One frame of menu navigation: the edges of the keys and pad buttons that move and press.
struct NavigationSample {
  bool up = false, down = false, left = false, right = false;
  bool next = false, previous = false;  // Tab, Shift+Tab
  bool submit = false;                  // Return, Space, pad A
  bool cancel = false;                  // Escape, pad B
  bool Any() const { return up || down || left || right || next || previous || submit || cancel; }
};

struct FontOptions {
  std::vector<float> sizes{18, 28, 44, 72};  // pixel sizes in the atlas
  std::vector<float> cjkSizes{36};           // sizes that also get the Japanese glyphs
  bool bold = true;
  bool cjk = true;
  // Japanese glyphs (thousands of them, the slow and large part of the atlas) are left out
  // until text asks for one; fontsStale() then turns true until InitFonts builds them in: all
  // of them when the game is in Japanese, else only the characters asked for so far.
  bool cjkWhenNeeded = false;
  // Font files; empty ones are looked for in content/fonts, then in the system's font folders.
  std::filesystem::path regularFile, boldFile, cjkFile;
};

// A picture uploaded for drawing: the ImGui texture id and the picture's size.
struct UiTexture {
  std::uintptr_t id = 0;
  int width = 0, height = 0;
};

class UiSystem {
 public:
  static constexpr float kDragThreshold = 10;  // pixels

  // ---- Fonts ---------------------------------------------------------------------------------
  // Loads DejaVu Sans (regular and bold) at a few sizes into the current ImGui context's font
  // atlas, with Noto Sans CJK merged in for Japanese. Call after ImGui::CreateContext and before
  // the first frame. A missing font file logs a warning and falls back to ImGui's own font.
  static void InitFonts();
  static void InitFonts(const FontOptions& options);
  // Forgets the loaded fonts; call before destroying the ImGui context.
  static void ResetFonts();
  static bool fontsReady();
  // Text needed glyphs that were left out; InitFonts again (with the same options) adds them.
  static bool fontsStale();

  // ---- Input ---------------------------------------------------------------------------------
  // Reads the mouse (or first touch) from Input and delivers it.
  static void ProcessInput();
  static void ProcessPointer(const PointerSample& pointer);
  // Drops any press or drag in progress (scene changes, tests).
  static void ResetPointer();
  // Reads the arrows, Tab, Return, Space, Escape, the pad's D-pad, left stick, A and B from
  // Input (ProcessInput does it too) and moves or presses the focus.
  static void ProcessNavigationInput();
  static void ProcessNavigation(const NavigationSample& nav);
  // The focused widget, checked against the screens as they are now (it follows the rules
  // above, so it may move to a new screen's first button); null when no canvas takes focus.
  static Selectable* Focused();
  // Puts the focus on a widget (a pointer press does); it stays only while the rules allow it.
  static void SetFocus(Selectable* selectable);
  static void ResetFocus();
  // The ring's colour; the game sets its theme's focus colour.
  static inline glm::vec4 focusRingColor{1, 1, 1, 1};

  // ---- Layout and drawing --------------------------------------------------------------------
  static void UpdateLayout();
  // Draws every active canvas, bottom-most first, on ImGui's background draw list. Needs a
  // current ImGui context inside a frame; does nothing without one.
  static void Draw();
  // Pictures are decoded with stb_image and handed to the uploader; the default one makes
  // OpenGL textures (so it needs a current GL context). Tests install their own; empty
  // functions bring the OpenGL ones back. Changing the backend forgets every picture.
  using TextureUploader = std::function<UiTexture(const unsigned char* rgba, int width, int height)>;
  using TextureReleaser = std::function<void(const UiTexture&)>;
  static void SetTextureBackend(TextureUploader upload, TextureReleaser release);
  static void ReleaseTextures();

  // ---- Queries -------------------------------------------------------------------------------
  // The object of the top-most raycast target under a screen point, or null.
  static GameObject* RaycastTopmost(glm::vec2 screen);
  // The Selectable a press at that point would go to, or null.
  static Selectable* SelectableAt(glm::vec2 screen);
  // The first active, interactable button whose object has that name, top-most canvas first
  // and, within a canvas, the one drawn last (on top) first. Only buttons on active canvases.
  static Button* FindButton(std::string_view objectName);
  static bool ClickButton(std::string_view objectName);
  // The shown text (tags removed) of every active, non-empty Text on an active canvas with an
  // effective alpha above 0, in drawing order.
  static std::vector<std::string> VisibleTexts();
};
