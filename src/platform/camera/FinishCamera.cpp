#include "platform/camera/FinishCamera.h"

#include <algorithm>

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
    glm::vec3 offset = pos - centre;
    float height = offset.y;
    glm::vec2 flat(offset.x, offset.z);
    float dist = glm::length(flat);
    if (dist < 1e-3f) flat = {0, -1}, dist = 1;
    float clamped = std::clamp(dist, minDistance, maxDistance);
    flat *= clamped / dist;
    float turn = glm::radians(orbitSpeed * Time::deltaTime());
    float c = std::cos(turn), sn = std::sin(turn);
    flat = {flat.x * c - flat.y * sn, flat.x * sn + flat.y * c};
    pos = centre + glm::vec3(flat.x, std::max(height, 1.5f), flat.y);
  }
  s.position = pos;
  s.rotation = Aim(pos, transform().rotation());
  return s;
}
