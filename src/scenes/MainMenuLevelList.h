#pragma once
// Until the mode and level screens come, the main menu lists the ramp levels of each season as
// buttons: unlocked ones start the level, locked ones are shown greyed out.
#include "platform/core/Component.h"

class Canvas;

class MainMenuLevelList : public Component {
 public:
  Canvas* canvas = nullptr;  // where the list is built

  void Start() override;
  std::string_view TypeName() const override { return "MainMenuLevelList"; }
};
