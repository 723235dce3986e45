#pragma once
// A prop that puts itself back together: at creation it records the world pose of itself and of
// every object below it (inactive ones too, hierarchy order). A contact with the player's car
// (or OnActivatedEvent) starts a 15 s wait, restarted by every new contact; when it runs out
// every object goes back to its recorded pose (matched by hierarchy order), the `viewObjects`
// show again and `OnRespawn` runs.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Base/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class RespawnableItemController : public Component {
 public:
  static constexpr float kRespawnSeconds = 15;

  std::vector<Ref<GameObject>> viewObjects;
  float timeRespawn = kRespawnSeconds;
  bool isActivated = false;
  std::vector<glm::vec3> itemsOriginalPosition;
  std::vector<glm::quat> itemsOriginalRotation;
  ActionList OnRespawn;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnActivatedEvent();

 private:
  // This object and everything below it, depth first, inactive ones included.
  std::vector<GameObject*> Items() const;
  void Restore();
};
