#pragma once
// Any other screen-space canvas of a gameplay scene (a level's own overlay): on its first update
// it takes the HUD's scaling (reference resolution and width-or-height match), so it lays out in
// the same units as the HUD, and stays out of keyboard and pad focus like the HUD.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Canvas;

class UIGamePlayController : public Component {
 public:
  Ref<Canvas> UICanvas;  // its own canvas; the one on its object when unset

  void Start() override;
  std::string_view TypeName() const override { return "UIGamePlayController"; }
};
