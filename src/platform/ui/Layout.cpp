/*
 * Sizes and places interface elements by writing to their RectTransform fields. A rebuild walks a
 * subtree twice: sizes are settled from the leaves up, because a fitter measures its children, and
 * then positions from the root down, because a group needs its own final size to place what is
 * under it. Measuring and placing share the same child filter and child size, so a fitted group
 * matches the space its children take. No layout state is held between calls, so a change shows up
 * after the next rebuild.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace {

// A child that takes part in its parent's layout: active, a RectTransform, not ignored.
RectTransform* LaidOut(Transform* child) {
  GameObject* go = child->gameObject();
  if (!go->activeInHierarchy() || go->IsDestroyRequested()) return nullptr;
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return nullptr;
  if (auto* e = go->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) return nullptr;
  return rt;
}

// Each axis is overridden separately: a preferred size of 0 or more wins, and a negative one
// leaves the RectTransform's own size in force.
glm::vec2 ChildSize(const RectTransform& rt, glm::vec2 parentSize) {
  glm::vec2 s = rt.SizeIn(parentSize);
  if (auto* e = rt.GetComponent<LayoutElement>(); e && e->enabled()) {
    if (e->preferredWidth >= 0) s.x = e->preferredWidth;
    if (e->preferredHeight >= 0) s.y = e->preferredHeight;
  }
  return s;
}

int CountChildren(const Transform& t) {
  int n = 0;
  for (Transform* c : t.children())
    if (LaidOut(c)) ++n;
  return n;
}

// 0, 0.5 or 1 across (x) and down (y) for an alignment.
glm::vec2 AlignFactor(TextAnchor a) {
  // This relies on the enum running row by row, three to a row: value 5 gives {1, 0.5}, the right
  // edge at middle height.
  int i = static_cast<int>(a);
  return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

// Anchors a child to the group's top-left corner and gives it a place and size there.
void Place(RectTransform& child, float left, float top, glm::vec2 size) {
  child.anchorMin = {0, 1};
  child.anchorMax = {0, 1};
  // With both anchors on one point, sizeDelta is the whole size and no longer follows the
  // parent's.
  child.sizeDelta = size;
  // `top` counts downwards but y points up, hence the minus: top 10, height 40 and pivot.y 0.5
  // give -30.
  child.anchoredPosition = {left + child.pivot.x * size.x, -(top + (1 - child.pivot.y) * size.y)};
}

// Padding is stored as left, right, top, bottom; SetLayout starts from x and z.
float PadX(const glm::vec4& p) { return p.x + p.y; }
float PadY(const glm::vec4& p) { return p.z + p.w; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// LayoutGroup

int LayoutGroup::GridColumns(float width, int childCount) const {
  // A positive constraintCount fixes the column count, whatever the width.
  if (constraintCount > 0) return constraintCount;
  float step = cellSize.x + spacing;
  // The last column needs no gap after it, so one spacing is added before dividing: width 320,
  // cell 100 and spacing 10 give 330 / 110 = 3. The small extra keeps rounding error from losing a
  // column that fits exactly.
  int fit = step > 0 ? static_cast<int>(std::floor((width + spacing + 1e-3f) / step)) : childCount;
  // Callers divide by the result, so even a group too narrow for one cell gets a column.
  return std::max(1, fit);
}

// The result depends on the group's current size: a grid wraps at its present width, and stretched
// children are measured against it.
glm::vec2 LayoutGroup::PreferredSize() const {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return {0, 0};
  glm::vec2 own = rt->size();
  glm::vec2 pad{PadX(padding), PadY(padding)};
  const Transform& t = transform();
  int n = CountChildren(t);
  if (kind == Kind::Grid) {
    // Without this, (used - 1) * spacing would take a gap off an empty grid.
    if (n == 0) return pad;
    int cols = GridColumns(own.x - pad.x, n);
    int used = std::min(cols, n);
    // Rounds up, so 7 children in 3 columns take 3 rows.
    int rows = (n + cols - 1) / cols;
    return {pad.x + used * cellSize.x + (used - 1) * spacing, pad.y + rows * cellSize.y + (rows - 1) * spacing};
  }
  bool row = kind == Kind::Horizontal;
  float along = 0, across = 0;
  for (Transform* c : t.children()) {
    RectTransform* child = LaidOut(c);
    if (!child) continue;
    glm::vec2 s = ChildSize(*child, own);
    along += row ? s.x : s.y;
    across = std::max(across, row ? s.y : s.x);
  }
  if (n > 1) along += spacing * static_cast<float>(n - 1);
  return row ? glm::vec2{pad.x + along, pad.y + across} : glm::vec2{pad.x + across, pad.y + along};
}

// Takes over the anchors, position and size of every child that takes part; values set on them by
// hand are overwritten.
void LayoutGroup::SetLayout() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  glm::vec2 own = rt->size();
  glm::vec2 inner{own.x - PadX(padding), own.y - PadY(padding)};
  glm::vec2 align = AlignFactor(childAlignment);
  const Transform& t = transform();
  int n = CountChildren(t);
  // Also protects the division by n below.
  if (n == 0) return;

  if (kind == Kind::Grid) {
    int cols = GridColumns(inner.x, n);
    int used = std::min(cols, n);
    int rows = (n + cols - 1) / cols;
    glm::vec2 block{used * cellSize.x + (used - 1) * spacing, rows * cellSize.y + (rows - 1) * spacing};
    // Alignment hands out the free space. When the block is larger than the inner area that space
    // is negative, so a centred block sticks out equally on both sides.
    glm::vec2 start = glm::vec2(padding.x, padding.z) + (inner - block) * align;
    int i = 0;
    for (Transform* c : t.children()) {
      RectTransform* child = LaidOut(c);
      if (!child) continue;
      int r = i / cols, col = i % cols;
      // Grid children get the cell size; their own and preferred sizes play no part.
      Place(*child, start.x + col * (cellSize.x + spacing), start.y + r * (cellSize.y + spacing), cellSize);
      ++i;
    }
    return;
  }

  bool row = kind == Kind::Horizontal;
  int axis = row ? 0 : 1, cross = row ? 1 : 0;
  bool expandAlong = row ? childForceExpandWidth : childForceExpandHeight;
  bool expandAcross = row ? childForceExpandHeight : childForceExpandWidth;
  float gaps = spacing * static_cast<float>(n - 1);
  // An equal share after the gaps: 320 inner units, 3 children and spacing 10 give (320 - 20) / 3
  // = 100.
  float shared = (inner[axis] - gaps) / static_cast<float>(n);
  float total = gaps;
  for (Transform* c : t.children())
    if (RectTransform* child = LaidOut(c)) total += expandAlong ? shared : ChildSize(*child, own)[axis];
  glm::vec2 start{padding.x, padding.z};
  // When children expand along the axis, total equals the inner length, so this shift is zero and
  // alignment matters only across.
  start[axis] += (inner[axis] - total) * align[axis];
  float pos = start[axis];
  for (Transform* c : t.children()) {
    RectTransform* child = LaidOut(c);
    if (!child) continue;
    glm::vec2 s = ChildSize(*child, own);
    if (expandAlong) s[axis] = shared;
    if (expandAcross) s[cross] = inner[cross];
    glm::vec2 at;
    at[axis] = pos;
    at[cross] = start[cross] + (inner[cross] - s[cross]) * align[cross];
    Place(*child, at.x, at.y, s);
    pos += s[axis] + spacing;
  }
}

// ---------------------------------------------------------------------------------------------
// Fitters

void ContentSizeFitter::SetLayout() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt || (!horizontalFit && !verticalFit)) return;
  glm::vec2 preferred;
  // An enabled group takes precedence over a text on the same object; with neither, the size stays
  // as it is.
  if (auto* group = GetComponent<LayoutGroup>(); group && group->enabled()) {
    preferred = group->PreferredSize();
  } else if (auto* text = GetComponent<Text>(); text && text->enabled()) {
    // A wrapping text that keeps its width grows downwards.
    preferred = text->PreferredSize(!horizontalFit && text->wrap ? rt->size().x : 0);
  } else {
    return;
  }
  if (horizontalFit) rt->SetSizeWithCurrentAnchors(0, preferred.x);
  if (verticalFit) rt->SetSizeWithCurrentAnchors(1, preferred.y);
}

void AspectRatioFitter::SetLayout() {
  auto* rt = GetComponent<RectTransform>();
  // Written as a negated comparison so that a NaN ratio is turned away along with zero and
  // negative ones.
  if (!rt || aspectMode == Mode::None || !(aspectRatio > 0)) return;
  glm::vec2 size = rt->size();
  switch (aspectMode) {
    case Mode::WidthControlsHeight: rt->SetSizeWithCurrentAnchors(1, size.x / aspectRatio); return;
    case Mode::HeightControlsWidth: rt->SetSizeWithCurrentAnchors(0, size.y * aspectRatio); return;
    case Mode::FitInParent:
    case Mode::EnvelopeParent: break;
    case Mode::None: return;
  }
  glm::vec2 parent = rt->ParentFrame().size;
  if (parent.x <= 0 || parent.y <= 0) return;
  // For a 200 x 100 parent and ratio 1 the parent is wider: fitting goes by height and gives 100 x
  // 100, enveloping goes by width and gives 200 x 200.
  bool wider = parent.x / parent.y > aspectRatio;
  // Fit keeps the whole element inside the parent; envelope covers the whole parent.
  bool byHeight = aspectMode == Mode::FitInParent ? wider : !wider;
  glm::vec2 want = byHeight ? glm::vec2{parent.y * aspectRatio, parent.y} : glm::vec2{parent.x, parent.x / aspectRatio};
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->anchoredPosition = {0, 0};
  // The anchors span the parent, so sizeDelta holds just the difference. With a zero offset, the
  // pivot decides how the spare or overhanging part is split between the sides.
  rt->sizeDelta = want - parent;
}

// ---------------------------------------------------------------------------------------------
// LayoutRebuilder

namespace {

// Sizes bottom-up: children first, so a fitter sees its children's final sizes.
void SizePass(GameObject& go) {
  for (Transform* c : go.transform().children())
    if (c->gameObject()->activeInHierarchy()) SizePass(*c->gameObject());
  // Runs before the aspect fitter, which derives one side from the other and so must see the
  // fitted size.
  if (auto* f = go.GetComponent<ContentSizeFitter>(); f && f->enabled()) f->SetLayout();
  if (auto* a = go.GetComponent<AspectRatioFitter>(); a && a->enabled() &&
      (a->aspectMode == AspectRatioFitter::Mode::WidthControlsHeight ||
       a->aspectMode == AspectRatioFitter::Mode::HeightControlsWidth))
    a->SetLayout();
}

// Positions top-down: a group places its children before they place theirs.
void PositionPass(GameObject& go) {
  // These modes read the parent's size, which is final only once the parent has been handled in
  // this pass. They come before the element's own group, which lays children out in the resulting
  // size.
  if (auto* a = go.GetComponent<AspectRatioFitter>(); a && a->enabled() &&
      (a->aspectMode == AspectRatioFitter::Mode::FitInParent ||
       a->aspectMode == AspectRatioFitter::Mode::EnvelopeParent))
    a->SetLayout();
  if (auto* g = go.GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout();
  if (auto* s = go.GetComponent<ScrollRect>(); s && s->enabled()) s->UpdateContent();
  for (Transform* c : go.transform().children())
    if (c->gameObject()->activeInHierarchy()) PositionPass(*c->gameObject());
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (root) ForceRebuildLayoutImmediate(root->gameObject());
}

// Nothing above `root` is visited. If its size changes, a group that holds it does not move its
// siblings until a rebuild starts from that group or higher.
void LayoutRebuilder::ForceRebuildLayoutImmediate(GameObject* root) {
  if (!root || !root->activeInHierarchy() || root->IsDestroyRequested()) return;
  SizePass(*root);
  PositionPass(*root);
}
