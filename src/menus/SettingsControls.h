#pragma once
// The controls page: every action of the game with its keys and its pad buttons, as the game
// reads them (driving, on foot, pause, menus). Back closes it.
#include <functional>

#include "platform/core/Component.h"
#include "platform/ui/UiBuilder.h"

class Button;
class UIAnim;

class UIControlsController : public Component {
 public:
  UIAnim* anim = nullptr;
  Button* backBtn = nullptr;

  static UIControlsController* Build(UiParent parent);
  // Opens the page; `onHidden` runs once when it has closed.
  void Show(std::function<void()> onHidden = {});
  void Hide();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIControlsController"; }

 private:
  int backToken_ = 0;
};
