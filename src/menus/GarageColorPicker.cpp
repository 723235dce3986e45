/*
 * Converts colours between RGB and HSV and builds the paint picker on top of that. A swatch sets
 * the colour first and moves the sliders to match; a slider goes the other way and computes the
 * colour from all three values. Both paths end in `color_`, the preview and one onColorChanged.
 * Sliders are moved from code without notifying, or a swatch click would come back through
 * FromSliders and announce itself again.
 */
#include "menus/GarageColorPicker.h"

#include <algorithm>
#include <cmath>

#include "menus/MenuWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

namespace ColorMath {

// Example: (0.2, 0.4, 0.6) has hi 0.6 and d 0.4; blue is the highest, so hue = 60 * ((0.2 - 0.4) /
// 0.4 + 4) = 210, with saturation 0.67 and value 0.6.
glm::vec3 RgbToHsv(glm::vec3 c) {
  float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  float d = hi - lo;
  float h = 0;
  // Greys have no spread to divide by; they keep hue 0.
  if (d > 1e-6f) {
    if (hi == c.r) h = 60 * std::fmod((c.g - c.b) / d, 6.0f);
    else if (hi == c.g) h = 60 * ((c.b - c.r) / d + 2);
    else h = 60 * ((c.r - c.g) / d + 4);
  }
  // A red with more blue than green comes out negative: (1, 0, 0.5) gives -30, which becomes 330.
  if (h < 0) h += 360;
  return {h, hi > 1e-6f ? d / hi : 0, hi};
}

glm::vec3 HsvToRgb(glm::vec3 hsv) {
  // A hue of 360 wraps to 0 and a negative one is raised to 0, so `h` stays in [0, 6) for the
  // switch.
  float h = std::fmod(std::max(hsv.x, 0.0f), 360.0f) / 60, s = std::clamp(hsv.y, 0.0f, 1.0f), v = std::clamp(hsv.z, 0.0f, 1.0f);
  // Example: (210, 0.67, 0.6) gives h 3.5, c 0.4, x 0.2 and m 0.2; case 3 makes (0, 0.2, 0.4), and
  // adding m gives (0.2, 0.4, 0.6).
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
  glm::vec3 rgb;
  switch (static_cast<int>(h)) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
  }
  return rgb + m;
}

}  // namespace ColorMath

namespace {

// The palette, in reading order.
const std::uint32_t kPalette[] = {0xE5484DFF, 0xF5A623FF, 0xFFD23FFF, 0x2EC46DFF, 0x1BEBCEFF, 0x3A86FFFF,
                                  0x8E44C9FF, 0xFF6FB5FF, 0xFFFFFFFF, 0x9AA3B5FF, 0x3D4B6BFF, 0x15171CFF};

Slider* LabelledSlider(UiParent parent, const std::string& name, const std::string& label, float max, float y) {
  MenuWidgets::MakeText(parent, name + "Label", label, {UiAnchor::TopLeft, {20, y}, {170, 56}}, UiTheme::kSmallSize,
                        TextAnchor::MiddleLeft, UiTheme::kTextDim)
      ->shrinkToFit = true;
  return UiBuilder::MakeSlider(parent, name, 0, max, 0, {UiAnchor::TopLeft, {200, y - 4}, {290, 48}});
}

}  // namespace

GaraColorPicker* GaraColorPicker::Build(UiParent parent, UiPlace place) {
  RectTransform* root = UiBuilder::MakeRect(parent, "ColorPicker", place);
  auto* picker = root->gameObject()->AddComponent<GaraColorPicker>();
  const float cell = 96, gap = 14;
  // Four cells and three gaps take 426, so a place 540 wide leaves 57 on each side.
  const float left = (place.size.x - (4 * cell + 3 * gap)) / 2;  // the palette centred
  for (std::size_t i = 0; i < std::size(kPalette); ++i) {
    float x = left + static_cast<float>(i % 4) * (cell + gap), y = -20 - static_cast<float>(i / 4) * (cell + gap);
    glm::vec4 color = UiColor(kPalette[i]);
    Button* swatch = UiBuilder::MakeButton(root, "Swatch" + std::to_string(i), "", {UiAnchor::TopLeft, {x, y}, {cell, cell}}, color);
    if (auto* image = swatch->GetComponent<Image>()) image->cornerRadius = UiTheme::kButtonRadius;
    swatch->onClick.Add([picker, color] { picker->PickColor(color); });
    picker->swatches.push_back(swatch);
  }
  // Counts on three rows of swatches, the 12 colours in fours: -20 - 330 - 10 = -360. A fourth row
  // would run into the sliders.
  float y = -20 - 3 * (cell + gap) - 10;
  // Stops at 359 because 360 is the same red as 0.
  picker->hue = LabelledSlider(root, "SliderHue", Tr("GARAGE_PAINT_HUE"), 359, y);
  picker->saturation = LabelledSlider(root, "SliderSaturation", Tr("GARAGE_PAINT_SATURATION"), 1, y - 64);
  picker->brightness = LabelledSlider(root, "SliderBrightness", Tr("GARAGE_PAINT_BRIGHTNESS"), 1, y - 128);
  for (Slider* s : {picker->hue, picker->saturation, picker->brightness})
    s->onValueChanged.Add([picker](float) { picker->FromSliders(); });
  picker->preview = UiBuilder::MakePanel(root, "Preview", {UiAnchor::TopLeft, {20, y - 196}, {500, 36}},
                                         picker->color_, UiTheme::kButtonRadius / 2);
  return picker;
}

void GaraColorPicker::SetColor(glm::vec4 color) {
  color_ = color;
  glm::vec3 hsv = ColorMath::RgbToHsv(glm::vec3(color));
  if (hue) hue->SetValueWithoutNotify(hsv.x);
  if (saturation) saturation->SetValueWithoutNotify(hsv.y);
  if (brightness) brightness->SetValueWithoutNotify(hsv.z);
  Refresh();
}

void GaraColorPicker::PickColor(glm::vec4 color) {
  SetColor(color);
  onColorChanged(color_);
}

// The result is opaque whatever alpha SetColor was given before.
void GaraColorPicker::FromSliders() {
  glm::vec3 hsv{hue ? hue->value() : 0, saturation ? saturation->value() : 0, brightness ? brightness->value() : 1};
  color_ = glm::vec4(ColorMath::HsvToRgb(hsv), 1);
  Refresh();
  onColorChanged(color_);
}

void GaraColorPicker::Refresh() {
  if (preview) preview->color = color_;
}
