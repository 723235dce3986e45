#pragma once
// The 2D layout of an interface element, in canvas units relative to its parent's rectangle:
// anchors (0..1 of the parent), a pivot (0..1 of itself), the pivot's offset from the anchor
// point (`anchoredPosition`) and the size beyond the anchors' span (`sizeDelta`). Y points up.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
  glm::vec2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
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

  // The parent's RectTransform, if any.
  RectTransform* parentRect() const;
  // The rectangle in the parent's space, with (0, 0) at the parent's pivot, as `rect` reads it.
  UiRect rect() const;
  glm::vec2 size() const { return {rect().width, rect().height}; }
  // The rectangle in canvas space (the root's bottom-left corner is (0, 0)).
  UiRect WorldRect() const;
  // A screen point (pixels, bottom-left origin) to this element's local space (pivot origin).
  bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
};
