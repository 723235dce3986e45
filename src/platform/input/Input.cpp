/*
 * Holds keyboard, mouse, touch and gamepad state in one shared State and answers queries from it.
 * The Inject calls and axis overrides write that state, and each switch records its down and up
 * edges as it is written. BeginFrame has to run before a frame's events are fed, because it clears
 * the edges and scroll of the frame before. A named axis takes its override first and the devices
 * otherwise, while a named button is on if either says so.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "platform/core/Log.h"

namespace {

// One key or button: held now, and whether it went down or up since BeginFrame.
struct Switch {
  bool down = false;
  bool pressed = false;
  bool released = false;

  // Edges appear only when the state changes, so repeated downs add no new press. Neither edge
  // clears the other: a press and release within one frame leaves both set, with down false.
  void Set(bool now) {
    if (now && !down) pressed = true;
    if (!now && down) released = true;
    down = now;
  }
  void NewFrame() { pressed = released = false; }
};

// SDL's game controller numbering.
constexpr int kPadAxisLeftX = 0, kPadAxisLeftY = 1, kPadTriggerLeft = 4, kPadTriggerRight = 5;
constexpr int kPadA = 0, kPadB = 1, kPadX = 2, kPadY = 3, kPadStart = 6, kPadRightShoulder = 10;
constexpr int kPadAxes = 6, kPadButtons = 32, kMouseButtons = 3;
constexpr float kStickDeadZone = 0.15f;

struct State {
  std::array<Switch, static_cast<std::size_t>(KeyCode::Count)> keys{};
  std::array<Switch, kMouseButtons> mouse{};
  std::array<Switch, kPadButtons> pad{};
  std::array<float, kPadAxes> padAxes{};
  glm::vec2 mousePosition{0};
  glm::vec2 mouseAtFrameStart{0};
  float scroll = 0;
  bool touchEndPending = false;  // a tap began and ended in the previous frame
  std::map<std::string, float, std::less<>> overrides;
  std::map<std::string, Switch, std::less<>> overrideButtons;
  std::set<std::string, std::less<>> warned;
};

State& S() {
  static State state;
  return state;
}

Switch& Key(KeyCode key) { return S().keys[static_cast<std::size_t>(key)]; }

bool AnyHeld(std::initializer_list<KeyCode> keys) {
  return std::any_of(keys.begin(), keys.end(), [](KeyCode k) { return Key(k).down; });
}

// Opposite keys held together cancel to 0.
float KeyAxis(std::initializer_list<KeyCode> negative, std::initializer_list<KeyCode> positive) {
  return (AnyHeld(positive) ? 1.0f : 0.0f) - (AnyHeld(negative) ? 1.0f : 0.0f);
}

float Stick(int axis) {
  float v = S().padAxes[static_cast<std::size_t>(axis)];
  float magnitude = std::abs(v);
  if (magnitude < kStickDeadZone) return 0;
  // Rescales the range beyond the dead zone so the output grows from 0 without a jump: 0.575 gives
  // 0.425 / 0.85 = 0.5, -0.575 gives -0.5, and full tilt still gives 1.
  return std::copysign((std::min(magnitude, 1.0f) - kStickDeadZone) / (1 - kStickDeadZone), v);
}

float Trigger(int axis) { return std::clamp(S().padAxes[static_cast<std::size_t>(axis)], 0.0f, 1.0f); }

// Compares size without sign, and a tie goes to a, which is the keyboard in GetAxis: keys at -1
// beat a stick at 0.6.
float Stronger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

bool PadHeld(int button) { return S().pad[static_cast<std::size_t>(button)].down; }

void WarnUnknown(std::string_view kind, std::string_view name) {
  // Each name is logged once until Reset, whether it was asked for as an axis or a button.
  if (!S().warned.emplace(name).second) return;
  Log::Warning(std::string("Input: unknown ") + std::string(kind) + " \"" + std::string(name) + "\"");
}

// The device sides of a virtual button.
struct ButtonBinding {
  std::string_view name;
  KeyCode key;
  int mouseButton;  // -1 for none
  int padButton;
};

// Devices may be shared: Escape triggers both Cancel and Pause, and pad A both Fire1 and Submit.
constexpr std::array<ButtonBinding, 5> kButtons{{
    {"Jump", KeyCode::Space, -1, kPadY},
    {"Fire1", KeyCode::LeftControl, 0, kPadA},
    {"Submit", KeyCode::Return, -1, kPadA},
    {"Cancel", KeyCode::Escape, -1, kPadB},
    {"Pause", KeyCode::Escape, -1, kPadStart},
}};

const ButtonBinding* FindButton(std::string_view name) {
  for (const auto& b : kButtons)
    if (b.name == name) return &b;
  return nullptr;
}

// Reads one edge field (down, pressed or released) across the binding's devices.
template <typename Field>
bool ButtonState(std::string_view name, Field field) {
  auto& s = S();
  // An override can only add a press here; when its field is false the real devices are still
  // asked.
  if (auto it = s.overrideButtons.find(name); it != s.overrideButtons.end() && field(it->second)) return true;
  const ButtonBinding* b = FindButton(name);
  if (!b) {
    // A name missing from the table is accepted quietly while an override exists for it.
    if (!s.overrides.count(name)) WarnUnknown("button", name);
    return false;
  }
  if (field(Key(b->key))) return true;
  if (b->mouseButton >= 0 && field(s.mouse[static_cast<std::size_t>(b->mouseButton)])) return true;
  return field(s.pad[static_cast<std::size_t>(b->padButton)]);
}

bool ValidMouse(int button) { return button >= 0 && button < kMouseButtons; }

}  // namespace

// ---- keys and mouse ----

bool Input::GetKey(KeyCode key) { return key < KeyCode::Count && Key(key).down; }
bool Input::GetKeyDown(KeyCode key) { return key < KeyCode::Count && Key(key).pressed; }
bool Input::GetKeyUp(KeyCode key) { return key < KeyCode::Count && Key(key).released; }

bool Input::anyKeyDown() {
  auto& s = S();
  auto pressed = [](const Switch& sw) { return sw.pressed; };
  return std::any_of(s.keys.begin(), s.keys.end(), pressed) ||
         std::any_of(s.mouse.begin(), s.mouse.end(), pressed) || std::any_of(s.pad.begin(), s.pad.end(), pressed);
}

bool Input::GetMouseButton(int button) { return ValidMouse(button) && S().mouse[static_cast<std::size_t>(button)].down; }
bool Input::GetMouseButtonDown(int button) {
  return ValidMouse(button) && S().mouse[static_cast<std::size_t>(button)].pressed;
}
bool Input::GetMouseButtonUp(int button) {
  return ValidMouse(button) && S().mouse[static_cast<std::size_t>(button)].released;
}
glm::vec2 Input::mousePosition() { return S().mousePosition; }
float Input::mouseScrollDelta() { return S().scroll; }

// ---- touch ----

int Input::touchCount() {
  const Switch& left = S().mouse[0];
  // A lifted finger still counts in the frame of its release, so the Ended phase can be read.
  return left.down || left.pressed || left.released || S().touchEndPending ? 1 : 0;
}

Touch Input::GetTouch(int index) {
  auto& s = S();
  Touch t;
  // Other indexes get a default Touch whose phase reads Began, so callers need to check touchCount
  // first.
  if (index != 0 || touchCount() == 0) return t;
  const Switch& left = s.mouse[0];
  t.position = s.mousePosition;
  t.deltaPosition = s.mousePosition - s.mouseAtFrameStart;
  // Pressed is tested first, so a tap within one frame reads Began now and Ended in the next frame
  // through touchEndPending.
  if (left.pressed) {
    t.phase = TouchPhase::Began;
    // Movement before the press does not belong to the touch.
    t.deltaPosition = glm::vec2(0);
  } else if (left.released || s.touchEndPending) {
    t.phase = TouchPhase::Ended;
  } else {
    t.phase = t.deltaPosition == glm::vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
  }
  return t;
}

// ---- virtual axes and buttons ----

float Input::GetAxis(std::string_view name) {
  auto& s = S();
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
  using K = KeyCode;
  if (name == "Horizontal")
    return Stronger(KeyAxis({K::A, K::LeftArrow}, {K::D, K::RightArrow}), Stick(kPadAxisLeftX));
  // SDL's stick Y grows downwards, so it is negated to match the keys.
  if (name == "Vertical")
    return Stronger(KeyAxis({K::S, K::DownArrow}, {K::W, K::UpArrow}), -Stick(kPadAxisLeftY));
  if (name == "Throttle") return std::max(AnyHeld({K::W, K::UpArrow}) ? 1.0f : 0.0f, Trigger(kPadTriggerRight));
  if (name == "Brake") return std::max(AnyHeld({K::S, K::DownArrow}) ? 1.0f : 0.0f, Trigger(kPadTriggerLeft));
  if (name == "Nitro")
    return AnyHeld({K::LeftShift, K::RightShift, K::N}) || PadHeld(kPadX) || PadHeld(kPadRightShoulder) ? 1.0f : 0.0f;
  WarnUnknown("axis", name);
  return 0;
}

bool Input::GetButton(std::string_view name) {
  return ButtonState(name, [](const Switch& s) { return s.down; });
}
bool Input::GetButtonDown(std::string_view name) {
  return ButtonState(name, [](const Switch& s) { return s.pressed; });
}
bool Input::GetButtonUp(std::string_view name) {
  return ButtonState(name, [](const Switch& s) { return s.released; });
}

bool Input::GetGamepadButton(int button) {
  return button >= 0 && button < kPadButtons && S().pad[static_cast<std::size_t>(button)].down;
}
bool Input::GetGamepadButtonDown(int button) {
  return button >= 0 && button < kPadButtons && S().pad[static_cast<std::size_t>(button)].pressed;
}
float Input::GetGamepadAxis(int axis) {
  return axis >= 0 && axis < kPadAxes ? S().padAxes[static_cast<std::size_t>(axis)] : 0.0f;
}

// ---- feeding ----

void Input::InjectKey(KeyCode key, bool down) {
  // None is refused, so its slot stays up and GetKey(None) reads false.
  if (key > KeyCode::None && key < KeyCode::Count) Key(key).Set(down);
}

void Input::InjectMouseButton(int button, bool down) {
  if (ValidMouse(button)) S().mouse[static_cast<std::size_t>(button)].Set(down);
}

void Input::InjectMousePosition(glm::vec2 position) { S().mousePosition = position; }
// Adds up, because several scroll events may arrive in one frame.
void Input::InjectScroll(float delta) { S().scroll += delta; }

void Input::SetAxisOverride(std::string_view name, float value) {
  auto& s = S();
  value = std::clamp(value, -1.0f, 1.0f);
  s.overrides.insert_or_assign(std::string(name), value);
  // Keeps an existing switch, so repeating a held override makes no second press.
  auto it = s.overrideButtons.try_emplace(std::string(name)).first;
  it->second.Set(value > 0.5f);
}

void Input::ClearAxisOverride(std::string_view name) {
  auto& s = S();
  if (auto it = s.overrides.find(name); it != s.overrides.end()) s.overrides.erase(it);
  // Released but not erased, so GetButtonUp can see the edge until BeginFrame removes the entry.
  if (auto it = s.overrideButtons.find(name); it != s.overrideButtons.end()) it->second.Set(false);
}

void Input::ClearAxisOverrides() {
  auto& s = S();
  s.overrides.clear();
  for (auto& [name, button] : s.overrideButtons) button.Set(false);
}

void Input::InjectGamepadAxis(int axis, float value) {
  if (axis >= 0 && axis < kPadAxes) S().padAxes[static_cast<std::size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::InjectGamepadButton(int button, bool down) {
  if (button >= 0 && button < kPadButtons) S().pad[static_cast<std::size_t>(button)].Set(down);
}

// ---- frame ----

void Input::BeginFrame() {
  auto& s = S();
  // A tap that began and ended within the last frame still owes its Ended phase.
  s.touchEndPending = s.mouse[0].pressed && !s.mouse[0].down;
  // Has to follow the tap test above, which reads pressed from the last frame. Held states stay.
  for (auto& k : s.keys) k.NewFrame();
  for (auto& m : s.mouse) m.NewFrame();
  for (auto& p : s.pad) p.NewFrame();
  // erase returns the next iterator, so the loop advances on either branch. An entry whose
  // override still exists is kept even while its button is up.
  for (auto it = s.overrideButtons.begin(); it != s.overrideButtons.end();) {
    it->second.NewFrame();
    // Released override buttons have no state left to keep.
    it = !it->second.down && !s.overrides.count(it->first) ? s.overrideButtons.erase(it) : std::next(it);
  }
  // GetTouch measures movement from here, so its delta covers the positions fed during this frame.
  s.mouseAtFrameStart = s.mousePosition;
  s.scroll = 0;
}

void Input::Reset() {
  auto& s = S();
  // Held switches vanish without a released edge, and names already warned about can be logged
  // again.
  s = State{};
}
