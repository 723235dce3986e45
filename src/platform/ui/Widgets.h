#pragma once
// Interface widgets. They hold what they show; the UI system draws every active one (desktop)
// and delivers pointer input to the interactive ones. Bots and tests press them with Click()
// and friends, which behave exactly like a pointer press.
//
// Drawing order is hierarchy order: a parent before its children, earlier siblings before later
// ones, so later siblings are on top. Pointer hits go to the top-most raycast target and then up
// the hierarchy to the first Selectable or ScrollRect.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class RectTransform;

// ---------------------------------------------------------------------------------------------
// Graphics

class Graphic : public Component {
 public:
  glm::vec4 color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Alpha of this graphic times every CanvasGroup above it.
  float EffectiveAlpha() const;
  // An extra opacity that widgets drive (a toggle hides its checkmark with it), kept apart from
  // `color` so that the colour a screen set is never lost.
  float rendererAlpha() const { return rendererAlpha_; }
  void SetRendererAlpha(float a) { rendererAlpha_ = a; }

 private:
  float rendererAlpha_ = 1;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // Fill origins:
  //   Horizontal  0 left, 1 right             Vertical   0 bottom, 1 top
  //   Radial90    corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
  //   Radial180   edge 0 bottom, 1 left, 2 top, 3 right
  //   Radial360   edge 0 bottom, 1 right, 2 top, 3 left
  // Radial fills sweep clockwise from the origin when `fillClockwise` is set.

  // A picture under content/ (e.g. "ui/loading_0.png"); empty draws a plain rectangle.
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float cornerRadius = 0;
  // Sliced pictures: the unstretched border in picture pixels (left, bottom, right, top), drawn
  // at one canvas unit per pixel divided by the multiplier.
  glm::vec4 border{0};
  float pixelsPerUnitMultiplier = 1;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // clamped to 0..1; NaN counts as 0
  std::string_view TypeName() const override { return "Image"; }

 private:
  float fillAmount_ = 1;
};

// A text label. Rich text tags <b>, <i>, <color=#rrggbb[aa]> and <size=n> are understood when
// `richText` is set; other tags are left out of what is shown.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 32;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = false;
  bool wrap = true;          // break lines at the rectangle's width
  bool shrinkToFit = false;  // scale the text down until it fits its rectangle
  float lineSpacing = 1;
  Text() { raycastTarget = false; }

  // The text as shown: tags removed when rich.
  std::string DisplayedText() const;
  // Width and height the text needs, in canvas units, breaking lines at `maxWidth` when it
  // wraps (explicit line breaks only by default).
  glm::vec2 PreferredSize(float maxWidth = 0) const;
  std::string_view TypeName() const override { return "Text"; }
};

// ---------------------------------------------------------------------------------------------
// Selectables

class Selectable : public Component {
 public:
  enum class Transition { None, ColorTint };
  struct ColorBlock {
    glm::vec4 normal{1, 1, 1, 1};
    glm::vec4 highlighted{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
  };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  // The graphic tinted by the state; the Graphic on the same object when empty.
  Ref<Graphic> targetGraphic;

  // Interactable here and in every CanvasGroup above, and active and enabled.
  bool IsInteractable() const;
  // The tint for the current state (pressed and hovered come from the UI system).
  State CurrentState() const;
  glm::vec4 StateTint() const;

 private:
  friend struct SelectablePointerState;  // the UI system's pointer handling
  bool pointerDown_ = false;    // pressed by the pointer and not yet released
  bool pointerInside_ = false;  // the pointer is over it
};

class Button : public Selectable {
 public:
  Event<> onClick;
  // A Back or Close button: Esc and the pad's B press the last visible one of the focused canvas.
  bool isCancel = false;
  // The screen's main action (Play, Next): keyboard and pad focus starts on the last visible one.
  bool isDefault = false;
  // Presses the button as a pointer would; false (and nothing happens) when it cannot be pressed.
  bool Click();
  std::string_view TypeName() const override { return "Button"; }
};

class Toggle;

// At most one toggle of a group is on; with `allowSwitchOff` unset, the one that is on stays on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff();
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
  std::string_view TypeName() const override { return "ToggleGroup"; }

 private:
  friend class Toggle;
  void Add(Toggle* t);
  void Remove(Toggle* t);
  std::vector<Ref<Toggle>> toggles_;
};

// Without a `graphic`, the UI system draws a check box at the left of the toggle's rectangle;
// with one, that graphic is the checkmark and shows only while the toggle is on.
class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> graphic;
  glm::vec4 boxColor{1, 1, 1, 1};
  glm::vec4 checkColor{0.18f, 0.65f, 0.32f, 1};

  ~Toggle() override;
  bool isOn() const { return isOn_; }
  // Notifies only when the value changes; a group keeps its rule (see ToggleGroup).
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  bool Click();  // flips it, when interactable
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);
  // Shows or hides the checkmark graphic for the current value.
  void RefreshGraphic();
  std::string_view TypeName() const override { return "Toggle"; }

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify, bool byGroup = false);
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  glm::vec4 backgroundColor{0.16f, 0.18f, 0.22f, 1};
  glm::vec4 fillColor{0.98f, 0.72f, 0.12f, 1};
  glm::vec4 handleColor{1, 1, 1, 1};
  Event<float> onValueChanged;
  float value() const;
  // Clamps to min..max (rounded for whole numbers); notifies only when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  // The value under a point on the slider, given as 0..1 across its rectangle (x, y).
  float ValueAt(glm::vec2 normalizedPoint) const;
  std::string_view TypeName() const override { return "Slider"; }

 private:
  float Clamp(float v) const;
  float value_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Scrolling and clipping

// Children of an object with a RectMask2D are drawn and hit only inside its rectangle.
class RectMask2D : public Component {
 public:
  std::string_view TypeName() const override { return "RectMask2D"; }
};

// A view onto a larger `content`. `normalizedPosition` decides where the content sits: (0, 1)
// shows its top-left corner, (1, 0) its bottom-right. Children of the scroll view are clipped to
// its viewport (its own rectangle when `viewport` is empty).
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  // 0..1 along each axis; (0, 1) is the top left.
  glm::vec2 normalizedPosition{0, 1};
  float scrollSensitivity = 40;  // canvas units per wheel notch
  Event<glm::vec2> onValueChanged;

  // Clamps to 0..1 and notifies on a change.
  void SetNormalizedPosition(glm::vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition.x; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition.y}); }
  float verticalNormalizedPosition() const { return normalizedPosition.y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition.x, y}); }

  // Moves the content with a drag of `delta` canvas units (content follows the pointer).
  void Drag(glm::vec2 delta);
  // A mouse wheel turn: positive scrolls towards the top (or the left for a horizontal view).
  void Scroll(float notches);
  // Places the content for the current normalized position; the UI system does it every frame.
  void UpdateContent();
  // How far the content reaches beyond the viewport, in canvas units (0 when it fits).
  glm::vec2 HiddenSize() const;
  RectTransform* viewRect() const;
  std::string_view TypeName() const override { return "ScrollRect"; }
};

// ---------------------------------------------------------------------------------------------
// Layout

// Children laid out in a row, a column or a grid; the UI system applies it before drawing, and
// LayoutRebuilder applies it at once. Only active children take part, in child order; each is
// anchored to the group's top-left corner and keeps its size unless a force-expand or the grid's
// cell size sets it.
class LayoutGroup : public Component {
 public:
  enum class Kind { Horizontal, Vertical, Grid };
  Kind kind = Kind::Vertical;
  float spacing = 0;
  glm::vec4 padding{0};  // left, right, top, bottom
  glm::vec2 cellSize{100, 100};
  int constraintCount = 0;  // grid: fixed number of columns, 0 = as many as fit
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  // Where the block of children sits when it is smaller than the group.
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Positions (and where asked, sizes) the children.
  void SetLayout();
  // The size the group needs for its children, padding included.
  glm::vec2 PreferredSize() const;
  // The grid's column count for a given width.
  int GridColumns(float width, int childCount) const;
  std::string_view TypeName() const override { return "LayoutGroup"; }
};

// Per-child layout wishes: leave the child out, or give its size along an axis (-1 = own size).
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float preferredWidth = -1;
  float preferredHeight = -1;
  std::string_view TypeName() const override { return "LayoutElement"; }
};

// Resizes its element to fit its laid-out children (or its text).
class ContentSizeFitter : public Component {
 public:
  bool horizontalFit = false;
  bool verticalFit = true;
  void SetLayout();
  std::string_view TypeName() const override { return "ContentSizeFitter"; }
};

// Keeps its element's width-to-height ratio.
class AspectRatioFitter : public Component {
 public:
  enum class Mode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
  Mode aspectMode = Mode::None;
  float aspectRatio = 1;
  void SetLayout();
  std::string_view TypeName() const override { return "AspectRatioFitter"; }
};

class LayoutRebuilder {
 public:
  // Lays out `root` and everything under it now: sizes bottom-up (fitters), then positions
  // top-down (groups, aspect fitters, scroll contents).
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // The same for an object's whole tree (a canvas root without a RectTransform, too).
  static void ForceRebuildLayoutImmediate(GameObject* root);
};
