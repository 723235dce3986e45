/*
 * Assembles the small HUD pieces on top of UiBuilder and animates single floats of them. Buttons
 * and touch controls follow one path: a panel is made, Shape gives it the shared look, the
 * clickable component goes on the panel's object, and Dress adds the icon and hint as children
 * through MakeIcon and MakeText. The fades and moves share TweenValue, which takes a small
 * function returning a reference to the float to animate.
 */
#include "gameplay/hud/HudWidgets.h"

#include "gameplay/hud/OnScreenControl.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "presentation/UiTheme.h"

namespace HudWidgets {

namespace {

// The icon and hint of a button: the icon fills the upper part, the hint the lower strip.
void Dress(Component* button, const std::string& sprite, const std::string& hint, glm::vec2 size) {
  // An empty hint takes no strip, so the icon gets the whole height. For a 100 by 100 button with
  // a 30 high strip, side is min(100, 70) * 0.62 = 43.4 and the icon sits (100 - 30 - 43.4) / 2 =
  // 13.3 below the top edge, centred in the upper 70.
  float hintHeight = hint.empty() ? 0 : UiTheme::kHudHintSize + 12;
  float side = std::min(size.x, size.y - hintHeight) * 0.62f;
  MakeIcon(button, "Icon", sprite, {UiAnchor::Top, {0, -(size.y - hintHeight - side) / 2}, {side, side}},
           UiTheme::kHudControlIcon);
  if (!hint.empty())
    MakeText(button, "Hint", hint, {UiAnchor::Bottom, {0, 6}, {size.x - 12, hintHeight - 6}}, UiTheme::kHudHintSize,
             TextAnchor::MiddleCenter, UiTheme::kTextDim);
}

void Shape(Image* background) {
  background->color = UiTheme::kHudControl;
  background->cornerRadius = UiTheme::kButtonRadius;
}

}  // namespace

Image* MakePlate(UiParent parent, const std::string& name, UiPlace place) {
  Image* plate = UiBuilder::MakePanel(parent, name, place, UiTheme::kHudPlate, UiTheme::kHudPlateRadius);
  plate->raycastTarget = false;
  return plate;
}

Image* MakeIcon(UiParent parent, const std::string& name, const std::string& sprite, UiPlace place, glm::vec4 color) {
  Image* icon = UiBuilder::MakeImage(parent, name, sprite, place, color);
  icon->raycastTarget = false;
  return icon;
}

Text* MakeText(UiParent parent, const std::string& name, const std::string& text, UiPlace place, float size,
               TextAnchor alignment, glm::vec4 color) {
  Text* label = UiBuilder::MakeLabel(parent, name, text, place, size, alignment, color);
  label->wrap = false;
  label->shrinkToFit = true;
  return label;
}

Button* MakeIconButton(UiParent parent, const std::string& name, const std::string& sprite, const std::string& hint,
                       UiPlace place) {
  Image* background = UiBuilder::MakePanel(parent, name, place);
  Shape(background);
  auto* button = background->gameObject()->AddComponent<Button>();
  Dress(button, sprite, hint, place.size);
  return button;
}

OnScreenControl* MakeControl(UiParent parent, const std::string& name, const std::string& sprite,
                             const std::string& hint, UiPlace place) {
  Image* background = UiBuilder::MakePanel(parent, name, place);
  Shape(background);
  auto* control = background->gameObject()->AddComponent<OnScreenControl>();
  // A held control shows it clearly: the pressed tint lights it up instead of darkening.
  control->colors.pressed = {1.6f, 1.6f, 1.6f, 1.4f};
  Dress(control, sprite, hint, place.size);
  return control;
}

namespace {

// A float of a component, read and written through a reference that reads null once it is gone.
template <typename T>
Tween& TweenValue(T* owner, float& (*field)(T&), float to, float seconds) {
  // Both lambdas hold this Ref instead of the raw pointer, because the tween can outlive the call
  // that made it. The owner is still dereferenced right here for the target and the link, so it
  // must not be null.
  Ref<T> ref(owner);
  return Tweens::To([ref, field] { return ref ? field(*ref) : 0.0f; },
                    [ref, field](const float& v) {
                      // A step that arrives after the owner is gone writes nothing.
                      if (ref) field(*ref) = v;
                    },
                    to, seconds)
      .SetEase(Ease::Linear)
      .SetTarget(&field(*owner))
      .SetLink(owner->gameObject());
}

}  // namespace

Tween& FadeAlpha(Graphic* graphic, float to, float seconds) {
  return TweenValue<Graphic>(graphic, [](Graphic& g) -> float& { return g.color.a; }, to, seconds);
}
Tween& MoveX(RectTransform* element, float to, float seconds) {
  return TweenValue<RectTransform>(element, [](RectTransform& r) -> float& { return r.anchoredPosition.x; }, to, seconds);
}
Tween& MoveY(RectTransform* element, float to, float seconds) {
  return TweenValue<RectTransform>(element, [](RectTransform& r) -> float& { return r.anchoredPosition.y; }, to, seconds);
}

}  // namespace HudWidgets
