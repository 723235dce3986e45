/*
 * Formats numbers for labels and animates a label from one number to another, ending with a scale
 * pop. The count-up tween targets the text and both pop steps target its transform, so a new call
 * can finish them in that order. The tween callbacks hold a Ref to the label and test it before
 * they touch it, because the tweens run on after the call returns.
 */
#include "Base/TextExtension.h"

#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Tween.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr float kPopScale = 1.1f;
constexpr float kPopUp = 0.125f;
constexpr float kPopDown = 0.25f;

// A comma goes in wherever the digits left are a multiple of three: "1234567" gets one with 6 left
// and one with 3 left, giving "1,234,567".
std::string Group(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[static_cast<std::size_t>(i)];
  }
  return out;
}

// Finishes whatever was still running on the label: the count-up, then its pop in both steps
// (completing one step starts the next, so keep going until nothing is left).
void FinishRunning(Text* text) {
  Tweens::Complete(text);
  // The bound ends the loop even if a done action keeps starting new tweens on the same transform.
  for (int guard = 0; guard < 8 && Tweens::Complete(&text->transform()) > 0; ++guard) {
  }
}

}  // namespace

std::string TextExtension::Format(double value, const std::string& format) {
  auto dot = format.find('.');
  int decimals = 0;
  // '0' and '#' count alike, so "0.0#" writes 1.5 as "1.50".
  if (dot != std::string::npos)
    for (std::size_t i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) ++decimals;
  bool grouping = format.substr(0, dot).find(',') != std::string::npos;
  double scale = std::pow(10.0, decimals);
  // Rounding works on the absolute value, so -2.5 with "0" becomes 3 and then "-3".
  double rounded = std::round(std::fabs(value) * scale) / scale;
  // The sign is dropped when nothing is left after rounding: -0.3 with "0" gives "0", not "-0".
  bool negative = value < 0 && rounded > 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string s = buf;
  if (grouping) {
    auto point = s.find('.');
    s = Group(s.substr(0, point)) + (point == std::string::npos ? "" : s.substr(point));
  }
  return negative ? "-" + s : s;
}

void TextExtension::DONumber(Text* text, float startValue, float endValue, std::function<void()> actionOnDone) {
  DONumber(text, startValue, endValue, 0.5f, "#0", std::move(actionOnDone));
}

void TextExtension::DONumber(Text* text, float startValue, float endValue, float duration, const std::string& format,
                             std::function<void()> actionOnDone) {
  if (!text) return;
  // This must come before the start value is written, or the earlier run's last step would
  // overwrite it. The earlier run's done action also runs here.
  FinishRunning(text);
  Ref<Text> label(text);
  // The label holds only text, so getter and setter share the running number through this pointer,
  // which lives as long as the tween's callbacks.
  auto number = std::make_shared<float>(startValue);
  text->text = Format(startValue, format);
  Transform* transform = &text->transform();
  Tweens::To([number] { return *number; },
             [number, label, format](const float& v) {
               *number = v;
               if (label) label->text = Format(v, format);
             },
             endValue, duration)
      .SetTarget(text)
      .SetLink(text)
      .OnComplete([label, transform, done = std::move(actionOnDone)]() mutable {
        // If the label is gone the chain ends here, without the pop and without the done action.
        if (!label) return;
        auto get = [label] { return label ? label->transform().localScale() : glm::vec3(1); };
        auto set = [label](const glm::vec3& s) {
          if (label) label->transform().SetLocalScale(s);
        };
        Tweens::To(get, set, glm::vec3(kPopScale), kPopUp)
            .SetEase(Ease::InCubic)
            .SetTarget(transform)
            .SetLink(label.get())
            .OnComplete([get, set, transform, label, done = std::move(done)]() mutable {
              // The done action is handed on to this second step, so it runs after the label is
              // back at scale 1.
              Tweens::To(get, set, glm::vec3(1), kPopDown)
                  .SetEase(Ease::OutCubic)
                  .SetTarget(transform)
                  .SetLink(label.get())
                  .OnComplete(std::move(done));
            });
      });
}
