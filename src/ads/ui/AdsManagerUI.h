#pragma once
// One control of the ads debug panel: a toggle or a button that flips the ad front's debug
// switch named by `eventName` (AdsManager::TriggerEvent). A toggle shows the switch's current
// value whenever it is enabled.
#include <string>

#include "platform/core/Component.h"

class Button;
class Toggle;

class AdsManagerUI : public Component {
 public:
  Toggle* toggle = nullptr;
  Button* button = nullptr;
  std::string eventName;

  // The current value of a switch; false for a name that is not a switch.
  static bool SwitchValue(const std::string& eventName);

  void Awake() override;
  void OnEnable() override;
  std::string_view TypeName() const override { return "AdsManagerUI"; }
};
