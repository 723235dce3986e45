/*
 * Tracks the enabled canvases and works out their drawing order, scale and inherited group state
 * from the transform hierarchy. Enabling and disabling edit a shared list and mark the sorted one
 * stale; SortedRootCanvases rebuilds it only when needed. Scale comes from the outermost canvas,
 * while group state is gathered by walking up the parents.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"

namespace {
// Enabled canvases in enable order, and the root ones sorted for drawing. Never freed: canvases
// still alive at exit unregister from their destructors after other statics are gone.
std::vector<Canvas*>& Enabled() {
  static auto* list = new std::vector<Canvas*>();
  return *list;
}
std::vector<Canvas*>& Sorted() {
  static auto* list = new std::vector<Canvas*>();
  return *list;
}
bool& SortedDirty() {
  static bool dirty = true;
  return dirty;
}
}  // namespace

Canvas::~Canvas() { Unregister(); }

void Canvas::OnEnable() {
  // Prevents a double entry if enabled twice; the canvas moves to the end of the enable order.
  Unregister();
  Enabled().push_back(this);
  SortedDirty() = true;
}

void Canvas::OnDisable() { Unregister(); }

void Canvas::Unregister() {
  auto& list = Enabled();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  SortedDirty() = true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::ScaleFactor() const {
  if (Canvas* root = rootCanvas(); root != this) return root->ScaleFactor();
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Zero sizes would break the division or the logarithm.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || sw <= 0 || sh <= 0) return 1;
  // Blend the width and height ratios logarithmically, so that either match keeps its side.
  float lw = std::log2(sw / referenceResolution.x), lh = std::log2(sh / referenceResolution.y);
  // A 1600x600 screen against 800x600 has ratios 2 and 1: match 0 gives 2, match 1 gives 1, and
  // 0.5 gives about 1.41.
  return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

glm::vec2 Canvas::CanvasSize() const {
  float s = ScaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

glm::vec2 Canvas::DefaultCanvasSize() {
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

const std::vector<Canvas*>& Canvas::SortedRootCanvases() {
  auto& sorted = Sorted();
  bool dirty = SortedDirty();
  // Orders and parents may change without the canvas being told; a cheap check catches it.
  for (Canvas* c : Enabled())
    if (c->sortingOrder != c->sortedOrder_ || c->isRootCanvas() != c->sortedRoot_) dirty = true;
  if (!dirty) return sorted;
  sorted.clear();
  for (Canvas* c : Enabled()) {
    // Remembered for the staleness check on the next call.
    c->sortedOrder_ = c->sortingOrder;
    c->sortedRoot_ = c->isRootCanvas();
    if (c->sortedRoot_) sorted.push_back(c);
  }
  // Stable, so canvases of equal order stay in enable order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  SortedDirty() = false;
  return sorted;
}

float CanvasGroup::EffectiveAlpha() const { return CanvasGroupState::Of(*gameObject()).alpha; }

CanvasGroupState CanvasGroupState::Of(const GameObject& object) {
  CanvasGroupState state;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject()->components()) {
      auto* g = CastComponent<CanvasGroup>(c.get());
      if (!g || !g->enabled() || g->IsDestroyRequested()) continue;
      // Alphas multiply: 0.5 inside 0.5 gives 0.25.
      state.alpha *= g->alpha;
      state.interactable = state.interactable && g->interactable;
      state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after the whole object, so its other groups count whatever their order.
    if (stop) break;
  }
  return state;
}
