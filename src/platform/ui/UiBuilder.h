#pragma once
// Makers for screens written in code. Each makes one named object under a parent, with the
// components a widget needs and plain defaults, and returns the main component:
//
//   Canvas* canvas = UiBuilder::MakeCanvas("MenuCanvas", 10);
//   Image* panel = UiBuilder::MakePanel(canvas, "PanelPause", {UiAnchor::Center, {0, 0}, {900, 640}});
//   UiBuilder::MakeLabel(panel, "Title", "PAUSED", {UiAnchor::Top, {0, -40}, {800, 90}}, 64);
//   Button* resume = UiBuilder::MakeButton(panel, "ButtonResume", "RESUME", {UiAnchor::Bottom, {0, 60}, {360, 110}});
//   resume->onClick.Add([] { ... });
//
// Object names matter: bots and tests press buttons by them (UiSystem::ClickButton).
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

class Transform;

// A point of the parent the element is pinned to (the element's pivot is the same point of
// itself, so {UiAnchor::Top, {0, -40}} hangs it 40 units below the parent's top edge), or
// Stretch to span the whole parent.
enum class UiAnchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, Stretch };

// Where an element sits in its parent, in canvas units. With Stretch, `size` is added to the
// parent's size (negative values inset it); UiFill builds that from margins.
struct UiPlace {
  UiAnchor anchor = UiAnchor::Center;
  glm::vec2 position{0, 0};
  glm::vec2 size{100, 100};
};

// The parent to build under: any component of the parent object, the object or its transform.
struct UiParent {
  Transform* transform = nullptr;
  // Implicit on purpose, so that any widget the makers return can be the next one's parent.
  UiParent(Component* c);
  UiParent(GameObject* g);
  UiParent(Transform* t) : transform(t) {}
};

// 0xRRGGBBAA to a colour.
glm::vec4 UiColor(std::uint32_t rgba);
// A stretched place with margins (left, right, top, bottom).
UiPlace UiFill(glm::vec4 margins = glm::vec4(0));

class UiBuilder {
 public:
  static inline const glm::vec4 kPanelColor = UiColor(0x1C2433E6);
  static inline const glm::vec4 kButtonColor = UiColor(0xF5A623FF);
  static inline const glm::vec4 kTextColor = UiColor(0xFFFFFFFF);

  // A root object with a full-screen canvas.
  static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, float matchWidthOrHeight = 0.5f,
                            glm::vec2 referenceResolution = {1920, 1080});
  // An empty rectangle, to group or lay out other elements.
  static RectTransform* MakeRect(UiParent parent, const std::string& name, UiPlace place = UiFill());
  // A coloured (optionally rounded) rectangle; fills the parent unless placed.
  static Image* MakePanel(UiParent parent, const std::string& name, UiPlace place = UiFill(),
                          glm::vec4 color = kPanelColor, float cornerRadius = 0);
  // A picture from content/ ("ui/coin.png"), keeping its aspect.
  static Image* MakeImage(UiParent parent, const std::string& name, const std::string& sprite, UiPlace place = {},
                          glm::vec4 color = {1, 1, 1, 1});
  static Text* MakeLabel(UiParent parent, const std::string& name, const std::string& text, UiPlace place = UiFill(),
                         float fontSize = 36, TextAnchor alignment = TextAnchor::MiddleCenter,
                         glm::vec4 color = kTextColor);
  // A rounded button with a bold label child named "Label".
  static Button* MakeButton(UiParent parent, const std::string& name, const std::string& label,
                            UiPlace place = {UiAnchor::Center, {0, 0}, {320, 100}}, glm::vec4 color = kButtonColor);
  // A check box with its label to the right (child "Label").
  static Toggle* MakeToggle(UiParent parent, const std::string& name, const std::string& label, bool isOn = true,
                            UiPlace place = {UiAnchor::Center, {0, 0}, {420, 70}});
  static Slider* MakeSlider(UiParent parent, const std::string& name, float minValue = 0, float maxValue = 1,
                            float value = 0, UiPlace place = {UiAnchor::Center, {0, 0}, {500, 48}});
  // A scrolling list: items go under `scroll->content` (child "Content"), which lays them out
  // (a column, a row for Horizontal, or a grid) and grows to hold them.
  static ScrollRect* MakeScrollList(UiParent parent, const std::string& name, UiPlace place = UiFill(),
                                    LayoutGroup::Kind kind = LayoutGroup::Kind::Vertical, float spacing = 16);

  // Pins an element (any component on it) to its parent.
  static RectTransform* Place(Component* element, UiPlace place);
  // The label of a button made by MakeButton (or any Text under it).
  static Text* LabelOf(Component* widget);
};
