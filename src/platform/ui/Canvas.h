#pragma once
// The root of an interface: it scales a reference resolution to the screen (matching width or
// height by `matchWidthOrHeight`, 0 = width, 1 = height) and orders canvases by `sortingOrder`.
// Canvases cover the whole screen; a higher sorting order draws on top and is hit first, and
// among equal orders the one enabled later is on top. A canvas inside another canvas is just
// part of that canvas's tree: it takes the outer one's scale and place in the order.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;
  // Keyboard and pad focus moves among this canvas's buttons (menus, popups). Canvases over
  // play (the HUD) switch it off, so the arrows and the pad keep driving the car.
  bool navigable = true;

  ~Canvas() override;

  // Screen pixels per canvas unit (the outermost canvas decides for nested ones).
  float ScaleFactor() const;
  // The canvas in its own units (the screen divided by the scale factor).
  glm::vec2 CanvasSize() const;
  static glm::vec2 DefaultCanvasSize();

  // The outermost canvas this one belongs to (itself for a root canvas).
  Canvas* rootCanvas() const;
  bool isRootCanvas() const { return rootCanvas() == this; }

  // Enabled root canvases, bottom-most first: by sorting order, then by enable order. The
  // list is rebuilt only when canvases come, go or change order.
  static const std::vector<Canvas*>& SortedRootCanvases();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "Canvas"; }

 private:
  void Unregister();
  // sortingOrder and root-ness when the sorted list was built
  int sortedOrder_ = 0;
  bool sortedRoot_ = false;
};

// Opacity and interactivity for an element and everything under it.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Stops the walk up: groups above this one do not apply to its elements.
  bool ignoreParentGroups = false;

  // The product of this group's alpha and those above it (up to an ignoreParentGroups group).
  float EffectiveAlpha() const;
  std::string_view TypeName() const override { return "CanvasGroup"; }
};

// The combined effect of every CanvasGroup on an object and above it.
struct CanvasGroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  static CanvasGroupState Of(const GameObject& object);
};
