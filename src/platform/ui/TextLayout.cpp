/*
 * Turns UTF-8 text into positioned glyphs and lines, for measuring and for drawing. LayoutText
 * splits rich text into styled spans, decodes them and feeds each character to a LineBuilder,
 * which wraps as it goes; its Finish call must come last, because it closes the open line and
 * computes the tops and the total size. Text::PreferredSize runs the same layout with the active
 * metrics, which are the fallback proportions until others are set.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/Widgets.h"

namespace {
const TextMetrics*& Active() {
  static const TextMetrics* active = nullptr;
  return active;
}
}  // namespace

// A bold Latin letter at size 40 advances 40 * 0.55 * 1.05 = 23.1.
float FallbackTextMetrics::Advance(char32_t c, float size, bool bold) const {
  float w = IsCjk(c) ? 1.0f : 0.55f;
  return size * w * (bold ? 1.05f : 1.0f);
}

const TextMetrics& ActiveTextMetrics() {
  static const FallbackTextMetrics fallback;
  return Active() ? *Active() : fallback;
}

// Only the pointer is kept, so the metrics must outlive their use here; null brings the fallback
// back.
void SetActiveTextMetrics(const TextMetrics* metrics) { Active() = metrics; }

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// Needs i < s.size(). Each path moves i by at least one byte, which is what lets AddRun's loop end
// on broken input.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte's top bits give the number of bytes that follow: 110 means one, 1110 two, 11110
  // three. Anything else, such as a stray continuation byte, is invalid.
  int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 extra bytes. E2 82 AC
  // starts as 2, becomes 0x82, then 0x20AC.
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) {
      // Skips just the lead byte, so that a valid character right after a cut-off sequence is
      // still decoded.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += extra + 1;
  return c;
}

namespace {

// Builds lines glyph by glyph, breaking at spaces (and around CJK characters) when a line
// would pass the width.
class LineBuilder {
 public:
  LineBuilder(const TextLayoutRequest& r, const TextMetrics& m, TextLayout& out) : req_(r), metrics_(m), out_(out) {
    out_.glyphs.clear();
    out_.lines.clear();
  }

  void Add(char32_t c, const RichStyle& style) {
    if (c == '\r') return;
    if (c == '\n') return EndLine(static_cast<int>(out_.glyphs.size()));
    if (c == '\t') c = ' ';
    float size = style.size * req_.scale;
    float adv = metrics_.Advance(c, size, style.bold);
    int index = static_cast<int>(out_.glyphs.size());
    // Spaces never start a wrap, so they may hang past the edge. A line keeps at least one glyph,
    // however narrow the width, and the small tolerance stops rounding from wrapping text that
    // fits exactly.
    if (req_.maxWidth > 0 && c != ' ' && index > lineStart_ && pen_ + adv > req_.maxWidth + 1e-3f) {
      // Makes the cut fall right before this character instead of at an earlier space.
      if (IsCjk(c)) breakAfter_ = index - 1;
      Break(index);
      index = static_cast<int>(out_.glyphs.size());
    }
    if (IsCjk(c) && index > lineStart_) breakAfter_ = index - 1;
    out_.glyphs.push_back({c, pen_, adv, size, style.bold, style.color});
    pen_ += adv;
    if (c == ' ' || IsCjk(c)) breakAfter_ = index;
  }

  void Finish() {
    // Runs even when no glyph is pending, so empty text still has one line, and text ending in a
    // line break has an empty last one.
    EndLine(static_cast<int>(out_.glyphs.size()));
    float top = 0, width = 0;
    for (LaidLine& line : out_.lines) {
      line.top = top;
      top += line.height;
      width = std::max(width, line.width);
    }
    out_.width = width;
    out_.height = top;
  }

 private:
  // Starts a new line before glyph `index`: after the last break point when there is one,
  // else right here (a word longer than the line).
  void Break(int index) {
    // With "ab cd" overflowing at 'd', the space at index 2 is the break point, so the cut is 3
    // and 'c' moves down with it. EndLine resets breakAfter_ to -1, which can't pass this test.
    int cut = breakAfter_ >= lineStart_ ? breakAfter_ + 1 : index;
    EndLine(cut);
    // The glyphs already past the cut move to the new line.
    float shift = cut < static_cast<int>(out_.glyphs.size()) ? out_.glyphs[cut].x : 0;
    // Moved glyphs at x 50 and 60, each 10 wide, land at 0 and 10 and leave the pen at 20, where
    // the pending glyph goes.
    pen_ = 0;
    for (int k = cut; k < static_cast<int>(out_.glyphs.size()); ++k) {
      out_.glyphs[k].x -= shift;
      pen_ = out_.glyphs[k].x + out_.glyphs[k].advance;
    }
  }

  // Closes the line holding glyphs [lineStart_, end).
  void EndLine(int end) {
    LaidLine line;
    line.first = lineStart_;
    line.count = end - lineStart_;
    float ascent = 0, descent = 0;
    float width = 0;
    for (int k = line.first; k < end; ++k) {
      const LaidGlyph& g = out_.glyphs[k];
      ascent = std::max(ascent, metrics_.Ascent(g.size));
      descent = std::max(descent, metrics_.Descent(g.size));
      // Trailing spaces don't count, but a space between words does, through the x of the next
      // glyph.
      if (g.c != ' ') width = g.x + g.advance;
    }
    // A line without glyphs has no sizes to measure, so it takes the height of the base style.
    if (line.count == 0) {
      ascent = metrics_.Ascent(req_.style.size * req_.scale);
      descent = metrics_.Descent(req_.style.size * req_.scale);
    }
    line.width = width;
    line.ascent = ascent;
    line.descent = descent;
    line.height = (ascent + descent) * req_.lineSpacing;
    out_.lines.push_back(line);
    lineStart_ = end;
    breakAfter_ = -1;
    pen_ = 0;
  }

  const TextLayoutRequest& req_;
  const TextMetrics& metrics_;
  TextLayout& out_;
  int lineStart_ = 0;
  int breakAfter_ = -1;
  float pen_ = 0;
};

void AddRun(LineBuilder& b, std::string_view run, const RichStyle& style) {
  for (std::size_t i = 0; i < run.size();) b.Add(DecodeUtf8(run, i), style);
}

}  // namespace

void LayoutText(const TextLayoutRequest& request, const TextMetrics& metrics, TextLayout& out) {
  LineBuilder builder(request, metrics, out);
  if (request.rich) {
    static thread_local std::vector<RichSpan> spans;
    RichText::Parse(request.text, request.style, spans);
    for (const RichSpan& s : spans) AddRun(builder, s.text, s.style);
  } else {
    AddRun(builder, request.text, request.style);
  }
  builder.Finish();
}

// ---------------------------------------------------------------------------------------------
// Text (measuring lives with the layout)

std::string Text::DisplayedText() const { return richText ? RichText::Strip(text) : text; }

glm::vec2 Text::PreferredSize(float maxWidth) const {
  static thread_local TextLayout layout;
  TextLayoutRequest r;
  r.text = text;
  r.rich = richText;
  r.style.size = fontSize;
  r.style.bold = bold;
  r.style.color = color;
  // A width of 0 turns wrapping off in LayoutText. The scale stays at 1, so the result is in
  // canvas units.
  r.maxWidth = wrap ? maxWidth : 0;
  r.lineSpacing = lineSpacing;
  LayoutText(r, ActiveTextMetrics(), layout);
  return {layout.width, layout.height};
}
