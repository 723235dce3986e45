#pragma once
// Keyboard, mouse, touch and gamepad, read once per frame. The desktop runner feeds it from the
// window's events; bots and tests feed it through the Inject* calls, so game code reads the same
// calls either way. Screen positions are pixels with (0, 0) at the bottom left.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

enum class KeyCode {
  None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl,
  LeftAlt, RightAlt, UpArrow, DownArrow, LeftArrow, RightArrow, F1, F2, F3, F4, F5, F6, F7, F8,
  F9, F10, F11, F12, Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);  // pressed this frame
  static bool GetKeyUp(KeyCode key);    // released this frame
  static bool anyKeyDown();

  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec2 mousePosition();
  static float mouseScrollDelta();

  // The mouse's left button counts as one touch, as on a phone.
  static int touchCount();
  static Touch GetTouch(int index);

  // "Horizontal" and "Vertical" (arrows, WASD, left stick), "Throttle", "Brake", "Nitro" (gamepad
  // triggers and buttons, else keys), each -1..1. Keys give -1, 0 or 1 with no smoothing (the
  // car controller smooths its own inputs); a key and the stick together give the stronger.
  //   Horizontal  A D, Left Right arrows, left stick X
  //   Vertical    S W, Down Up arrows, left stick Y (up is +1)
  //   Throttle    W, Up arrow, right trigger           0..1
  //   Brake       S, Down arrow, left trigger          0..1
  //   Nitro       Left/Right Shift, N, pad X, right shoulder   0 or 1
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name) { return GetAxis(name); }
  // "Jump" (Space, pad Y), "Fire1" (Left Control, left mouse, pad A), "Submit" (Return, pad A),
  // "Cancel" (Escape, pad B), "Pause" (Escape, pad Start). An override above 0.5 holds the
  // button down.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  // The pad itself, in SDL's numbering (buttons 0 A, 1 B, 11 to 14 the D-pad up, down, left,
  // right; axes 0 and 1 the left stick, down is +1). Menus read these for focus moves.
  static bool GetGamepadButton(int button);
  static bool GetGamepadButtonDown(int button);  // pressed this frame
  static float GetGamepadAxis(int axis);         // raw -1..1, no dead zone

  // Feeding side. Key and button states set here stay until changed; an axis override wins
  // over devices until cleared.
  static void InjectKey(KeyCode key, bool down);
  static void InjectMouseButton(int button, bool down);
  static void InjectMousePosition(glm::vec2 position);
  static void InjectScroll(float delta);
  static void SetAxisOverride(std::string_view name, float value);
  static void ClearAxisOverride(std::string_view name);
  static void ClearAxisOverrides();
  static void InjectGamepadAxis(int axis, float value);   // SDL's axis numbering, -1..1
  static void InjectGamepadButton(int button, bool down); // SDL's button numbering

  // Runner side: called at the start of each frame, before new events are fed. Presses and
  // releases fed after it are this frame's Down and Up edges; a press and release within one
  // frame reads as both, and as a touch that begins this frame and ends in the next.
  static void BeginFrame();
  static void Reset();
};
