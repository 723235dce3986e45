#pragma once
// The one settings control (a slider or a toggle) that drives a volume. Binding a new control
// lets go of the old one; the control shows the current volume at once without notifying.
#include <functional>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

class Slider;
class Toggle;

class VolumeControl {
 public:
  void Bind(Slider* slider, float maxVolume, float volume, std::function<void(float)> onChanged);
  void Bind(Toggle* toggle, float volume, std::function<void(bool)> onChanged);
  void Unbind();

 private:
  Ref<Slider> slider_;
  Ref<Toggle> toggle_;
  Event<float>::Token sliderToken_ = 0;
  Event<bool>::Token toggleToken_ = 0;
};
