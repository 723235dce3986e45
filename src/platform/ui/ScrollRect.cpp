/*
 * Scrolls a content rectangle behind a view by a normalized position that runs from 0 to 1 on each
 * axis. Drag and Scroll turn canvas distances into fractions of the hidden size and pass the
 * result to SetNormalizedPosition, which limits and stores it, calls UpdateContent to move the
 * content, and then fires onValueChanged.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
  // NaN has to go before the clamp, whose comparisons it would slip through; it would also never
  // equal the stored position.
  if (std::isnan(p.x)) p.x = 0;
  if (std::isnan(p.y)) p.y = 0;
  p = glm::clamp(p, glm::vec2(0), glm::vec2(1));
  // An unchanged position returns here, so pushing against an end fires no event.
  if (p == normalizedPosition) return;
  normalizedPosition = p;
  UpdateContent();
  onValueChanged(normalizedPosition);
}

glm::vec2 ScrollRect::HiddenSize() const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return {0, 0};
  UiRect cw = c->WorldRect(), vw = v->WorldRect();
  // Content smaller than the view gives 0, which Drag and Scroll test before dividing.
  return {std::max(0.0f, cw.width - vw.width), std::max(0.0f, cw.height - vw.height)};
}

void ScrollRect::Drag(glm::vec2 delta) {
  glm::vec2 hidden = HiddenSize();
  glm::vec2 p = normalizedPosition;
  // With 600 units hidden, dragging 60 to the right lowers p.x by 0.1, and the content follows the
  // pointer.
  if (horizontal && hidden.x > 0) p.x -= delta.x / hidden.x;
  if (vertical && hidden.y > 0) p.y -= delta.y / hidden.y;
  SetNormalizedPosition(p);
}

void ScrollRect::Scroll(float notches) {
  glm::vec2 hidden = HiddenSize();
  float amount = notches * scrollSensitivity;
  glm::vec2 p = normalizedPosition;
  // A rect that scrolls both ways takes the wheel vertically, even when nothing is hidden on that
  // axis.
  if (vertical) {
    if (hidden.y > 0) p.y += amount / hidden.y;
  } else if (horizontal && hidden.x > 0) {
    p.x -= amount / hidden.x;
  }
  SetNormalizedPosition(p);
}

void ScrollRect::UpdateContent() {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  // Without a viewport the view is this object's own rectangle; if that is also the content, there
  // is nothing to move it against.
  if (!c || !v || c == v) return;
  UiFrame cf = c->Frame();
  UiRect vw = v->WorldRect(), cw = cf.world;
  glm::vec2 hidden{std::max(0.0f, cw.width - vw.width), std::max(0.0f, cw.height - vw.height)};
  glm::vec2 p = glm::clamp(normalizedPosition, glm::vec2(0), glm::vec2(1));
  // Shift in canvas units that puts the content where the normalized position says.
  glm::vec2 shift{0, 0};
  if (horizontal) shift.x = (vw.x - hidden.x * p.x) - cw.x;
  // y grows upwards, so p.y = 1 lines up the top edges. With a view from 0 to 400 and content 1000
  // high, p.y = 0 puts the content's top at 400 + 600 = 1000 and its bottom at 0.
  if (vertical) shift.y = (vw.y + vw.height + hidden.y * (1 - p.y)) - (cw.y + cw.height);
  if (std::abs(shift.x) < 1e-4f && std::abs(shift.y) < 1e-4f) return;
  // anchoredPosition is in the parent's units: undo the parent's scale.
  glm::vec3 own = c->transform().localScale();
  // The frame's scale includes the content's own: 1.5 in all with 0.5 of its own means 3 for the
  // parent, so a shift of 30 becomes 10. A zero scale leaves that axis alone.
  glm::vec2 parentScale{own.x != 0 ? cf.scale.x / own.x : 0, own.y != 0 ? cf.scale.y / own.y : 0};
  if (parentScale.x != 0) c->anchoredPosition.x += shift.x / parentScale.x;
  if (parentScale.y != 0) c->anchoredPosition.y += shift.y / parentScale.y;
}
