#pragma once
// Where a car or a driver stood when the level put it out. A fall before the first save point
// puts the player back here, on the start pad.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class StartPose : public Component {
 public:
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};

  // Records `go`'s current pose on it (replacing an earlier one).
  static void Record(GameObject* go) {
    if (!go) return;
    auto* pose = go->GetOrAddComponent<StartPose>();
    pose->position = go->transform().position();
    pose->rotation = go->transform().rotation();
  }
  std::string_view TypeName() const override { return "StartPose"; }
};
