/*
 * Turns pointer samples into hover, press, click, slider and scroll actions, and answers queries
 * about what is on screen. Each sample first brings layout up to date, then a raycast finds the
 * frontmost object, and the nearest Selectable and ScrollRect at or above it receive the input.
 * One shared Pointer record carries a press from its first sample to its release, so samples must
 * arrive in order. Button lookup and text collection walk the same canvases but leave that record
 * alone.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiWalk.h"
#include "platform/ui/Widgets.h"

// The pointer flags behind a Selectable's pressed and highlighted states.
struct SelectablePointerState {
  static void SetDown(Selectable& s, bool down) { s.pointerDown_ = down; }
  static void SetInside(Selectable& s, bool inside) { s.pointerInside_ = inside; }
};

namespace {

// ---- Hit testing ------------------------------------------------------------------------------

// Graphics with raycastTarget are hit; so is a Selectable or ScrollRect that has no graphic.
bool IsRaycastTarget(const GameObject& go) {
  // A graphic that is not a raycast target opts its object out, even beside a Button. The button
  // can still be reached through a child graphic, because FirstUp climbs from the child. Disabled
  // graphics are skipped and so count as absent.
  bool hasGraphic = false, interactive = false;
  for (auto& c : go.components()) {
    if (!c->enabled() || c->IsDestroyRequested()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      if (g->raycastTarget) return true;
      hasGraphic = true;
    } else if (dynamic_cast<Selectable*>(c.get()) || dynamic_cast<ScrollRect*>(c.get())) {
      interactive = true;
    }
  }
  return interactive && !hasGraphic;
}

struct RaycastVisitor {
  glm::vec2 point;  // canvas units
  GameObject* hit = nullptr;
  bool Enter(UiNode& n) {
    if (!n.blocksRaycasts) return false;
    // Children clip to the same rectangle or a smaller one.
    if (n.clipped && !n.clip.Contains(point)) return false;
    // No early stop: a later node in the walk overwrites an earlier hit, so the last match wins.
    if (n.frame.world.Contains(point) && IsRaycastTarget(*n.object)) hit = n.object;
    return true;
  }
  void Leave(const UiNode&) {}
};

GameObject* Raycast(glm::vec2 screen) {
  const auto& canvases = Canvas::SortedRootCanvases();
  // Goes backwards through the sorted canvases and stops at the first with a hit, so canvases
  // earlier in the order are reached only where the later ones let the pointer through.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas& canvas = **it;
    float scale = canvas.ScaleFactor();
    RaycastVisitor v{screen / (scale > 0 ? scale : 1.0f)};
    uiwalk::WalkCanvas(canvas, v);
    if (v.hit) return v.hit;
  }
  return nullptr;
}

template <typename T>
T* FirstUp(GameObject* go) {
  // The search starts at `go` itself, and a null `go` gives null. Interactability is not checked,
  // so a Selectable that is not interactable still takes the press instead of passing it to a
  // parent.
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (auto* h = dynamic_cast<T*>(c.get()); h && h->enabled() && !h->IsDestroyRequested()) return h;
  return nullptr;
}

// ---- Pointer state ----------------------------------------------------------------------------

struct Pointer {
  Ref<Selectable> press;
  Ref<ScrollRect> scroll;
  Ref<Selectable> hover;
  bool dragging = false;  // the scroll view has the press
  bool sliding = false;   // the slider follows the pointer
  glm::vec2 pressPos{0}, lastPos{0};
};

Pointer& State() {
  static Pointer p;
  return p;
}

// Screen pixels per canvas unit for the component's canvas. The result is always positive, so
// callers divide by it unchecked.
float ScaleOf(const Component& c) {
  Canvas* canvas = c.GetComponentInParent<Canvas>();
  float s = canvas ? canvas->ScaleFactor() : 1.0f;
  return s > 0 ? s : 1.0f;
}

void SlideTo(Slider& slider, glm::vec2 screen) {
  if (!slider.IsInteractable()) return;
  auto* rt = slider.GetComponent<RectTransform>();
  if (!rt) return;
  UiRect w = rt->WorldRect();
  glm::vec2 p = screen / ScaleOf(slider);
  // Position as a fraction of the slider's rectangle: at scale 2, screen x 300 is canvas x 150,
  // which on a slider from x 100 with width 200 gives 0.25. It is not clamped here, and a drag
  // past the edge gives values outside 0 to 1.
  glm::vec2 t{w.width > 0 ? (p.x - w.x) / w.width : 0, w.height > 0 ? (p.y - w.y) / w.height : 0};
  slider.SetValue(slider.ValueAt(t));
}

void SetHover(Selectable* next) {
  Pointer& s = State();
  if (s.hover.get() == next) return;
  if (Selectable* old = s.hover.get()) SelectablePointerState::SetInside(*old, false);
  s.hover = next;
  if (next) SelectablePointerState::SetInside(*next, true);
}

void Release(glm::vec2 screen) {
  Pointer& s = State();
  Selectable* press = s.press.get();
  if (press) {
    SelectablePointerState::SetDown(*press, false);
    // A click needs the release over the very Selectable that took the press.
    if (!s.dragging && !s.sliding && FirstUp<Selectable>(Raycast(screen)) == press) {
      if (auto* b = dynamic_cast<Button*>(press)) b->Click();
      else if (auto* t = dynamic_cast<Toggle*>(press)) t->Click();
    }
  }
  // Hover outlives the press, since the pointer is still over something. It is copied after the
  // click so that a change made by the click's handlers is kept.
  Ref<Selectable> hover = s.hover;
  s = Pointer{};
  s.hover = hover;
}

void Press(glm::vec2 screen, GameObject* hit) {
  Pointer& s = State();
  // A new press can come before the old one was released; without this the old Selectable would
  // stay drawn as pressed.
  if (Selectable* old = s.press.get()) SelectablePointerState::SetDown(*old, false);
  s.press = FirstUp<Selectable>(hit);
  s.scroll = FirstUp<ScrollRect>(hit);
  s.pressPos = s.lastPos = screen;
  s.dragging = s.sliding = false;
  if (Selectable* p = s.press.get()) {
    SelectablePointerState::SetDown(*p, true);
    UiSystem::SetFocus(p);
    if (auto* slider = dynamic_cast<Slider*>(p); slider && slider->IsInteractable()) {
      s.sliding = true;
      SlideTo(*slider, screen);
    }
  }
}

void Hold(glm::vec2 screen) {
  Pointer& s = State();
  // Sliding is tested first, so a slider inside a scroll view moves its value and never drags the
  // view.
  if (s.sliding) {
    if (auto* slider = dynamic_cast<Slider*>(s.press.get())) SlideTo(*slider, screen);
  } else if (ScrollRect* scroll = s.scroll.get()) {
    glm::vec2 moved = screen - s.pressPos;
    // Compares squared lengths to avoid a root: a move of (3, 4) counts as 25.
    if (!s.dragging && glm::dot(moved, moved) >= UiSystem::kDragThreshold * UiSystem::kDragThreshold) {
      s.dragging = true;
      // Once the view takes over the drag, the widget stops looking pressed, and Release will not
      // click it.
      if (Selectable* p = s.press.get()) SelectablePointerState::SetDown(*p, false);
    }
    // Moves by the step since the last sample, not since the press, so the view does not jump when
    // the threshold is crossed.
    if (s.dragging) scroll->Drag((screen - s.lastPos) / ScaleOf(*scroll));
  }
  s.lastPos = screen;
}

// ---- Queries ----------------------------------------------------------------------------------

struct TextCollector {
  std::vector<std::string>* out;
  bool Enter(UiNode& n) {
    if (n.alpha <= 0) return false;
    for (auto& c : n.object->components()) {
      if (auto* t = dynamic_cast<Toggle*>(c.get())) t->RefreshGraphic();
      auto* text = dynamic_cast<Text*>(c.get());
      if (!text || !text->isActiveAndEnabled() || text->IsDestroyRequested()) continue;
      // The alphas multiply, so a zero in any one of them hides the text.
      if (text->color.a * text->rendererAlpha() * n.alpha <= 0) continue;
      std::string shown = text->DisplayedText();
      if (!shown.empty()) out->push_back(std::move(shown));
    }
    return true;
  }
  void Leave(const UiNode&) {}
};

struct ButtonFinder {
  std::string_view name;
  Button* found = nullptr;
  bool Enter(UiNode& n) {
    if (n.object->name() != name) return true;
    // A match that is not interactable is passed over and the walk goes on; among several usable
    // matches the last one wins.
    if (auto* b = n.object->GetComponent<Button>(); b && b->IsInteractable()) found = b;
    return true;
  }
  void Leave(const UiNode&) {}
};

}  // namespace

// ---- UiSystem ---------------------------------------------------------------------------------

void UiSystem::UpdateLayout() {
  for (Canvas* c : Canvas::SortedRootCanvases()) LayoutRebuilder::ForceRebuildLayoutImmediate(c->gameObject());
}

void UiSystem::ProcessPointer(const PointerSample& pointer) {
  UpdateLayout();
  Pointer& s = State();
  GameObject* hit = Raycast(pointer.position);
  SetHover(FirstUp<Selectable>(hit));
  // Press and release are tested separately, so a quick tap with both in one sample still clicks.
  if (pointer.pressed) Press(pointer.position, hit);
  else if (pointer.held && (s.press || s.scroll)) Hold(pointer.position);
  if (pointer.released) Release(pointer.position);
  if (pointer.scroll != 0)
    if (ScrollRect* scroll = FirstUp<ScrollRect>(hit)) scroll->Scroll(pointer.scroll);
}

void UiSystem::ResetPointer() {
  Pointer& s = State();
  // The flags live on the widgets, so they must be cleared before the references are dropped.
  // Nothing is clicked.
  if (Selectable* p = s.press.get()) SelectablePointerState::SetDown(*p, false);
  if (Selectable* h = s.hover.get()) SelectablePointerState::SetInside(*h, false);
  s = Pointer{};
}

GameObject* UiSystem::RaycastTopmost(glm::vec2 screen) {
  UpdateLayout();
  return Raycast(screen);
}

Selectable* UiSystem::SelectableAt(glm::vec2 screen) { return FirstUp<Selectable>(RaycastTopmost(screen)); }

Button* UiSystem::FindButton(std::string_view objectName) {
  const auto& canvases = Canvas::SortedRootCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    ButtonFinder finder{objectName};
    uiwalk::WalkCanvas(**it, finder);
    if (finder.found) return finder.found;
  }
  return nullptr;
}

bool UiSystem::ClickButton(std::string_view objectName) {
  // Returns false when no interactable button has the name, otherwise whatever Click reports.
  Button* b = FindButton(objectName);
  return b && b->Click();
}

std::vector<std::string> UiSystem::VisibleTexts() {
  std::vector<std::string> out;
  TextCollector collector{&out};
  for (Canvas* c : Canvas::SortedRootCanvases()) uiwalk::WalkCanvas(*c, collector);
  return out;
}
