#pragma once
// The paint screen's colour picker: a palette of ready colours and hue, saturation and
// brightness sliders. It holds the current colour and tells listeners of every change the
// player makes; SetColor from code moves the sliders without telling anyone.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class Slider;

namespace ColorMath {
// Hue in degrees [0, 360), saturation and value in [0, 1]; alpha is kept.
glm::vec3 RgbToHsv(glm::vec3 rgb);
glm::vec3 HsvToRgb(glm::vec3 hsv);
}  // namespace ColorMath

class GaraColorPicker : public Component {
 public:
  std::vector<Button*> swatches;
  Slider* hue = nullptr;
  Slider* saturation = nullptr;
  Slider* brightness = nullptr;
  Image* preview = nullptr;
  Event<glm::vec4> onColorChanged;

  static GaraColorPicker* Build(UiParent parent, UiPlace place);

  glm::vec4 currentColor() const { return color_; }
  void SetColor(glm::vec4 color);
  // As a player's pick: sets the colour and tells the listeners.
  void PickColor(glm::vec4 color);

  std::string_view TypeName() const override { return "GaraColorPicker"; }

 private:
  void FromSliders();
  void Refresh();
  glm::vec4 color_{1, 1, 1, 1};
};
