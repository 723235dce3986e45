/*
 * Builds UI objects in code. The makers for child elements go through MakeObject, which creates
 * the object under its parent and has Place set its anchors, pivot, position and size; each maker
 * then adds its components and fills in their fields. Button, toggle and scroll list are
 * composites that call other makers with the new object as the parent. The returned pointers refer
 * to components held by the created objects, so callers can go on changing them.
 */
#include "platform/ui/UiBuilder.h"

#include "platform/core/GameObject.h"

// A null component or object gives a null transform, and MakeObject then creates the object
// without a parent.
UiParent::UiParent(Component* c) : transform(c ? &c->transform() : nullptr) {}
UiParent::UiParent(GameObject* g) : transform(g ? &g->transform() : nullptr) {}

glm::vec4 UiColor(std::uint32_t rgba) {
  // Red sits in the highest byte: 0xF5A623FF gives 245 / 255, about 0.96, for red and 1 for alpha.
  auto ch = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; };
  return {ch(24), ch(16), ch(8), ch(0)};
}

namespace {

// Points are fractions of the parent with y up, so 1 is the top edge. Center and Stretch share the
// middle.
glm::vec2 AnchorPoint(UiAnchor a) {
  switch (a) {
    case UiAnchor::Top: return {0.5f, 1};
    case UiAnchor::Bottom: return {0.5f, 0};
    case UiAnchor::Left: return {0, 0.5f};
    case UiAnchor::Right: return {1, 0.5f};
    case UiAnchor::TopLeft: return {0, 1};
    case UiAnchor::TopRight: return {1, 1};
    case UiAnchor::BottomLeft: return {0, 0};
    case UiAnchor::BottomRight: return {1, 0};
    case UiAnchor::Center:
    case UiAnchor::Stretch: break;
  }
  return {0.5f, 0.5f};
}

GameObject* MakeObject(UiParent parent, const std::string& name, UiPlace place) {
  GameObject* go = parent.transform ? GameObject::Create(name, parent.transform) : GameObject::Create(name);
  // The RectTransform is added here, before any widget component, and MakeRect relies on finding
  // it.
  UiBuilder::Place(go->AddComponent<RectTransform>(), place);
  return go;
}

}  // namespace

RectTransform* UiBuilder::Place(Component* element, UiPlace place) {
  if (!element) return nullptr;
  RectTransform* rt = element->GetComponent<RectTransform>();
  // An element without a RectTransform gets one, so Place also works on objects made elsewhere.
  if (!rt) rt = element->gameObject()->AddComponent<RectTransform>();
  if (place.anchor == UiAnchor::Stretch) {
    // The anchors span the parent, so sizeDelta becomes a difference from the parent's size, and
    // the centred pivot is what UiFill's offsets are computed for.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
  } else {
    glm::vec2 p = AnchorPoint(place.anchor);
    // Both anchors on one point make sizeDelta the plain size. With the pivot on that point too,
    // Top at y -40 and 90 high covers 40 to 130 units below the parent's top edge.
    rt->anchorMin = rt->anchorMax = rt->pivot = p;
  }
  rt->anchoredPosition = place.position;
  rt->sizeDelta = place.size;
  return rt;
}

UiPlace UiFill(glm::vec4 m) {
  // The size shrinks by both margins and the centre moves by half their difference. A left margin
  // of 76 alone gives x = 38 and width -76, so the right edge stays put; a top margin of 20 alone
  // gives y = -10 and height -20.
  return {UiAnchor::Stretch, {(m.x - m.y) / 2, (m.w - m.z) / 2}, {-(m.x + m.y), -(m.z + m.w)}};
}

// Takes no parent: a canvas made here is a root object.
Canvas* UiBuilder::MakeCanvas(const std::string& name, int sortingOrder, float match, glm::vec2 reference) {
  GameObject* go = GameObject::Create(name);
  go->AddComponent<RectTransform>()->Stretch();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  canvas->matchWidthOrHeight = match;
  canvas->referenceResolution = reference;
  return canvas;
}

RectTransform* UiBuilder::MakeRect(UiParent parent, const std::string& name, UiPlace place) {
  return MakeObject(parent, name, place)->GetComponent<RectTransform>();
}

Image* UiBuilder::MakePanel(UiParent parent, const std::string& name, UiPlace place, glm::vec4 color,
                            float cornerRadius) {
  auto* img = MakeObject(parent, name, place)->AddComponent<Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  return img;
}

Image* UiBuilder::MakeImage(UiParent parent, const std::string& name, const std::string& sprite, UiPlace place,
                            glm::vec4 color) {
  auto* img = MakeObject(parent, name, place)->AddComponent<Image>();
  img->sprite = sprite;
  img->color = color;
  // Makes the drawing fit the picture inside its place instead of stretching it.
  img->preserveAspect = true;
  return img;
}

Text* UiBuilder::MakeLabel(UiParent parent, const std::string& name, const std::string& text, UiPlace place,
                           float fontSize, TextAnchor alignment, glm::vec4 color) {
  auto* t = MakeObject(parent, name, place)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = color;
  return t;
}

Button* UiBuilder::MakeButton(UiParent parent, const std::string& name, const std::string& label, UiPlace place,
                              glm::vec4 color) {
  GameObject* go = MakeObject(parent, name, place);
  auto* img = go->AddComponent<Image>();
  img->color = color;
  img->cornerRadius = 18;
  auto* button = go->AddComponent<Button>();
  // A stretched place holds a size difference, not a height, so the text size is then a fixed 44.
  // Otherwise it is 45% of the height with 44 as the limit: 80 high gives 36, and 110 would give
  // 49.5 but gets 44.
  float size = std::min(44.0f, place.anchor == UiAnchor::Stretch ? 44.0f : place.size.y * 0.45f);
  Text* text = MakeLabel(go, "Label", label, UiFill({12, 12, 0, 0}), size);
  text->bold = true;
  // Together with wrap off this keeps a long label on one line and makes it smaller, within the 12
  // unit side margins.
  text->shrinkToFit = true;
  text->wrap = false;
  return button;
}

Toggle* UiBuilder::MakeToggle(UiParent parent, const std::string& name, const std::string& label, bool isOn,
                              UiPlace place) {
  GameObject* go = MakeObject(parent, name, place);
  auto* toggle = go->AddComponent<Toggle>();
  toggle->SetIsOnWithoutNotify(isOn);
  // The check box is drawn as a square at the left, as tall as the element when that is wider than
  // high, and the label starts 16 units after it: a height of 70 gives a left margin of 86. A
  // stretched place has no known height, so 60 is assumed.
  float box = place.anchor == UiAnchor::Stretch ? 60.0f : place.size.y;
  MakeLabel(go, "Label", label, UiFill({box + 16, 0, 0, 0}), std::min(36.0f, box * 0.55f), TextAnchor::MiddleLeft);
  return toggle;
}

Slider* UiBuilder::MakeSlider(UiParent parent, const std::string& name, float minValue, float maxValue, float value,
                              UiPlace place) {
  auto* slider = MakeObject(parent, name, place)->AddComponent<Slider>();
  // The limits go in before the value, so that the setter already works with the final range.
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  slider->SetValueWithoutNotify(value);
  return slider;
}

ScrollRect* UiBuilder::MakeScrollList(UiParent parent, const std::string& name, UiPlace place, LayoutGroup::Kind kind,
                                      float spacing) {
  GameObject* go = MakeObject(parent, name, place);
  // An invisible background, so that the whole view can be dragged.
  go->AddComponent<Image>()->color = {0, 0, 0, 0};
  // No viewport is assigned here, so ScrollRect::viewRect falls back to this object's own
  // rectangle as the view.
  auto* scroll = go->AddComponent<ScrollRect>();
  // Any kind but Horizontal scrolls vertically, a grid included.
  bool row = kind == LayoutGroup::Kind::Horizontal;
  scroll->horizontal = row;
  scroll->vertical = !row;

  RectTransform* content = MakeRect(go, "Content", {});
  auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
  if (row) {
    // Spans the view's height, grows to the right.
    content->anchorMin = {0, 0};
    content->anchorMax = {0, 1};
    // The pivot on the left edge keeps that edge in place while the fitter changes the width.
    content->pivot = {0, 0.5f};
    content->sizeDelta = {0, 0};
    fitter->horizontalFit = true;
    fitter->verticalFit = false;
  } else {
    // Spans the view's width, grows downwards.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    // The pivot on the top edge keeps the first items in place while the height changes with the
    // number of items.
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
  }
  content->anchoredPosition = {0, 0};
  auto* group = content->gameObject()->AddComponent<LayoutGroup>();
  group->kind = kind;
  group->spacing = spacing;
  // The gap between items is also used as the margin on all four sides.
  group->padding = glm::vec4(spacing);
  group->childAlignment = row ? TextAnchor::MiddleLeft : TextAnchor::UpperCenter;
  scroll->content = content;
  return scroll;
}

Text* UiBuilder::LabelOf(Component* widget) {
  // Gives null for a null widget, so a maker's result can be passed on unchecked.
  return widget ? widget->GetComponentInChildren<Text>(true) : nullptr;
}
