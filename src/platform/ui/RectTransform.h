#pragma once
// The 2D layout of an interface element, in canvas units relative to its parent's rectangle:
// anchors (0..1 of the parent), a pivot (0..1 of itself), the pivot's offset from the anchor
// point (`anchoredPosition`) and the size beyond the anchors' span (`sizeDelta`). Y points up.
//
// The anchor point is the parent-relative point between `anchorMin` and `anchorMax` picked by
// the pivot, so a stretched element with a zero `anchoredPosition` sits exactly on its anchors.
// The transform's local scale (x, y) scales the element about its pivot, and everything under
// it; its local position and rotation are not used by the interface.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The common part of two rectangles (zero-sized when they do not meet).
  UiRect Intersect(const UiRect& o) const;
};

// Where an element ends up in canvas space: its rectangle there, its own unscaled size, and the
// product of the scales of it and its parents. The UI system computes these top-down.
struct UiFrame {
  UiRect world;
  glm::vec2 size{0, 0};
  glm::vec2 scale{1, 1};
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0, 0};
  glm::vec2 sizeDelta{100, 100};

  // Fills the parent (anchors 0..1, no offsets).
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
  // Sets the size along one axis (0 = x, 1 = y) whatever the anchors span.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The parent's RectTransform, if any.
  RectTransform* parentRect() const;
  // The rectangle in the element's own space, with (0, 0) at its pivot and no scale applied.
  UiRect rect() const;
  glm::vec2 size() const;
  // The rectangle in canvas space (the root's bottom-left corner is (0, 0)), scale applied.
  UiRect WorldRect() const;
  UiFrame Frame() const;
  // This element's frame inside a parent frame; the UI system walks trees with it.
  UiFrame FrameIn(const UiFrame& parent) const;
  // The frame of a canvas root (or of the screen, for elements outside every canvas).
  static UiFrame RootFrame(glm::vec2 canvasSize);
  // The unscaled size this element has inside a parent of the given size.
  glm::vec2 SizeIn(glm::vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }
  // The frame this element is laid out in: its parent's, or the canvas's for a root element.
  UiFrame ParentFrame() const;

  // A screen point (pixels, bottom-left origin) to this element's local space (pivot origin,
  // unscaled). False when the element is scaled to nothing.
  bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
  // Whether a screen point lies on the element's rectangle.
  bool ContainsScreenPoint(glm::vec2 screen) const;
};
