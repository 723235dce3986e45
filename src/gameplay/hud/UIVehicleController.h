#pragma once
// The respawns left, on the HUD: "×5" beside the respawn icon. It reads the budget when it first
// updates and again after every respawn (GameManager::OnRespawn); the icon shows only while
// respawns are left.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class GameManager;
class Image;
class Text;

class UIVehicleController : public Component {
 public:
  Ref<Image> respawnIcon;
  Ref<Text> amountRespawnTxt;

  void Start() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIVehicleController"; }

 private:
  void Refresh();
  int respawnToken_ = 0;
  Ref<GameManager> subscribedTo_;  // the mode manager whose respawns are followed
};
