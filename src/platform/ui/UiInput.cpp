// Kept apart from the rest of the UI system so that only programs that read devices need Input.
#include <imgui.h>

#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace {

// SDL's game controller numbering.
constexpr int kPadA = 0, kPadB = 1, kPadUp = 11, kPadDown = 12, kPadLeft = 13, kPadRight = 14;
constexpr int kStickX = 0, kStickY = 1;
constexpr float kStickPush = 0.5f;

// The left stick moves the focus once per push past half way, like a D-pad press.
struct StickEdges {
  int lastX = 0, lastY = 0;
  void Read(NavigationSample& nav) {
    auto side = [](float v) { return v > kStickPush ? 1 : v < -kStickPush ? -1 : 0; };
    int x = side(Input::GetGamepadAxis(kStickX)), y = side(Input::GetGamepadAxis(kStickY));
    if (x != lastX && x != 0) (x > 0 ? nav.right : nav.left) = true;
    if (y != lastY && y != 0) (y > 0 ? nav.down : nav.up) = true;  // the stick's down is +1
    lastX = x;
    lastY = y;
  }
};

NavigationSample ReadNavigation() {
  static StickEdges stick;
  NavigationSample nav;
  auto key = [](KeyCode k) { return Input::GetKeyDown(k); };
  auto pad = [](int b) { return Input::GetGamepadButtonDown(b); };
  nav.up = key(KeyCode::UpArrow) || pad(kPadUp);
  nav.down = key(KeyCode::DownArrow) || pad(kPadDown);
  nav.left = key(KeyCode::LeftArrow) || pad(kPadLeft);
  nav.right = key(KeyCode::RightArrow) || pad(kPadRight);
  bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  nav.next = key(KeyCode::Tab) && !shift;
  nav.previous = key(KeyCode::Tab) && shift;
  nav.submit = key(KeyCode::Return) || key(KeyCode::Space) || pad(kPadA);
  nav.cancel = key(KeyCode::Escape) || pad(kPadB);
  stick.Read(nav);
  return nav;
}

}  // namespace

void UiSystem::ProcessNavigationInput() { ProcessNavigation(ReadNavigation()); }

void UiSystem::ProcessInput() {
  PointerSample p;
  p.position = Input::mousePosition();
  p.held = Input::GetMouseButton(0);
  p.pressed = Input::GetMouseButtonDown(0);
  p.released = Input::GetMouseButtonUp(0);
  p.scroll = Input::mouseScrollDelta();
  // A debug or overlay window of ImGui's own takes the mouse over the game's interface.
  if (ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse) {
    p.pressed = false;
    p.scroll = 0;
  }
  ProcessPointer(p);
  ProcessNavigationInput();
}
