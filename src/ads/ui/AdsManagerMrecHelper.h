#pragma once
// Hides the rectangle ad while the panel it sits on starts to show or is shown, so that a panel
// sliding over the screen never has the rectangle on top of it.
#include "platform/core/Component.h"

class UIAnim;

class AdsManagerMrecHelper : public Component {
 public:
  UIAnim* uiAnim = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "AdsManagerMrecHelper"; }

 private:
  int token_ = 0;
};
