#pragma once
// On its first update, covers the screen and adds the main menu scene.
#include "platform/core/Component.h"

class MainMenuLoader : public Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  bool asked_ = false;
};
