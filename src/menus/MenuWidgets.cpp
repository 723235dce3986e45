/*
 * Assembles the widgets the menu screens are made of and passes their ad requests on. Each maker
 * takes a plain panel, image, label or button from UiBuilder, sets its look from UiTheme and hands
 * back the component its owner goes on changing. Screens and popups come with a UIAnim that is
 * only configured here; showing and hiding it is left to the owner. The ad helpers call
 * replaceable functions in GameplayServices, so those must be set before a request can reach
 * anything.
 */
#include "menus/MenuWidgets.h"

#include <algorithm>

#include "gameplay/GameplayManagerBase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

namespace MenuWidgets {

namespace {

glm::vec4 ButtonColor(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Primary: return UiTheme::kAccent;
    case ButtonKind::Secondary: return UiTheme::kSecondary;
    case ButtonKind::Positive: return UiTheme::kPositive;
    case ButtonKind::Plain: return UiTheme::kPanelRaised;
  }
  // Reached only by a value outside the four kinds; the switch has no default, so each kind is
  // spelled out above.
  return UiTheme::kAccent;
}

}  // namespace

UIAnim* MakeScreen(UiParent parent, const std::string& name, MovePosition from, MovePosition to) {
  RectTransform* rect = UiBuilder::MakeRect(parent, name, UiFill());
  auto* anim = rect->gameObject()->AddComponent<UIAnim>();
  anim->navigation = NavigationType::Screen;
  anim->positionStart = from;
  anim->positionOut = to;
  return anim;
}

UIAnim* MakePopup(UiParent parent, const std::string& name, glm::vec2 size, Image** card) {
  Image* backdrop = UiBuilder::MakePanel(parent, name, UiFill(), UiTheme::kBackdrop);
  // The backdrop fades (it has an opacity group); the card inside slides up after it.
  backdrop->gameObject()->AddComponent<CanvasGroup>();
  // A popup carries two UIAnims, this one on the backdrop and another on the card. The caller gets
  // the backdrop's back and reaches the card's through the object handed out in `card`.
  auto* anim = backdrop->gameObject()->AddComponent<UIAnim>();
  anim->navigation = NavigationType::Popup;
  anim->animationIn = AnimType::FadeIn;
  anim->animationOut = AnimType::FadeOut;
  // A fading panel stays where it starts: in place.
  anim->positionStart = MovePosition::ParentPosition;
  anim->positionOut = MovePosition::ParentPosition;
  anim->timeAnimationIn = 0.2f;
  anim->timeAnimationOut = 0.15f;
  Image* body = UiBuilder::MakePanel(backdrop, "Card", {UiAnchor::Center, {0, 0}, size}, UiTheme::kPanel,
                                     UiTheme::kPanelRadius);
  auto* cardAnim = body->gameObject()->AddComponent<UIAnim>();
  cardAnim->positionStart = MovePosition::BottomScreenEdge;
  cardAnim->positionOut = MovePosition::BottomScreenEdge;
  cardAnim->timeAnimationIn = 0.25f;
  // OutBack runs a little past the end position and settles back, which gives the card its small
  // bounce.
  cardAnim->easeIn = Ease::OutBack;
  // `card` may be null when the caller has nothing to build on the card.
  if (card) *card = body;
  return anim;
}

Image* MakeCard(UiParent parent, const std::string& name, UiPlace place, glm::vec4 color) {
  return UiBuilder::MakePanel(parent, name, place, color, UiTheme::kPanelRadius * 0.6f);
}

Button* MakeButton(UiParent parent, const std::string& name, const std::string& text, UiPlace place, ButtonKind kind) {
  Button* button = UiBuilder::MakeButton(parent, name, text, place, ButtonColor(kind));
  // The image and the label are looked up and styled only if found, so a button without one of
  // them still works.
  if (auto* image = button->GetComponent<Image>()) image->cornerRadius = UiTheme::kButtonRadius;
  if (Text* label = UiBuilder::LabelOf(button)) {
    label->color = kind == ButtonKind::Primary ? UiTheme::kTextOnAccent : UiTheme::kText;
    // The cap only ever lowers the size: a label that UiBuilder made smaller than 1.1 body sizes
    // keeps its own.
    label->fontSize = std::min(label->fontSize, UiTheme::kBodySize * 1.1f);
  }
  return button;
}

Button* MakeCancelButton(UiParent parent, const std::string& name, const std::string& text, UiPlace place) {
  Button* button = MakeButton(parent, name, text, place, ButtonKind::Plain);
  button->isCancel = true;
  return button;
}

// Call it once the label has its final colour, as the mark copies that colour a single time. The
// mark is half the button's height: on a button 100 high, h is 50 and the label's inset becomes
// 74, which is the 18 margin, the mark and 6 of space.
void AddVideoMark(Button* button) {
  auto* rect = button ? button->GetComponent<RectTransform>() : nullptr;
  if (!rect) return;
  float h = rect->sizeDelta.y * 0.5f;
  Image* mark = UiBuilder::MakeImage(button, "VideoMark", "ui/video.png", {UiAnchor::Left, {18, 0}, {h, h}});
  if (Text* label = UiBuilder::LabelOf(button)) {
    mark->color = label->color;
    UiBuilder::Place(label, UiFill({h + 24, 12, 0, 0}));
  }
}

Text* MakeTitle(UiParent parent, const std::string& name, const std::string& text, UiPlace place) {
  Text* t = UiBuilder::MakeLabel(parent, name, text, place, UiTheme::kHeadingSize, TextAnchor::MiddleCenter,
                                 UiTheme::kText);
  t->bold = true;
  // With wrapping off, a long translation gets smaller on its one line instead of breaking into
  // two.
  t->shrinkToFit = true;
  t->wrap = false;
  return t;
}

Text* MakeText(UiParent parent, const std::string& name, const std::string& text, UiPlace place, float size,
               TextAnchor alignment, glm::vec4 color) {
  Text* t = UiBuilder::MakeLabel(parent, name, text, place, size, alignment, color);
  t->shrinkToFit = true;
  return t;
}

// The height in `place` also sets the icon's width, so it must be a real height. The returned
// label is a child of the group; hiding the whole read-out means hiding its parent.
Text* MakeIconValue(UiParent parent, const std::string& name, const std::string& sprite, UiPlace place,
                    float textSize) {
  RectTransform* group = UiBuilder::MakeRect(parent, name, place);
  float h = place.size.y;
  UiBuilder::MakeImage(group, "Icon", sprite, {UiAnchor::Left, {0, 0}, {h, h}});
  Text* value = UiBuilder::MakeLabel(group, "Value", "0", UiFill({h + 12, 0, 0, 0}), textSize,
                                     TextAnchor::MiddleLeft, UiTheme::kText);
  value->bold = true;
  value->shrinkToFit = true;
  value->wrap = false;
  return value;
}

std::vector<Image*> MakeStars(UiParent parent, const std::string& name, int count, UiPlace place, float starSize) {
  RectTransform* row = UiBuilder::MakeRect(parent, name, place);
  std::vector<Image*> stars;
  float gap = starSize * 0.15f;
  // For 3 stars of 100 the gap is 15 and the width 330, which puts the centres at -115, 0 and 115.
  // The max keeps the gap count from going negative at a count of 0, where the row is made but the
  // vector stays empty.
  float width = static_cast<float>(count) * starSize + static_cast<float>(std::max(0, count - 1)) * gap;
  for (int i = 0; i < count; ++i) {
    float x = -width / 2 + starSize / 2 + static_cast<float>(i) * (starSize + gap);
    stars.push_back(UiBuilder::MakeImage(row, "Star" + std::to_string(i), "ui/star_empty.png",
                                         {UiAnchor::Center, {x, 0}, {starSize, starSize}}));
  }
  return stars;
}

void SetStarLit(Image* star, bool lit) {
  if (star) star->sprite = lit ? "ui/star_filled.png" : "ui/star_empty.png";
}

void LightStars(const std::vector<Image*>& stars, int lit) {
  // Every star is set, so a lower count also unlights. The index is cast to int to keep the
  // comparison signed; otherwise a negative `lit` would turn into a huge number and light them
  // all.
  for (std::size_t i = 0; i < stars.size(); ++i) SetStarLit(stars[i], static_cast<int>(i) < lit);
}

void ShakeLocked(Button* button) {
  // A button already shaking is not interactable, so a second call stops here and cannot start
  // from a displaced position. A button disabled for another reason is likewise not enabled by the
  // shake's end.
  if (!button || !button->interactable) return;
  auto* rect = button->GetComponent<RectTransform>();
  if (!rect) return;
  button->interactable = false;
  // The callbacks run after this function has returned, so they hold Refs and test them each time
  // instead of keeping raw pointers.
  Ref<Button> keep(button);
  Ref<RectTransform> target(rect);
  // Ten fading swings of up to 10 units either side.
  Tweens::Shake(
      [target] {
        RectTransform* r = target.get();
        return r ? glm::vec3(r->anchoredPosition, 0) : glm::vec3(0);
      },
      [target](const glm::vec3& v) {
        if (RectTransform* r = target.get()) r->anchoredPosition = {v.x, v.y};
      },
      0.5f, {10, 0, 0}, 10)
      .SetUpdate(true)
      .SetTarget(rect)
      .SetLink(button->gameObject())
      .OnComplete([keep] {
        if (Button* b = keep.get()) b->interactable = true;
      });
}

}  // namespace MenuWidgets

namespace MenuAds {

void ShowVideoReward(std::function<void(AdEvent, AdType)> onResult, const std::string& placement,
                     const std::string& item) {
  if (!GameplayServices::showVideoReward) {
    Log::Warning("[Menus] no rewarded-ad front for " + placement);
    return;
  }
  GameplayServices::showVideoReward(std::move(onResult), placement, item);
}

void ShowInterstitial(const std::string& placement, const std::string& item) {
  if (!GameplayServices::showInterstitial) {
    Log::Warning("[Menus] no interstitial front for " + placement);
    return;
  }
  // The service takes a result callback in any case, so it gets one that does nothing.
  GameplayServices::showInterstitial([](AdEvent, AdType) {}, placement, item, false);
}

}  // namespace MenuAds
