// Kept apart from the rest of the UI system so that only programs that read devices need Input.
#include <imgui.h>

#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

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
}
