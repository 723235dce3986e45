#pragma once
// Interface widgets. They hold what they show; the UI system draws every active one (desktop)
// and delivers pointer input to the interactive ones. Bots and tests press them with Click()
// and friends, which behave exactly like a pointer press.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Graphic : public Component {
 public:
  glm::vec4 color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Alpha of this graphic times every CanvasGroup above it.
  float EffectiveAlpha() const;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // A picture under content/ (e.g. "ui/loading_0.png"); empty draws a plain rectangle.
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float cornerRadius = 0;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

 private:
  float fillAmount_ = 1;
};

// A text label. Rich text tags <b>, <i>, <color=#rrggbb> and <size=n> are understood when
// `richText` is set.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 32;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = false;
  Text() { raycastTarget = false; }
};

class Selectable : public Component {
 public:
  bool interactable = true;
  // Interactable here and in every CanvasGroup above, and active.
  bool IsInteractable() const;
};

class Button : public Selectable {
 public:
  Event<> onClick;
  // Presses the button as a pointer would; false (and nothing happens) when it cannot be pressed.
  bool Click();
};

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  bool Click();  // flips it

 private:
  bool isOn_ = true;
};

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

 private:
  float Clamp(float v) const;
  float value_ = 0;
};

class RectTransform;

class ScrollRect : public Component {
 public:
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  // 0..1 along each axis; (0, 1) is the top left.
  glm::vec2 normalizedPosition{0, 1};
  Event<glm::vec2> onValueChanged;
};

// Children laid out in a row, a column or a grid; the UI system applies it before drawing, and
// LayoutRebuilder applies it at once.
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
};

// Resizes its element to fit its laid-out children.
class ContentSizeFitter : public Component {
 public:
  bool horizontalFit = false;
  bool verticalFit = true;
};

// Keeps its element's width-to-height ratio.
class AspectRatioFitter : public Component {
 public:
  enum class Mode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
  Mode aspectMode = Mode::None;
  float aspectRatio = 1;
};

class LayoutRebuilder {
 public:
  static void ForceRebuildLayoutImmediate(RectTransform* root);
};
