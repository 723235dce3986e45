/*
 * Keeps the list of enabled cameras and computes each one's pose. UpdateState asks the virtual
 * Desired for a target pose, damps towards it from state_, and writes the result to the transform.
 * Subclasses usually need to replace only Desired.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraMath.h"

// The static list holds raw pointers, so a destroyed camera must leave it.
VirtualCamera::~VirtualCamera() { Unlist(); }

void VirtualCamera::SetPriority(int p) { priority_ = p; }
void VirtualCamera::SetFollow(Transform* target) { follow_ = target ? target->gameObject() : nullptr; }
void VirtualCamera::SetLookAt(Transform* target) { lookAt_ = target ? target->gameObject() : nullptr; }

void VirtualCamera::OnEnable() {
  // Removing first prevents a duplicate entry and moves the camera to the end.
  Unlist();
  cameras_.push_back(this);
  stamp_ = nextStamp_++;
  // state_ may be stale from before the camera was disabled, so the next update skips damping.
  snap_ = true;
}

void VirtualCamera::OnDisable() { Unlist(); }

void VirtualCamera::Unlist() { std::erase(cameras_, this); }

bool VirtualCamera::isLive() const {
  CameraBrain* brain = CameraBrain::main();
  return brain && brain->ActiveVirtualCamera() == this;
}

glm::quat VirtualCamera::Aim(const glm::vec3& position, const glm::quat& fallback) const {
  if (!lookAt_) return fallback;
  glm::vec3 target = lookAt_->transform().position() + lookAtOffset;
  glm::vec3 d = target - position;
  // Within 0.1 mm of the target there is no usable direction to look along.
  if (glm::dot(d, d) < 1e-8f) return fallback;
  return LookRotation(d);
}

CameraState VirtualCamera::Desired() {
  CameraState s;
  s.fieldOfView = fieldOfView_;
  if (follow_) {
    Transform& t = follow_->transform();
    // Yaw alone turns the offset, so a pitching or rolling target does not swing the camera.
    glm::quat heading = YawOf(t.rotation());
    s.position = t.position() + heading * followOffset;
    s.rotation = Aim(s.position, heading);
  } else {
    s.position = transform().position();
    s.rotation = Aim(s.position, transform().rotation());
  }
  return s;
}

void VirtualCamera::UpdateState(float dt) {
  CameraState want = Desired();
  if (snap_) {
    state_ = want;
    snap_ = false;
  } else {
    state_.position = glm::mix(state_.position, want.position, DampFactor(dt, positionDamping));
    state_.rotation = glm::slerp(state_.rotation, want.rotation, DampFactor(dt, rotationDamping));
    state_.fieldOfView = want.fieldOfView;
    // Re-aim after the lag so the target stays framed.
    if (lookAt_) state_.rotation = Aim(state_.position, state_.rotation);
  }
  transform().SetPositionAndRotation(state_.position, state_.rotation);
}
