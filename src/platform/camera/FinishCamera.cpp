/*
 * Circles the look-at target from the offset the camera was spawned at. The first Desired with a
 * target records that offset, and later calls turn it by a growing angle around the target's
 * current position. Without a target the camera stays at its transform.
 */
#include "platform/camera/FinishCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

FinishCamera* FinishCamera::Spawn(const glm::vec3& position, Transform* target, float fov, int priority) {
  GameObject* go = GameObject::Create("FinishCamera");
  go->transform().SetPosition(position);
  auto* cam = go->AddComponent<FinishCamera>();
  cam->SetLookAt(target);
  cam->SetFieldOfView(fov);
  cam->SetPriority(priority);
  cam->lookAtOffset = glm::vec3(0, 0.8f, 0);
  return cam;
}

CameraState FinishCamera::Desired() {
  CameraState s;
  s.fieldOfView = fieldOfView();
  glm::vec3 pos = transform().position();
  if (Transform* target = lookAt()) {
    glm::vec3 centre = target->position();
    // Recorded only once, because UpdateState writes each computed pose back to the transform read
    // here.
    if (!placed_) {
      // Where it was put, seen from the target: the orbit keeps this height and distance.
      start_ = transform().position() - centre;
      placed_ = true;
      angle_ = 0;
    }
    angle_ += orbitSpeed * Time::deltaTime();
    glm::vec2 flat(start_.x, start_.z);
    float dist = glm::length(flat);
    // Directly above or below the target there is no direction to scale, so one is chosen and the
    // division stays valid.
    if (dist < 1e-3f) flat = {0, -1}, dist = 1;
    // An offset of 3 m is pushed out to 6 with the default limits.
    flat *= std::clamp(dist, minDistance, maxDistance) / dist;
    float turn = glm::radians(angle_);
    float c = std::cos(turn), sn = std::sin(turn);
    flat = {flat.x * c - flat.y * sn, flat.x * sn + flat.y * c};
    pos = centre + glm::vec3(flat.x, std::max(start_.y, 1.5f), flat.y);
  }
  s.position = pos;
  s.rotation = Aim(pos, transform().rotation());
  return s;
}
