#pragma once
// The walk over a canvas tree shared by layout, drawing, hit testing and the queries: parents
// before children, children in order, inactive objects skipped. Each node carries what it
// inherits: its frame in canvas space, the canvas-group state and the clip rectangle.
// Internal to the UI system.
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

struct UiNode {
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;  // may be missing; the node then shares its parent's frame
  UiFrame frame;
  float alpha = 1;  // product of the canvas groups above and on it
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;  // this node is drawn and hit only inside `clip`
  UiRect clip;
  bool masks = false;  // its children are clipped to `maskRect`
  UiRect maskRect;
  // Free for the visitor; children start with their parent's values.
  Graphic* tintTarget = nullptr;
  glm::vec4 tint{1};
};

namespace uiwalk {

inline void ApplyGroups(GameObject& go, UiNode& n) {
  float alpha = 1;
  bool interactable = true, blocks = true, reset = false;
  for (auto& c : go.components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->enabled() || g->IsDestroyRequested()) continue;
    alpha *= g->alpha;
    interactable = interactable && g->interactable;
    blocks = blocks && g->blocksRaycasts;
    reset = reset || g->ignoreParentGroups;
  }
  if (reset) {
    n.alpha = alpha;
    n.interactable = interactable;
    n.blocksRaycasts = blocks;
  } else {
    n.alpha *= alpha;
    n.interactable = n.interactable && interactable;
    n.blocksRaycasts = n.blocksRaycasts && blocks;
  }
}

// Scroll views clip their children to the viewport; RectMask2D to its own rectangle.
inline void ApplyMask(GameObject& go, UiNode& n) {
  n.masks = false;
  if (auto* s = go.GetComponent<ScrollRect>(); s && s->enabled()) {
    RectTransform* v = s->viewRect();
    n.maskRect = v && v != n.rect ? v->WorldRect() : n.frame.world;
    n.masks = true;
  } else if (auto* m = go.GetComponent<RectMask2D>(); m && m->enabled()) {
    n.maskRect = n.frame.world;
    n.masks = true;
  }
  if (n.masks && n.clipped) n.maskRect = n.maskRect.Intersect(n.clip);
}

// visitor.Enter(UiNode&) -> bool (false skips the children), visitor.Leave(const UiNode&).
template <typename Visitor>
void WalkNode(UiNode& node, Visitor& visitor) {
  GameObject& go = *node.object;
  ApplyMask(go, node);
  if (!visitor.Enter(node)) return;
  const auto& children = go.transform().children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    GameObject* c = children[i]->gameObject();
    if (!c->activeInHierarchy() || c->IsDestroyRequested()) continue;
    UiNode child = node;
    child.object = c;
    child.rect = c->GetComponent<RectTransform>();
    if (child.rect) child.frame = child.rect->FrameIn(node.frame);
    if (node.masks) {
      child.clipped = true;
      child.clip = node.maskRect;
    }
    ApplyGroups(*c, child);
    WalkNode(child, visitor);
  }
  visitor.Leave(node);
}

template <typename Visitor>
void WalkCanvas(Canvas& canvas, Visitor& visitor) {
  GameObject* go = canvas.gameObject();
  if (!go->activeInHierarchy() || go->IsDestroyRequested()) return;
  UiNode root;
  root.object = go;
  root.rect = go->GetComponent<RectTransform>();
  root.frame = RectTransform::RootFrame(canvas.CanvasSize());
  ApplyGroups(*go, root);
  WalkNode(root, visitor);
}

}  // namespace uiwalk
