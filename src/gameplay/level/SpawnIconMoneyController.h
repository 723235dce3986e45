#pragma once
// Asks the special-city HUD to fly `iconAmount` money icons from the screen origin (bindable).
#include "platform/core/Component.h"

class SpawnIconMoneyController : public Component {
 public:
  int iconAmount = 5;
  void SpawnIcon();
};
