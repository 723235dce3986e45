#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Screen.h"

float Canvas::ScaleFactor() const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || sw <= 0 || sh <= 0) return 1;
  // Blend the width and height ratios logarithmically, so that either match keeps its side.
  float lw = std::log2(sw / referenceResolution.x), lh = std::log2(sh / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

glm::vec2 Canvas::CanvasSize() const {
  float s = ScaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

glm::vec2 Canvas::DefaultCanvasSize() {
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}
