/*
 * Places a virtual camera behind a car, following a smoothed ground heading. UpdateState takes off
 * the previous shake, lets the base class update, for which Desired supplies the target view, and
 * then adds the new shake. SetCar ties the camera to a car and listens for its transport, which,
 * like disabling, discards the stored heading so that the next view starts afresh.
 */
#include "platform/camera/CarChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraMath.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"

CarChaseCamera::~CarChaseCamera() { Unhook(); }

void CarChaseCamera::OnDisable() {
  VirtualCamera::OnDisable();
  hasHeading_ = false;
}

void CarChaseCamera::Unhook() {
  // The callback captures this, so it must be removed before the camera dies or changes cars; a
  // zero token means none is registered.
  if (CarController* c = car_.get(); c && transportToken_) c->onTransported.Remove(transportToken_);
  transportToken_ = 0;
}

void CarChaseCamera::SetCar(CarController* car) {
  // Must run before car_ changes, because Unhook finds the old car through it.
  Unhook();
  car_ = car;
  SetFollow(car ? &car->transform() : nullptr);
  SetLookAt(nullptr);
  hasHeading_ = false;
  if (car) transportToken_ = car->onTransported.Add([this] {
    hasHeading_ = false;
    Snap();
  });
  Snap();
}

void CarChaseCamera::UpdateState(float dt) {
  // The chase follows from where it would be without the shake, which is then put on top.
  if (shakeOffset_ != glm::vec3(0)) {
    state_.position -= shakeOffset_;
    transform().SetPosition(state_.position);  // a camera placed by its transform reads it back
  }
  if (snap_) shake.Reset();
  VirtualCamera::UpdateState(dt);
  glm::vec3 local = shake.Step(dt);
  glm::quat r = state_.rotation;
  // The shake is given in the camera's own axes, so it is turned into world space before being
  // added.
  shakeOffset_ = r * glm::vec3(1, 0, 0) * local.x + r * glm::vec3(0, 1, 0) * local.y + r * glm::vec3(0, 0, 1) * local.z;
  state_.position += shakeOffset_;
  transform().SetPositionAndRotation(state_.position, state_.rotation);
}

CameraState CarChaseCamera::Desired() {
  CarController* c = car_.get();
  Transform* target = follow();
  if (!c || !target) return VirtualCamera::Desired();
  float dt = Time::deltaTime();

  // The flat direction to look along: the car's heading on the ground, blended towards where it
  // travels when it moves fast; in the air the last course holds.
  glm::vec3 f = target->forward();
  f.y = 0;
  glm::vec3 want = heading_;
  if (c->isGrounded() && glm::dot(f, f) > 1e-4f) {
    want = glm::normalize(f);
    if (Rigidbody* rb = c->rigidbody()) {
      glm::vec3 v = rb->velocity();
      v.y = 0;
      // The positive dot product leaves reversing out, so backing up quickly doesn't swing the
      // view round.
      if (glm::length(v) > 8 && glm::dot(v, want) > 0) want = glm::normalize(glm::mix(want, glm::normalize(v), 0.5f));
    }
  }
  if (!hasHeading_ || snap_) {
    // A snap takes the heading at once, without damping; with no usable direction it falls back to
    // +Z.
    heading_ = glm::dot(want, want) > 1e-4f ? glm::normalize(want) : glm::vec3(0, 0, 1);
    hasHeading_ = true;
  } else {
    glm::vec3 h = glm::mix(heading_, want, DampFactor(dt, headingDamping));
    if (glm::dot(h, h) > 1e-6f) heading_ = glm::normalize(h);
  }

  // At 60 with a maxSpeed of 50, k is 1.2: the pull-back uses all of it, while the field of view
  // stops growing at 1.
  float k = std::clamp(c->speed() / std::max(c->maxSpeed, 1.0f), 0.0f, 1.2f);
  float back = distance + speedPullBack * k;
  glm::vec3 pivot = target->position() + glm::vec3(0, 1.0f, 0);
  // The pivot is already 1 above the car, so the offset adds only the rest: a height of 3 gives 1
  // + 2.
  glm::vec3 offset = -heading_ * back + glm::vec3(0, height - 1.0f, 0);
  float reach = glm::length(offset);
  glm::vec3 dir = offset / std::max(reach, 1e-4f);
  if (avoidObstacles) {
    for (const RaycastHit& hit :
         Physics::RaycastAll(pivot, dir, reach, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
      // Hits on the car's own hierarchy are skipped, or the car would block its own camera.
      if (hit.collider->transform().IsChildOf(target->root())) continue;
      // Stops 0.3 short of the obstacle but never closer than 1 to the pivot: a hit at 4 gives
      // 3.7, one at 1.1 gives 1.
      reach = std::max(1.0f, hit.distance - 0.3f);
      break;
    }
  }
  CameraState s;
  s.position = pivot + dir * reach;
  glm::vec3 aim = target->position() + glm::vec3(0, 0.9f, 0) + heading_ * 2.0f;
  s.rotation = LookRotation(aim - s.position);
  s.fieldOfView = baseFieldOfView + speedFieldOfView * std::min(k, 1.0f) + (colorFringe_ ? fringeFieldOfView : 0.0f);
  SetFieldOfView(s.fieldOfView);
  return s;
}
