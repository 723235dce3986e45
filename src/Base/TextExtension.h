#pragma once
// Counting a number up (or down) on a label.
#include <functional>
#include <string>

class Text;

class TextExtension {
 public:
  // Over 0.5 s with the format "#0".
  static void DONumber(Text* text, float startValue, float endValue, std::function<void()> actionOnDone = {});
  // Finishes at once any count-up still running on the text (and its pop), tweens the number
  // from startValue to endValue over duration writing it in `format` each step, then pops the
  // label to 110 % in 0.125 s and back in 0.25 s and runs actionOnDone. Nothing without a text.
  static void DONumber(Text* text, float startValue, float endValue, float duration, const std::string& format,
                       std::function<void()> actionOnDone = {});

  // A number in a numeric format: "#0" and "0" whole numbers, "#0.0", "0.00" ... that many
  // decimals, a "," in the integer part ("#,##0") groups thousands. Rounds half away from 0.
  static std::string Format(double value, const std::string& format);
};
