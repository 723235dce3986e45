#pragma once
// The car-jump mode's pause panel: the common buttons; Restart reloads "JumpGamePlay" and the
// current jump level's scene behind the loading screen.
#include "menus/UIPauseBase.h"

class UIPauseJumpController : public UIPauseBase {
 public:
  std::string_view TypeName() const override { return "UIPauseJumpController"; }

 protected:
  void RestartLevel() override;
};
