#pragma once
// Rich text as labels understand it: <b>, <i>, <color=#rrggbb[aa]> (or a colour name) and
// <size=n> (canvas units), each closed by its </...>. Any other tag is dropped from what is
// shown; a '<' that does not start a tag is shown as it is.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct RichStyle {
  glm::vec4 color{1, 1, 1, 1};
  float size = 32;
  bool bold = false;
  bool italic = false;
};

// A run of shown text (pointing into the source) and its style.
struct RichSpan {
  std::string_view text;
  RichStyle style;
};

class RichText {
 public:
  // Splits `source` into styled runs; `out` is cleared first and reused.
  static void Parse(std::string_view source, const RichStyle& base, std::vector<RichSpan>& out);
  // The shown text with every tag removed.
  static std::string Strip(std::string_view source);
  // "#rgb", "#rrggbb", "#rrggbbaa" or a basic colour name; false when it is none of these.
  static bool ParseColor(std::string_view value, glm::vec4& out);
};
