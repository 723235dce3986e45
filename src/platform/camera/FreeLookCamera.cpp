/*
 * Keeps the view as yaw, pitch and radius around a pivot above the follow target. Update changes
 * the angles from mouse drags and, after an idle delay, from the target's heading; Desired turns
 * them into a pose, shortened where a ray meets an obstacle. ForceCameraPosition goes the other
 * way, from a position to angles.
 */
#include "platform/camera/FreeLookCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraMath.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace {
// Result lies in [-180, 180); fmod keeps the sign of its input, hence the correction for
// negatives.
float Wrap180(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}
}  // namespace

void FreeLookCamera::ForceCameraPosition(const glm::vec3& position, const glm::quat& rotation) {
  Transform* target = follow();
  if (!target) {
    transform().SetPositionAndRotation(position, rotation);
    Snap();
    return;
  }
  glm::vec3 pivot = target->position() + glm::vec3(0, pivotHeight, 0);
  glm::vec3 d = position - pivot;
  // The minimum keeps the division below valid when the position is on the pivot.
  radius = std::max(glm::length(d), 0.1f);
  pitch = glm::degrees(std::asin(std::clamp(d.y / radius, -1.0f, 1.0f)));
  // The camera sits behind the pivot: its yaw looks from the camera towards the pivot.
  yaw = glm::degrees(std::atan2(-d.x, -d.z));
  idle_ = 0;
  Snap();
}

void FreeLookCamera::Update() {
  float dt = Time::deltaTime();
  glm::vec2 mouse = Input::mousePosition();
  if (Input::GetMouseButton(dragButton)) {
    // The first frame of a press only records the mouse, so the view does not jump by the distance
    // moved since the last drag.
    if (dragging_) {
      glm::vec2 delta = mouse - lastMouse_;
      yaw += delta.x * degreesPerPixel;
      pitch -= delta.y * degreesPerPixel;
      if (glm::length(delta) > 0) idle_ = 0;
    }
    dragging_ = true;
  } else {
    dragging_ = false;
  }
  lastMouse_ = mouse;
  pitch = std::clamp(pitch, minPitch, maxPitch);
  idle_ += dt;

  Transform* target = follow();
  if (recenter && target && idle_ > recenterDelay) {
    glm::vec3 f = target->forward();
    if (f.x * f.x + f.z * f.z > 1e-4f) {
      float heading = glm::degrees(std::atan2(f.x, f.z));
      // Takes the short way round: heading 170 and yaw -170 differ by 340, which wraps to -20.
      float diff = Wrap180(heading - yaw);
      float stepMax = recenterSpeed * dt;
      yaw += std::clamp(diff, -stepMax, stepMax);
    }
  }
  yaw = Wrap180(yaw);
}

CameraState FreeLookCamera::Desired() {
  Transform* target = follow();
  if (!target) return VirtualCamera::Desired();
  glm::vec3 pivot = target->position() + glm::vec3(0, pivotHeight, 0);
  glm::quat orbit = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
  // Positive pitch raises this direction, so the camera sits above the pivot and looks down.
  glm::vec3 back = orbit * glm::vec3(0, 0, -1);
  float distance = radius;
  if (avoidObstacles) {
    for (const RaycastHit& hit : Physics::RaycastAll(pivot, back, radius, Physics::kDefaultRaycastLayers,
                                                     QueryTriggerInteraction::Ignore)) {
      // The target's own colliders surround the pivot's ray and must not pull the camera in.
      if (hit.collider->transform().IsChildOf(target->root())) continue;
      // Stops 0.2 short of the surface but at least 0.5 from the pivot: a hit at 3 gives 2.8, one
      // at 0.6 gives 0.5.
      distance = std::max(0.5f, hit.distance - 0.2f);
      break;
    }
  }
  CameraState s;
  s.position = pivot + back * distance;
  s.rotation = LookRotation(pivot - s.position);
  s.fieldOfView = fieldOfView();
  return s;
}
