/*
 * Drives the camera rig and the named animation states behind it. Landings and hard hits become
 * shake on the chase camera that follows the same car, and small wrappers pass follow targets,
 * field of view and blends to cameras found on demand. In the garage, ChangeState() plays a state
 * on the animator, whose event then switches the state-driven camera; Start and ChangeState() keep
 * that subscription on the current animator.
 */
#include "gameplay/vehicles/CameraControllers.h"

#include <algorithm>

#include "platform/camera/CarChaseCamera.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"

// ---- the feel of speed ----------------------------------------------------------------------

float CarCameraFeel::LandingShake(float fallSpeed) const {
  // With the defaults a landing at 8 m/s gives (8 - 3) * 0.02 + 0.03 = 0.13; exactly 3 m/s already
  // gives the base 0.03.
  return fallSpeed < minFallSpeed ? 0.0f : (fallSpeed - minFallSpeed) * shakePerFallSpeed + 0.03f;
}

CarChaseCamera* CarCameraFeel::ChaseCameraOf(CarController* car) {
  if (!car) return nullptr;
  for (VirtualCamera* cam : VirtualCamera::all())
    if (auto* chase = dynamic_cast<CarChaseCamera*>(cam); chase && chase->car() == car) return chase;
  return nullptr;
}

void CarCameraFeel::Start() {
  car_ = GetComponent<CarController>();
  // The chase camera is looked up at each hit, not kept, so a camera that appears or changes car
  // later is still found. The token lets OnDestroy() remove the listener, which captures this.
  if (CarController* c = car_.get()) impactToken_ = c->onImpact.Add([this](float speed) {
    if (CarChaseCamera* cam = ChaseCameraOf(car_.get())) cam->shake.Kick(speed * shakePerImpact);
  });
}

void CarCameraFeel::OnDestroy() {
  if (CarController* c = car_.get(); c && impactToken_) c->onImpact.Remove(impactToken_);
  impactToken_ = 0;
}

void CarCameraFeel::LateUpdate() {
  CarController* car = car_.get();
  if (!car) return;
  Rigidbody* rb = car->rigidbody();
  float fall = landing_.Step(car->isGrounded(), rb ? rb->velocity().y : 0.0f);
  float shake = LandingShake(fall);
  if (shake <= 0) return;
  if (CarChaseCamera* cam = ChaseCameraOf(car)) cam->shake.Kick(shake);
}

// ---- virtual camera and brain ---------------------------------------------------------------

VirtualCamera* VirtualCameraController::Camera() {
  if (!virtualCamera) virtualCamera = GetComponent<VirtualCamera>();
  return virtualCamera.get();
}

void VirtualCameraController::SetFollow(Transform* target) {
  if (VirtualCamera* cam = Camera()) {
    cam->SetFollow(target);
    cam->Snap();
  }
}

void VirtualCameraController::SetPOV(float fieldOfView) {
  if (VirtualCamera* cam = Camera()) cam->SetPOV(fieldOfView);
}

void CameraBrainController::SetBlendModeCM(int style, float blendTime) {
  // Numbers outside 0 to 6 are pulled to the nearest end before the cast, so -1 becomes 0 and 9
  // becomes 6.
  SetBlendModeCM(static_cast<CameraBlendStyle>(std::clamp(style, 0, 6)), blendTime);
}

void CameraBrainController::SetBlendModeCM(CameraBlendStyle style, float blendTime) {
  if (!brain) brain = GetComponent<CameraBrain>();
  if (CameraBrain* b = brain.get()) b->SetDefaultBlend(style, blendTime);
}

// ---- animation ------------------------------------------------------------------------------

bool AnimationController::PlayAnim(const std::string& animName) {
  // An unknown state changes nothing and raises no event.
  if (std::find(states.begin(), states.end(), animName) == states.end()) {
    Log::Error("Can't not find " + animName + " animation");
    return false;
  }
  current_ = animName;
  onStateChanged(animName);
  return true;
}

bool AnimationController::PlayAnim(const std::string& animName, bool /*isLoop*/) { return PlayAnim(animName); }

bool AnimationController::ChangeSkin(const std::string& skinName) {
  Log::Error("Can't not find " + skinName + " skin");
  return false;
}

bool StateAnimationController::PlayAnim(const std::string& animName) {
  AnimationController* a = animator.get();
  // Without a chosen animator, or with itself as one, the base class plays from its own states;
  // delegating to itself would recurse without end.
  if (!a || a == this) return AnimationController::PlayAnim(animName);
  if (!a->PlayAnim(animName)) return false;
  current_ = animName;
  // Raised on this controller too, so its listeners stay attached when ChangeSkin() swaps the
  // animator underneath.
  onStateChanged(animName);
  return true;
}

bool StateAnimationController::ChangeSkin(const std::string& skinName) {
  for (auto& a : animators) {
    // Choosing a skin plays no state by itself; the new animator is used from the next PlayAnim().
    if (a && a->gameObject()->name() == skinName) {
      animator = a;
      return true;
    }
  }
  Log::Error("Can't not find " + skinName + " skin");
  return false;
}

// ---- garage camera ----------------------------------------------------------------------------

void StateDrivenCameraController::Hook() {
  AnimationController* a = _animatorCM.get();
  // Returning on an unchanged animator avoids a second subscription, which would switch the camera
  // twice per state.
  if (a == hooked_.get()) return;
  if (AnimationController* old = hooked_.get()) old->onStateChanged.Remove(token_);
  hooked_ = a;
  token_ = 0;
  if (!a) return;
  token_ = a->onStateChanged.Add([this](const std::string& state) {
    if (StateDrivenCamera* cam = stateDrivenCamera.get()) cam->SetState(state);
  });
}

void StateDrivenCameraController::Start() { Hook(); }

void StateDrivenCameraController::OnDestroy() {
  if (AnimationController* old = hooked_.get()) old->onStateChanged.Remove(token_);
}

void StateDrivenCameraController::ChangeState(const std::string& stateName) {
  // Picks up an animator assigned after Start, so the event below reaches the camera.
  Hook();
  // Without an animator the camera is switched directly. If the animator rejects the state, the
  // placement below still runs for its two names.
  if (StateAnimationController* a = _animatorCM.get()) a->PlayAnim(stateName);
  else if (StateDrivenCamera* cam = stateDrivenCamera.get()) cam->SetState(stateName);
  auto freeLook = [this](const char* name) -> FreeLookCamera* {
    GameObject* root = garageCameraRoot.get();
    if (!root) return nullptr;
    for (FreeLookCamera* cam : root->GetComponentsInChildren<FreeLookCamera>(true))
      if (cam->gameObject()->name() == name) return cam;
    return nullptr;
  };
  if (stateName == "Car") {
    if (FreeLookCamera* cam = freeLook("Car")) cam->ForceCameraPosition(kCarView, glm::quat(1, 0, 0, 0));
  } else if (stateName == "FreeLockPaint") {
    if (FreeLookCamera* cam = freeLook("FreeLockPaint"))
      cam->ForceCameraPosition(kPaintView, glm::angleAxis(glm::radians(kPaintYaw), glm::vec3(0, 1, 0)));
  }
}
