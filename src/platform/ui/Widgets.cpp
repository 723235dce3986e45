/*
 * Turns stored widget values into what is shown and lets code press widgets. Interactability
 * combines the widget's own flag, its active state and the canvas groups, and it gates both the
 * tint and Click(). Toggles and their group refer to each other, and Toggle::Set is where
 * switching one on turns the others off. Sliders pass their values through one clamp, on reading
 * as well as on writing.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace {
bool Gone(const Component& c) { return c.IsDestroyRequested() || c.gameObject()->IsDestroyRequested(); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Graphics

float Graphic::EffectiveAlpha() const {
  return color.a * rendererAlpha_ * CanvasGroupState::Of(*gameObject()).alpha;
}

// NaN is tested first because std::clamp would return it unchanged.
void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// ---------------------------------------------------------------------------------------------
// Selectables

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && !Gone(*this) && CanvasGroupState::Of(*gameObject()).interactable;
}

Selectable::State Selectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  // A press dragged off the widget shows Normal, and shows Pressed again if the pointer comes back
  // while still down.
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (pointerInside_ && !pointerDown_) return State::Highlighted;
  return State::Normal;
}

glm::vec4 Selectable::StateTint() const {
  if (transition != Transition::ColorTint) return colors.normal;
  switch (CurrentState()) {
    case State::Highlighted: return colors.highlighted;
    case State::Pressed: return colors.pressed;
    case State::Disabled: return colors.disabled;
    case State::Normal: break;
  }
  return colors.normal;
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Toggles

void ToggleGroup::Add(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Remove(Toggle* t) {
  // Also sweeps out references whose toggle no longer exists.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return r.get();
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
  // Iterates over a copy, since a change handler may add or remove toggles. Passing byGroup gets
  // past the allowSwitchOff rule.
  for (auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (r) r->Set(false, true, true);
}

Toggle::~Toggle() {
  if (ToggleGroup* g = group_.get()) g->Remove(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Remove(this);
  group_ = group;
  if (!group) return;
  group->Add(this);
  // Joining a group that already has a toggle on keeps that one.
  if (isOn_)
    for (auto& r : group->toggles_)
      if (r && r.get() != this && r->isOn()) {
        // Set directly, so the joining toggle goes off without notifying.
        isOn_ = false;
        RefreshGraphic();
        break;
      }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  Set(!isOn_, true);
  return true;
}

void Toggle::Set(bool on, bool notify, bool byGroup) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.get();
  // The last toggle on in a group that may not be empty stays on.
  if (!on && g && !byGroup && !g->allowSwitchOff) return;
  isOn_ = on;
  RefreshGraphic();
  // The others go off after this one is on, so their handlers already see the new choice, and they
  // run before this toggle's own handler. byGroup lets them switch off even where allowSwitchOff
  // is unset.
  if (on && g)
    for (auto& r : std::vector<Ref<Toggle>>(g->toggles_))
      if (r && r.get() != this) r->Set(false, notify, true);
  if (notify) onValueChanged(isOn_);
}

void Toggle::RefreshGraphic() {
  if (Graphic* g = graphic.get()) g->SetRendererAlpha(isOn_ ? 1.0f : 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Sliders

float Slider::Clamp(float v) const {
  // The bounds are sorted, so a reversed range such as 10 to 0 works.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::value() const { return Clamp(value_); }

void Slider::SetValue(float v) {
  float next = Clamp(v);
  // Compares with the clamped value: if 8 is stored and maxValue drops to 5, SetValue(5) stores 5
  // without notifying.
  if (next == value()) {
    value_ = next;
    return;
  }
  value_ = next;
  onValueChanged(next);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (maxValue == minValue) return 0;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) t = 0;
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

float Slider::ValueAt(glm::vec2 p) const {
  float t = 0;
  switch (direction) {
    case Direction::LeftToRight: t = p.x; break;
    case Direction::RightToLeft: t = 1 - p.x; break;
    case Direction::BottomToTop: t = p.y; break;
    case Direction::TopToBottom: t = 1 - p.y; break;
  }
  return Clamp(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}
