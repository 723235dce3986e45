// Keyboard and pad focus: which widget has it, how it moves and what presses it.
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiWalk.h"
#include "platform/ui/Widgets.h"

namespace {

struct Candidate {
  Selectable* selectable;
  UiRect rect;  // canvas units
  glm::vec2 center() const { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }
};

Selectable* NavigableOn(GameObject& go) {
  for (auto& c : go.components()) {
    if (c->IsDestroyRequested()) continue;
    if (auto* b = dynamic_cast<Button*>(c.get())) return b;
    if (auto* t = dynamic_cast<Toggle*>(c.get())) return t;
    if (auto* s = dynamic_cast<Slider*>(c.get())) return s;
  }
  return nullptr;
}

// Visible, interactable widgets in hierarchy order.
struct CandidateCollector {
  std::vector<Candidate>* out;
  bool Enter(UiNode& n) {
    if (n.alpha <= 0) return false;
    if (!n.interactable || n.frame.world.width <= 0 || n.frame.world.height <= 0) return true;
    if (Selectable* s = NavigableOn(*n.object); s && s->IsInteractable()) out->push_back({s, n.frame.world});
    return true;
  }
  void Leave(const UiNode&) {}
};

// A blocking picture over the whole canvas: what lies below is out of the pointer's reach, and
// so out of the focus's.
struct CoverFinder {
  UiRect screen;
  bool covered = false;
  bool Enter(UiNode& n) {
    if (covered || !n.blocksRaycasts) return false;
    const UiRect& r = n.frame.world;
    if (r.x <= screen.x + 0.5f && r.y <= screen.y + 0.5f && r.x + r.width >= screen.x + screen.width - 0.5f &&
        r.y + r.height >= screen.y + screen.height - 0.5f) {
      for (auto& c : n.object->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->raycastTarget && g->enabled() && !g->IsDestroyRequested()) covered = true;
      }
    }
    return !covered;
  }
  void Leave(const UiNode&) {}
};

bool CoversScreen(Canvas& canvas) {
  glm::vec2 size = canvas.CanvasSize();
  CoverFinder finder{{0, 0, size.x, size.y}};
  uiwalk::WalkCanvas(canvas, finder);
  return finder.covered;
}

// The widgets of the canvas that takes the focus now (empty when none does).
std::vector<Candidate> FocusCandidates() {
  std::vector<Candidate> out;
  const auto& canvases = Canvas::SortedRootCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas& canvas = **it;
    if (canvas.navigable) {
      CandidateCollector collector{&out};
      uiwalk::WalkCanvas(canvas, collector);
      if (!out.empty()) return out;
    }
    if (CoversScreen(canvas)) break;
  }
  return out;
}

Ref<Selectable>& FocusRef() {
  static Ref<Selectable> focus;
  return focus;
}

// True while nobody has moved the focus since the game placed it: it then follows the screen's
// default as screens finish building (a list's level buttons come a frame after its Back).
bool& FocusIsAutomatic() {
  static bool automatic = true;
  return automatic;
}

int IndexOf(const std::vector<Candidate>& list, const Selectable* s) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].selectable == s) return static_cast<int>(i);
  return -1;
}

int FirstFocus(const std::vector<Candidate>& list) {
  for (std::size_t i = list.size(); i-- > 0;)
    if (auto* b = dynamic_cast<Button*>(list[i].selectable); b && b->isDefault) return static_cast<int>(i);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (dynamic_cast<Button*>(list[i].selectable)) return static_cast<int>(i);
  return list.empty() ? -1 : 0;
}

// The widget to move to: among those in the direction, the nearest one in line with the
// focused one (overlapping it across the move) wins; without any in line, the nearest one,
// favouring small sideways steps.
int Nearest(const std::vector<Candidate>& list, int from, glm::vec2 dir) {
  const UiRect& origin = list[static_cast<std::size_t>(from)].rect;
  glm::vec2 center = list[static_cast<std::size_t>(from)].center();
  bool horizontal = dir.x != 0;
  auto inLine = [&](const UiRect& r) {
    return horizontal ? r.y < origin.y + origin.height && origin.y < r.y + r.height
                      : r.x < origin.x + origin.width && origin.x < r.x + r.width;
  };
  int best = -1;
  bool bestInLine = false;
  float bestScore = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (static_cast<int>(i) == from) continue;
    glm::vec2 d = list[i].center() - center;
    float along = glm::dot(d, dir);
    if (along <= 0.5f) continue;
    float across = std::abs(d.x * dir.y - d.y * dir.x);
    bool line = inLine(list[i].rect);
    float score = along + 2 * across;
    if ((line && !bestInLine) || (line == bestInLine && score < bestScore)) {
      best = static_cast<int>(i);
      bestInLine = line;
      bestScore = score;
    }
  }
  return best;
}

// A focused slider takes the arrows along its own axis.
bool StepSlider(Slider& slider, const NavigationSample& nav) {
  using D = Slider::Direction;
  bool across = slider.direction == D::LeftToRight || slider.direction == D::RightToLeft;
  bool reversed = slider.direction == D::RightToLeft || slider.direction == D::TopToBottom;
  int sign = across ? (nav.right ? 1 : nav.left ? -1 : 0) : (nav.up ? 1 : nav.down ? -1 : 0);
  if (sign == 0) return false;
  if (reversed) sign = -sign;
  float step = slider.wholeNumbers ? 1.0f : (slider.maxValue - slider.minValue) / 10.0f;
  slider.SetValue(slider.value() + static_cast<float>(sign) * step);
  return true;
}

// Scrolls the list a focused widget sits in until the widget is inside its viewport.
void RevealInScrollView(Selectable& s) {
  auto* rt = s.GetComponent<RectTransform>();
  if (!rt) return;
  for (Transform* t = s.transform().parent(); t; t = t->parent()) {
    auto* scroll = t->gameObject()->GetComponent<ScrollRect>();
    if (!scroll || !scroll->enabled()) continue;
    RectTransform* view = scroll->viewRect();
    if (!view) return;
    scroll->UpdateContent();
    UiRect item = rt->WorldRect(), v = view->WorldRect();
    glm::vec2 hidden = scroll->HiddenSize();
    glm::vec2 p = scroll->normalizedPosition;
    if (scroll->vertical && hidden.y > 0) {
      if (item.y + item.height > v.y + v.height) p.y += (item.y + item.height - v.y - v.height) / hidden.y;
      else if (item.y < v.y) p.y -= (v.y - item.y) / hidden.y;
    }
    if (scroll->horizontal && hidden.x > 0) {
      if (item.x < v.x) p.x -= (v.x - item.x) / hidden.x;
      else if (item.x + item.width > v.x + v.width) p.x += (item.x + item.width - v.x - v.width) / hidden.x;
    }
    scroll->SetNormalizedPosition(p);
    return;
  }
}

void Press(Selectable& s) {
  if (auto* b = dynamic_cast<Button*>(&s)) b->Click();
  else if (auto* t = dynamic_cast<Toggle*>(&s)) t->Click();
}

void PressCancel(const std::vector<Candidate>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (auto* b = dynamic_cast<Button*>(it->selectable); b && b->isCancel) {
      b->Click();
      return;
    }
}

// Checks the focus against the screens as they are; returns its index in `list`.
int Validate(const std::vector<Candidate>& list) {
  int index = FocusIsAutomatic() ? -1 : IndexOf(list, FocusRef().get());
  if (index < 0) {
    index = FirstFocus(list);
    FocusIsAutomatic() = true;
  }
  FocusRef() = index >= 0 ? list[static_cast<std::size_t>(index)].selectable : nullptr;
  return index;
}

}  // namespace

void UiSystem::ProcessNavigation(const NavigationSample& nav) {
  UpdateLayout();
  std::vector<Candidate> list = FocusCandidates();
  int index = Validate(list);
  if (index < 0 || !nav.Any()) return;
  Selectable& focused = *list[static_cast<std::size_t>(index)].selectable;
  if (nav.cancel) {
    PressCancel(list);
    return;
  }
  if (nav.submit) {
    Press(focused);
    return;
  }
  if (auto* slider = dynamic_cast<Slider*>(&focused); slider && StepSlider(*slider, nav)) return;
  int count = static_cast<int>(list.size());
  int to = -1;
  if (nav.next) to = (index + 1) % count;
  else if (nav.previous) to = (index + count - 1) % count;
  else if (nav.up) to = Nearest(list, index, {0, 1});
  else if (nav.down) to = Nearest(list, index, {0, -1});
  else if (nav.left) to = Nearest(list, index, {-1, 0});
  else if (nav.right) to = Nearest(list, index, {1, 0});
  if (to < 0) return;
  Selectable* next = list[static_cast<std::size_t>(to)].selectable;
  FocusRef() = next;
  FocusIsAutomatic() = false;
  RevealInScrollView(*next);
}

Selectable* UiSystem::Focused() {
  UpdateLayout();
  std::vector<Candidate> list = FocusCandidates();
  int index = Validate(list);
  return index >= 0 ? list[static_cast<std::size_t>(index)].selectable : nullptr;
}

void UiSystem::SetFocus(Selectable* selectable) {
  FocusRef() = selectable;
  FocusIsAutomatic() = selectable == nullptr;
}

void UiSystem::ResetFocus() {
  FocusRef().reset();
  FocusIsAutomatic() = true;
}
