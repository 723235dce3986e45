#pragma once
// The root of an interface: it scales a reference resolution to the screen (matching width or
// height by `matchWidthOrHeight`, 0 = width, 1 = height) and orders canvases by `sortingOrder`.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // The canvas in its own units (the screen divided by the scale factor).
  glm::vec2 CanvasSize() const;
  static glm::vec2 DefaultCanvasSize();
};

// Opacity and interactivity for an element and everything under it.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
