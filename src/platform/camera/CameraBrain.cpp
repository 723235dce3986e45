/*
 * Selects one virtual camera each frame and drives the real camera from its state. ManualUpdate
 * compares Choose's result with the live camera, starts a blend or a cut on a change, updates the
 * live camera, then mixes its state into output_, which Apply writes to the transform and lens.
 * Enabled brains also register in a shared list, whose front is main().
 */
#include "platform/camera/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

const char* ToString(CameraBlendStyle style) {
  switch (style) {
    case CameraBlendStyle::Cut: return "Cut";
    case CameraBlendStyle::EaseInOut: return "EaseInOut";
    case CameraBlendStyle::EaseIn: return "EaseIn";
    case CameraBlendStyle::EaseOut: return "EaseOut";
    case CameraBlendStyle::HardIn: return "HardIn";
    case CameraBlendStyle::HardOut: return "HardOut";
    case CameraBlendStyle::Linear: return "Linear";
  }
  return "Unknown";
}

CameraBrain* CameraBrain::main() { return brains_.empty() ? nullptr : brains_.front(); }

CameraBrain::~CameraBrain() { std::erase(brains_, this); }
void CameraBrain::OnEnable() {
  // Removing first prevents a duplicate entry; a brain enabled again goes to the back of the list.
  std::erase(brains_, this);
  brains_.push_back(this);
}
void CameraBrain::OnDisable() { std::erase(brains_, this); }

void CameraBrain::SetDefaultBlend(CameraBlendStyle style, float seconds) {
  blendStyle_ = style;
  blendTime_ = std::max(seconds, 0.0f);
}

// Halfway, at t = 0.5, EaseIn gives 0.25, HardIn 0.125, EaseOut 0.75, HardOut 0.875 and EaseInOut
// 0.5.
float CameraBrain::Ease(CameraBlendStyle style, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (style) {
    case CameraBlendStyle::Cut: return 1;
    case CameraBlendStyle::Linear: return t;
    case CameraBlendStyle::EaseIn: return t * t;
    case CameraBlendStyle::EaseOut: return 1 - (1 - t) * (1 - t);
    case CameraBlendStyle::HardIn: return t * t * t;
    case CameraBlendStyle::HardOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    case CameraBlendStyle::EaseInOut: return t * t * (3 - 2 * t);
  }
  return t;
}

// The highest priority wins and a tie goes to the larger activation stamp; null when no camera is
// enabled.
VirtualCamera* CameraBrain::Choose() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : VirtualCamera::all()) {
    if (!v->isActiveAndEnabled()) continue;
    if (!best || v->priority() > best->priority() ||
        (v->priority() == best->priority() && v->activationStamp() > best->activationStamp()))
      best = v;
  }
  return best;
}

void CameraBrain::LateUpdate() { ManualUpdate(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void CameraBrain::ManualUpdate(float dt) {
  VirtualCamera* next = Choose();
  if (next != live_.get()) {
    // The first view has nothing on screen to blend from, so it cuts.
    bool cut = blendStyle_ == CameraBlendStyle::Cut || blendTime_ <= 0 || !hasOutput_ || !next;
    // Starting from the output, not the old camera's state, keeps a blend that interrupts another
    // from jumping.
    blendFrom_ = output_;
    live_ = next;
    blending_ = !cut;
    blendElapsed_ = 0;
    // Duration and style are copied, so SetDefaultBlend affects the next blend and not the running
    // one.
    blendDuration_ = blendTime_;
    activeBlendStyle_ = blendStyle_;
    if (next) next->Snap();
  }
  // With no live camera the real one stays where it was last placed.
  if (!live_) return;
  live_->UpdateState(dt);
  const CameraState& to = live_->state();
  if (blending_) {
    blendElapsed_ += dt;
    float k = Ease(activeBlendStyle_, blendDuration_ > 0 ? blendElapsed_ / blendDuration_ : 1);
    output_.position = glm::mix(blendFrom_.position, to.position, k);
    output_.rotation = glm::slerp(blendFrom_.rotation, to.rotation, k);
    output_.fieldOfView = blendFrom_.fieldOfView + (to.fieldOfView - blendFrom_.fieldOfView) * k;
    if (blendElapsed_ >= blendDuration_) blending_ = false;
  } else {
    output_ = to;
  }
  hasOutput_ = true;
  Apply();
}

void CameraBrain::Apply() {
  transform().SetPositionAndRotation(output_.position, output_.rotation);
  if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = output_.fieldOfView;
}
