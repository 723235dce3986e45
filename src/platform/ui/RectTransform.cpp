#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

RectTransform* RectTransform::parentRect() const {
  Transform* parent = transform().parent();
  return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

namespace {
// The parent's size; a root's parent is the screen, in canvas units.
glm::vec2 ParentSize(const RectTransform& rt) {
  if (RectTransform* p = rt.parentRect()) return p->size();
  if (Canvas* c = rt.GetComponentInParent<Canvas>()) {
    glm::vec2 s = c->CanvasSize();
    if (c->gameObject() == rt.gameObject()) return s;
    return s;
  }
  return Canvas::DefaultCanvasSize();
}
}  // namespace

UiRect RectTransform::rect() const {
  // The root of a canvas is the canvas itself: the whole screen.
  if (!parentRect()) {
    if (Canvas* c = GetComponent<Canvas>()) {
      glm::vec2 s = c->CanvasSize();
      return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
    }
  }
  glm::vec2 parent = ParentSize(*this);
  glm::vec2 size = (anchorMax - anchorMin) * parent + sizeDelta;
  return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

UiRect RectTransform::WorldRect() const {
  UiRect local = rect();
  RectTransform* p = parentRect();
  if (!p) {
    if (GetComponent<Canvas>()) return {0, 0, local.width, local.height};
    glm::vec2 parent = ParentSize(*this);
    glm::vec2 anchor = (anchorMin + anchorMax) * 0.5f * parent;
    glm::vec2 pos = anchor + anchoredPosition;
    return {pos.x + local.x, pos.y + local.y, local.width, local.height};
  }
  UiRect pr = p->WorldRect();
  // The anchor reference point, interpolated by the pivot between the anchors.
  glm::vec2 aMin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
  glm::vec2 aMax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
  glm::vec2 ref = aMin + (aMax - aMin) * pivot;
  glm::vec2 pivotPos = ref + anchoredPosition;
  return {pivotPos.x + local.x, pivotPos.y + local.y, local.width, local.height};
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
  Canvas* c = GetComponentInParent<Canvas>();
  float scale = c ? c->ScaleFactor() : 1.0f;
  glm::vec2 canvasPoint = screen / (scale > 0 ? scale : 1.0f);
  UiRect w = WorldRect();
  glm::vec2 pivotPos{w.x + w.width * pivot.x, w.y + w.height * pivot.y};
  local = canvasPoint - pivotPos;
  return true;
}
