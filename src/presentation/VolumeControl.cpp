/*
 * Ties one slider or toggle at a time to a volume callback, keeping the token that later removes
 * it.
 */
#include "presentation/VolumeControl.h"

#include <utility>

#include "platform/ui/Widgets.h"

void VolumeControl::Bind(Slider* slider, float maxVolume, float volume, std::function<void(float)> onChanged) {
  Unbind();
  // The range is set before the value, so the volume is applied against the new maximum.
  slider->maxValue = maxVolume;
  slider->SetValueWithoutNotify(volume);
  slider_ = slider;
  sliderToken_ = slider->onValueChanged.Add(std::move(onChanged));
}

void VolumeControl::Bind(Toggle* toggle, float volume, std::function<void(bool)> onChanged) {
  Unbind();
  // Any non-zero volume shows as on: 0.3 and 1 look the same.
  toggle->SetIsOnWithoutNotify(volume != 0);
  toggle_ = toggle;
  toggleToken_ = toggle->onValueChanged.Add(std::move(onChanged));
}

void VolumeControl::Unbind() {
  if (Slider* slider = slider_.get()) slider->onValueChanged.Remove(sliderToken_);
  if (Toggle* toggle = toggle_.get()) toggle->onValueChanged.Remove(toggleToken_);
  slider_ = nullptr;
  toggle_ = nullptr;
  sliderToken_ = 0;
  toggleToken_ = 0;
}
