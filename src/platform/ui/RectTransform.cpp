/*
 * Turns anchors, pivots and offsets into rectangles in canvas space, and screen points back into
 * local ones. Frame() climbs through ParentFrame() to a root and applies FrameIn() at each level
 * on the way back. Nothing is cached, so results follow the current fields, at a cost that grows
 * with depth.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

UiRect UiRect::Intersect(const UiRect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

RectTransform* RectTransform::parentRect() const {
  Transform* parent = transform().parent();
  return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// The inverse of SizeIn: for size 300 in an 800-wide parent with anchors 0..1, sizeDelta becomes
// -500. The anchored position is untouched, so the element grows about its pivot.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  glm::vec2 parent = ParentFrame().size;
  sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * parent[axis];
}

UiFrame RectTransform::RootFrame(glm::vec2 canvasSize) {
  return {{0, 0, canvasSize.x, canvasSize.y}, canvasSize, {1, 1}};
}

// A parent without a RectTransform ends the chain, and the element is laid out in the whole
// canvas.
UiFrame RectTransform::ParentFrame() const {
  if (RectTransform* p = parentRect()) return p->Frame();
  if (Canvas* c = GetComponentInParent<Canvas>()) return RootFrame(c->CanvasSize());
  return RootFrame(Canvas::DefaultCanvasSize());
}

// A canvas under another RectTransform is laid out like any other element.
UiFrame RectTransform::Frame() const {
  // The root of a canvas is the canvas itself: the whole screen.
  if (!parentRect())
    if (Canvas* c = GetComponent<Canvas>()) return RootFrame(c->CanvasSize());
  return FrameIn(ParentFrame());
}

UiFrame RectTransform::FrameIn(const UiFrame& parent) const {
  UiFrame f;
  f.size = SizeIn(parent.size);
  glm::vec3 s = transform().localScale();
  f.scale = parent.scale * glm::vec2(s.x, s.y);
  // The anchor reference point, interpolated by the pivot between the anchors.
  glm::vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  glm::vec2 ref = parent.world.min() + anchor * glm::vec2(parent.world.width, parent.world.height);
  // The offset takes the parent's scale only, as the element's own scale works about the pivot. In
  // an 800-wide unscaled parent, centre anchors and pivot, offset 100, size 200 and own scale 0.5
  // put the pivot at 500 and the rectangle at 450..550.
  glm::vec2 pivotPos = ref + anchoredPosition * parent.scale;
  glm::vec2 worldSize = f.size * f.scale;
  glm::vec2 lo = pivotPos - pivot * worldSize;
  f.world = {lo.x, lo.y, worldSize.x, worldSize.y};
  // A mirrored element still covers a proper rectangle.
  if (f.world.width < 0) f.world = {f.world.x + f.world.width, f.world.y, -f.world.width, f.world.height};
  // Only the rectangle is flipped; `scale` keeps its sign, which ScreenPointToLocalPoint needs to
  // find the pivot again.
  if (f.world.height < 0) f.world = {f.world.x, f.world.y + f.world.height, f.world.width, -f.world.height};
  return f;
}

glm::vec2 RectTransform::size() const {
  if (!parentRect())
    if (Canvas* c = GetComponent<Canvas>()) return c->CanvasSize();
  return SizeIn(ParentFrame().size);
}

UiRect RectTransform::rect() const {
  glm::vec2 s = size();
  return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
}

UiRect RectTransform::WorldRect() const { return Frame().world; }

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
  Canvas* c = GetComponentInParent<Canvas>();
  float scale = c ? c->ScaleFactor() : 1.0f;
  glm::vec2 canvasPoint = screen / (scale > 0 ? scale : 1.0f);
  UiFrame f = Frame();
  if (f.scale.x == 0 || f.scale.y == 0) return false;
  // The pivot in canvas space, from the unmirrored rectangle.
  glm::vec2 worldSize = f.size * f.scale;
  // Undoes the flip made in FrameIn: on a mirrored axis the pivot is measured from the opposite
  // edge.
  glm::vec2 lo{f.scale.x < 0 ? f.world.x + f.world.width : f.world.x,
               f.scale.y < 0 ? f.world.y + f.world.height : f.world.y};
  glm::vec2 pivotPos = lo + pivot * worldSize;
  local = (canvasPoint - pivotPos) / f.scale;
  return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
  glm::vec2 local;
  // Testing in local space lets the unscaled rect() serve scaled and mirrored elements alike.
  // `local` is set only on success, so the order of the two tests matters.
  return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}
