#pragma once
// A touch control of the HUD (steer, throttle, brake, nitro, handbrake, walk, jump, run). While
// the pointer holds it down it feeds the same input the keys do: a virtual axis or button held
// at `value` ("Horizontal" -1 for steering left, "Throttle" 1, "Jump" 1), or a key held down
// (Space for the handbrake, Shift for running). Letting go gives the devices back.
//
// Controls of one axis add up (left and right held together cancel out); an axis nobody holds
// is left to the keyboard and the pad.
#include <string>

#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

class OnScreenControl : public Button {
 public:
  std::string axis;              // a virtual axis or button of Input, or empty
  float value = 1;               // what holding it feeds into `axis`
  KeyCode key = KeyCode::None;   // a key held instead, when the car reads the key itself

  // Held by the pointer right now.
  bool IsHeld() const;

  void LateUpdate() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "OnScreenControl"; }

 private:
  void Feed(bool held);
  bool feeding_ = false;
};
