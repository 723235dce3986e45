#include <gtest/gtest.h>

#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace {

TEST(RichTextTest, StripRemovesTagsButKeepsTextThatOnlyLooksLikeOne) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Well-formed tags go even when their name is unknown, but a bracket that opens no tag stays as
  // text, and so does a tag that is never closed with a bracket. In the doubled case the outer
  // brackets survive and the tag between them is removed.
  for (Case c : {
           Case{"<b>BEST</b> TIME", "BEST TIME"},
           Case{"<color=#FF8800>+250</color> coins", "+250 coins"},
           Case{"<size=48>Big</size><size=12>small</size>", "Bigsmall"},
           Case{"<material=2>x</material><quad/>", "x"},  // unknown tags are dropped
           Case{"<color=\"red\">warm</color>", "warm"},
           Case{"a < b and c > d", "a < b and c > d"},
           Case{"I <3 cars", "I <3 cars"},
           Case{"<Press Start>", "<Press Start>"},
           Case{"unclosed <b", "unclosed <b"},
           Case{"<<b>x</b>>", "<x>"},
           Case{"", ""},
       }) {
    EXPECT_EQ(RichText::Strip(c.in), c.out) << c.in;
  }
}

TEST(RichTextTest, ParseGivesStyledRunsWithNesting) {
  RichStyle base;
  base.color = {1, 1, 1, 1};
  base.size = 30;
  std::vector<RichSpan> spans;
  RichText::Parse("A<b>B<color=#ff000080>C<size=60>D</size></color></b>E", base, spans);
  // A new run starts wherever the style changes, and the tags themselves leave no empty runs.
  ASSERT_EQ(spans.size(), 5u);
  EXPECT_EQ(spans[0].text, "A");
  EXPECT_FALSE(spans[0].style.bold);
  EXPECT_EQ(spans[1].text, "B");
  EXPECT_TRUE(spans[1].style.bold);
  EXPECT_EQ(spans[2].text, "C");
  EXPECT_NEAR(spans[2].style.color.r, 1, 1e-6);
  EXPECT_NEAR(spans[2].style.color.g, 0, 1e-6);
  // The last two of eight hex digits are the alpha: 0x80 is 128.
  EXPECT_NEAR(spans[2].style.color.a, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(spans[2].style.size, 30);
  EXPECT_EQ(spans[3].text, "D");
  EXPECT_FLOAT_EQ(spans[3].style.size, 60);
  // The inner run keeps the bold set two levels out, since a tag changes one property and inherits
  // the rest.
  EXPECT_TRUE(spans[3].style.bold);
  EXPECT_EQ(spans[4].text, "E");
  EXPECT_FALSE(spans[4].style.bold);
  // Closing the tags brings the base style back exactly.
  EXPECT_EQ(spans[4].style.color, base.color);
  EXPECT_FLOAT_EQ(spans[4].style.size, 30);
}

TEST(RichTextTest, BadValuesKeepTheCurrentStyleAndStrayClosersAreHarmless) {
  RichStyle base;
  base.size = 20;
  std::vector<RichSpan> spans;
  // The first two closers have nothing to close. The bad colour and the negative size change
  // nothing, yet their tags are still removed from the text.
  RichText::Parse("</b></color>x<color=#zzz>y</color><size=-3>z</size>", base, spans);
  // The three runs stay apart although their styles are equal.
  ASSERT_EQ(spans.size(), 3u);
  for (const RichSpan& s : spans) {
    EXPECT_FALSE(s.style.bold);
    EXPECT_EQ(s.style.color, base.color);
    EXPECT_FLOAT_EQ(s.style.size, 20);
  }
}

TEST(RichTextTest, ParseColorForms) {
  glm::vec4 c;
  ASSERT_TRUE(RichText::ParseColor("#BE0A00", c));
  // 0xBE is 190 and 0x0A is 10; six digits leave the alpha at 1.
  EXPECT_NEAR(c.r, 190 / 255.0f, 1e-6);
  EXPECT_NEAR(c.g, 10 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(c.a, 1);
  ASSERT_TRUE(RichText::ParseColor("#0f0", c));
  // In the three-digit form an f means a full 1, not 15 / 255.
  EXPECT_EQ(c, glm::vec4(0, 1, 0, 1));
  ASSERT_TRUE(RichText::ParseColor("Yellow", c));
  // Five digits fit none of the forms.
  EXPECT_FALSE(RichText::ParseColor("#12345", c));
  EXPECT_FALSE(RichText::ParseColor("chartreuse-ish", c));
}

// Holds one layout that Lay fills, so a later call in the same test replaces the earlier result.
class TextLayoutTest : public ::testing::Test {
 protected:
  FallbackTextMetrics metrics;  // 0.55 em per character, ascent 0.8 em, descent 0.2 em
  TextLayout layout;
  // A maxWidth of 0 means no wrapping.
  void Lay(std::string_view text, float size, float maxWidth, bool rich = true) {
    TextLayoutRequest r;
    r.text = text;
    r.rich = rich;
    r.style.size = size;
    r.maxWidth = maxWidth;
    LayoutText(r, metrics, layout);
  }
  // Rebuilds a line's text from its slice of the glyph list. The code points are cut down to char,
  // so this works for ASCII text; the Japanese test looks at counts and code points instead.
  std::string Line(int i) const {
    std::string s;
    const LaidLine& l = layout.lines[static_cast<std::size_t>(i)];
    for (int k = l.first; k < l.first + l.count; ++k) s += static_cast<char>(layout.glyphs[static_cast<std::size_t>(k)].c);
    return s;
  }
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndKeepsExplicitBreaks) {
  Lay("FREE COINS DAILY\nGO", 20, 11 * 11);  // 11 characters of 11 units fit
  ASSERT_EQ(layout.lines.size(), 3u);
  // The space at the break still belongs to the line, though its width is left out below.
  EXPECT_EQ(Line(0), "FREE COINS ");
  EXPECT_EQ(Line(1), "DAILY");
  EXPECT_EQ(Line(2), "GO");
  EXPECT_FLOAT_EQ(layout.lines[0].width, 10 * 11);  // the trailing space does not count
  EXPECT_FLOAT_EQ(layout.lines[1].top, 20);
  EXPECT_FLOAT_EQ(layout.height, 60);
  EXPECT_FLOAT_EQ(layout.glyphs[static_cast<std::size_t>(layout.lines[1].first)].x, 0);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineBreaksInside) {
  Lay("SUPERCALIFRAGILISTIC", 20, 55);  // 5 characters per line
  // 20 letters at 5 a line. Five letters measure exactly 55, so a line that just fits must not
  // break early.
  ASSERT_EQ(layout.lines.size(), 4u);
  EXPECT_EQ(Line(0), "SUPER");
  EXPECT_EQ(Line(3), "ISTIC");
}

TEST_F(TextLayoutTest, JapaneseBreaksBetweenCharacters) {
  Lay("\xE3\x81\x8A\xE3\x82\x81\xE3\x81\xA7\xE3\x81\xA8\xE3\x81\x86", 20, 45);  // five kana, 20 units each
  // Two kana take 40 of the 45 units and a third would need 60, so the lines hold 2, 2 and 1
  // without any space to break at.
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[0].count, 2);
  EXPECT_EQ(layout.lines[2].count, 1);
  EXPECT_EQ(layout.glyphs[0].c, U'\u304A');
}

TEST_F(TextLayoutTest, SizeTagsGrowTheLineAndScaleMultipliesEverySize) {
  Lay("a<size=40>B</size>", 20, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  // The tallest run sets the line's ascent: 0.8 * 40.
  EXPECT_FLOAT_EQ(layout.lines[0].ascent, 32);
  EXPECT_FLOAT_EQ(layout.width, 11 + 22);
  TextLayoutRequest r;
  r.text = "a<size=40>B</size>";
  r.style.size = 20;
  r.scale = 0.5f;
  LayoutText(r, metrics, layout);
  // The scale applies to the size given in the tag as well as to the base size.
  EXPECT_FLOAT_EQ(layout.width, (11 + 22) * 0.5f);
  EXPECT_FLOAT_EQ(layout.height, 20);
}

TEST_F(TextLayoutTest, BrokenUtf8BecomesReplacementCharacters) {
  // 0xC3 opens a two-byte sequence that the text ends before completing; it becomes one
  // replacement glyph and is not dropped.
  Lay("a\xC3", 20, 0, false);
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[1].c, U'\uFFFD');
  std::size_t i = 0;
  EXPECT_EQ(DecodeUtf8("\xE2\x98\x85", i), U'\u2605');
  // The index moves past all three bytes of the character, ready for the next one.
  EXPECT_EQ(i, 3u);
}

}  // namespace
