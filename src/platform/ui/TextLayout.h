#pragma once
// Lines and glyph positions of a label, for drawing and for measuring. Positions are in the
// units of the sizes given (canvas units for measuring, pixels for drawing); y grows downwards
// from the top of the text block.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/RichText.h"

// Glyph measures of the fonts in use.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual float Advance(char32_t c, float size, bool bold) const = 0;
  virtual float Ascent(float size) const = 0;   // above the baseline, positive
  virtual float Descent(float size) const = 0;  // below the baseline, positive
};

// Fixed proportions, used when no font is loaded (headless runs, tests): deterministic.
class FallbackTextMetrics : public TextMetrics {
 public:
  float Advance(char32_t c, float size, bool bold) const override;
  float Ascent(float size) const override { return size * 0.8f; }
  float Descent(float size) const override { return size * 0.2f; }
};

// The metrics measuring uses: the loaded fonts once the UI system has them, else the fallback.
const TextMetrics& ActiveTextMetrics();
void SetActiveTextMetrics(const TextMetrics* metrics);

struct LaidGlyph {
  char32_t c = 0;
  float x = 0;        // from the start of its line
  float advance = 0;
  float size = 0;
  bool bold = false;
  glm::vec4 color{1};
};

struct LaidLine {
  int first = 0, count = 0;  // glyphs
  float width = 0;           // without trailing spaces
  float top = 0;             // from the top of the block
  float ascent = 0, descent = 0, height = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<LaidLine> lines;
  float width = 0, height = 0;
};

struct TextLayoutRequest {
  std::string_view text;
  bool rich = true;
  RichStyle style;
  float maxWidth = 0;  // 0: break only at explicit line breaks
  float lineSpacing = 1;
  float scale = 1;  // multiplies every size (the style's and <size> tags'): canvas units to pixels
};

// Lays the text out into `out`, reusing its storage.
void LayoutText(const TextLayoutRequest& request, const TextMetrics& metrics, TextLayout& out);

// Characters after which (or before which) a line may break without a space: CJK scripts.
bool IsCjk(char32_t c);
// Decodes one UTF-8 character at `i`, moving `i` past it (U+FFFD for broken bytes).
char32_t DecodeUtf8(std::string_view s, std::size_t& i);
