/*
 * Switches between cameras on direct children by enabling those whose object name equals the state
 * and disabling the rest.
 */
#include "platform/camera/StateDrivenCamera.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"

VirtualCamera* StateDrivenCamera::CameraFor(const std::string& state) const {
  for (Transform* child : transform().children())
    if (child->gameObject()->name() == state)
      if (auto* cam = child->gameObject()->GetComponent<VirtualCamera>()) return cam;
  return nullptr;
}

bool StateDrivenCamera::SetState(const std::string& state) {
  // Checked before anything is touched, so an unknown name leaves the current camera enabled.
  if (!CameraFor(state)) return false;
  state_ = state;
  for (Transform* child : transform().children())
    if (auto* cam = child->gameObject()->GetComponent<VirtualCamera>())
      cam->SetEnabled(child->gameObject()->name() == state);
  return true;
}
