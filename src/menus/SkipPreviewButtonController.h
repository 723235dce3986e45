#pragma once
// The button that skips a level's fly-over preview: it takes the button on its own object when
// created and, on a click, asks the scene's preview controller to skip (nothing without one).
#include "platform/core/Component.h"

class Button;

class SkipPreviewButtonController : public Component {
 public:
  Button* skipbtn = nullptr;

  void SkipAction();

  void Awake() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "SkipPreviewButtonController"; }

 private:
  int clickToken_ = 0;
};
