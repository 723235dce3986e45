// Drawing through a real ImGui context and frame, without a GPU: the test reads the vertices
// and commands the UI system put on the background draw list.
#include <filesystem>
#include <vector>

#include <imgui.h>
#include <stb_image_write.h>

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiImGui.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"

namespace {

// The limits start inverted so that the first matching vertex replaces all four. With a count of 0
// they stay inverted and mean nothing, so check the count first where a colour may be absent.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int count = 0;
};

// Gives each test its own ImGui context, an empty temporary content folder and a texture backend
// that only counts. Tests build elements, call Frame and then look for vertices of an exact
// colour, so each element under test needs a colour nothing else in the frame uses.
class UiDrawTest : public UiTest {
 protected:
  ImGuiContext* context = nullptr;
  TempDir content;
  std::filesystem::path oldContent;
  int uploads = 0, releases = 0;

  void SetUp() override {
    UiTest::SetUp();
    // Kept because the content folder is shared state that TearDown has to put back. Tests that
    // need the real content, such as the locale files, reach it through this path.
    oldContent = Resources::ContentDir();
    Resources::SetContentDir(content.path());
    context = ImGui::CreateContext();
    // Tests run side by side in one folder: a shared layout file would be read while another writes it.
    ImGui::GetIO().IniFilename = nullptr;
    Display(1920, 1080);
    // Stands in for the GPU. Ids are 100 plus the upload count, so the first picture uploaded in a
    // test has id 101.
    UiSystem::SetTextureBackend(
        [this](const unsigned char*, int w, int h) { return UiTexture{static_cast<std::uintptr_t>(100 + ++uploads), w, h}; },
        [this](const UiTexture&) { ++releases; });
  }
  void TearDown() override {
    // The backend's lambdas capture this fixture, so they are taken out before it goes. The fonts
    // are reset before DestroyContext because the context owns the font atlas and frees it.
    UiSystem::SetTextureBackend({}, {});
    UiSystem::ResetFonts();
    ImGui::DestroyContext(context);
    Resources::SetContentDir(oldContent);
    UiTest::TearDown();
  }

  // Sets the size in both places that hold it, Screen for the canvas layout and ImGui for the
  // frame. A test may call it again to change the resolution.
  void Display(int w, int h) {
    Screen::SetSize(w, h);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    io.DeltaTime = 1.0f / 60;
    unsigned char* px = nullptr;
    int tw = 0, th = 0;
    // NewFrame needs a built font atlas, and there is no renderer here to ask for one. The pixels
    // themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&px, &tw, &th);
  }

  // Runs one ImGui frame with the interface drawn and returns the background list.
  const ImDrawList& Frame() {
    // The returned list belongs to ImGui and is refilled in the next frame, so finish checking it
    // before calling Frame again.
    ImGui::NewFrame();
    UiSystem::Draw();
    ImGui::Render();
    return *ImGui::GetBackgroundDrawList();
  }

  // Matches the packed colour exactly: a tint or a changed alpha makes a vertex count as another
  // colour.
  static Box Bounds(const ImDrawList& dl, ImU32 color) {
    Box b;
    for (const ImDrawVert& v : dl.VtxBuffer) {
      if (v.col != color) continue;
      b.x0 = std::min(b.x0, v.pos.x);
      b.y0 = std::min(b.y0, v.pos.y);
      b.x1 = std::max(b.x1, v.pos.x);
      b.y1 = std::max(b.y1, v.pos.y);
      ++b.count;
    }
    return b;
  }
  // Vertices are appended in drawing order, so a lower index means drawn earlier and therefore
  // further back.
  static int FirstVertex(const ImDrawList& dl, ImU32 color) {
    for (int i = 0; i < dl.VtxBuffer.Size; ++i)
      if (dl.VtxBuffer[i].col == color) return i;
    return -1;
  }

  void WritePng(const std::string& relative, int w, int h) {
    std::filesystem::create_directories((content.path() / relative).parent_path());
    // Four channels of 200 for each pixel. The tests look at vertex colours and sizes, so the
    // picture's content does not matter.
    std::vector<unsigned char> px(static_cast<std::size_t>(w * h * 4), 200);
    ASSERT_TRUE(stbi_write_png((content.path() / relative).string().c_str(), w, h, 4, px.data(), w * 4));
  }
};

constexpr ImU32 kRed = IM_COL32(255, 0, 0, 255);
constexpr ImU32 kBlue = IM_COL32(0, 0, 255, 255);

TEST_F(UiDrawTest, PanelsDrawWhereTheirCanvasRectangleIsWithYDown) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  UiBuilder::MakePanel(canvas, "Red", {UiAnchor::BottomLeft, {100, 50}, {200, 100}}, {1, 0, 0, 1});
  Box b = Bounds(Frame(), kRed);
  // A plain panel is a single quad. Its canvas y range of 50 to 150 becomes 930 to 1030 once y
  // counts down from the top.
  ASSERT_EQ(b.count, 4);
  EXPECT_FLOAT_EQ(b.x0, 100);
  EXPECT_FLOAT_EQ(b.x1, 300);
  EXPECT_FLOAT_EQ(b.y0, 1080 - 150);
  EXPECT_FLOAT_EQ(b.y1, 1080 - 50);
}

TEST_F(UiDrawTest, CanvasScaleFactorTurnsUnitsIntoPixels) {
  // Replaces the size from SetUp. The canvas is 1920 units wide, so 2400 / 1920 = 1.25 and the 100
  // unit panel covers 125 pixels.
  Display(2400, 1080);
  Canvas* canvas = UiBuilder::MakeCanvas("C", 0, 0);  // match width: 1.25 pixels per unit
  UiBuilder::MakePanel(canvas, "Red", {UiAnchor::TopRight, {0, 0}, {100, 100}}, {1, 0, 0, 1});
  Box b = Bounds(Frame(), kRed);
  EXPECT_FLOAT_EQ(b.x0, 2400 - 125);
  EXPECT_FLOAT_EQ(b.x1, 2400);
  EXPECT_FLOAT_EQ(b.y0, 0);
  EXPECT_FLOAT_EQ(b.y1, 125);
}

TEST_F(UiDrawTest, HigherCanvasesAndLaterSiblingsDrawLater) {
  // The higher canvas is made first on purpose: if creation order decided, blue would come before
  // red.
  Canvas* top = UiBuilder::MakeCanvas("Top", 2);
  Canvas* bottom = UiBuilder::MakeCanvas("Bottom", 1);
  UiBuilder::MakePanel(top, "Blue", {}, {0, 0, 1, 1});
  UiBuilder::MakePanel(bottom, "Red", {}, {1, 0, 0, 1});
  const ImDrawList& dl = Frame();
  EXPECT_LT(FirstVertex(dl, kRed), FirstVertex(dl, kBlue));
  // The order is read again at each draw, so changing it on a live canvas swaps the two in the
  // next frame.
  top->sortingOrder = 0;
  const ImDrawList& again = Frame();
  EXPECT_GT(FirstVertex(again, kRed), FirstVertex(again, kBlue));
}

TEST_F(UiDrawTest, HiddenAndTransparentElementsDrawNothing) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  Image* faded = UiBuilder::MakePanel(canvas, "Faded", {}, {1, 0, 0, 1});
  auto* group = faded->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  Image* off = UiBuilder::MakePanel(canvas, "Off", {}, {1, 0, 0, 1});
  off->gameObject()->SetActive(false);
  EXPECT_EQ(Bounds(Frame(), kRed).count, 0);
  // Half of 255 is 127.5, which rounds to 128. The count of 4 also shows that the inactive panel
  // is still left out.
  group->alpha = 0.5f;
  EXPECT_EQ(Bounds(Frame(), IM_COL32(255, 0, 0, 128)).count, 4);
}

TEST_F(UiDrawTest, PressedButtonsAreTinted) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  UiBuilder::MakeButton(canvas, "Go", "GO", {UiAnchor::Center, {0, 0}, {300, 100}}, {1, 1, 1, 1});
  // Pressed and not released, so the button is still held when the frame is drawn.
  UiSystem::ProcessPointer({{960, 540}, true, true, false, 0});
  // The button is white, so its drawn colour is the pressed tint itself: 199 / 255 is about 0.78.
  ImU32 pressed = IM_COL32(199, 199, 199, 255);
  EXPECT_GT(Bounds(Frame(), pressed).count, 0);
}

TEST_F(UiDrawTest, FilledImagesDrawOnlyTheirShare) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  Image* bar = UiBuilder::MakePanel(canvas, "Bar", {UiAnchor::BottomLeft, {0, 0}, {400, 40}}, {1, 0, 0, 1});
  bar->type = Image::Type::Filled;
  // A quarter of the 400 unit width leaves 100 pixels.
  bar->SetFillAmount(0.25f);
  Box b = Bounds(Frame(), kRed);
  EXPECT_FLOAT_EQ(b.x1 - b.x0, 100);
  bar->fillMethod = Image::FillMethod::Radial360;
  bar->SetFillAmount(0.5f);  // the left half
  b = Bounds(Frame(), kRed);
  EXPECT_GT(b.count, 0);
  // The bar spans x 0 to 400, so the left half must end at 200, give or take a pixel and a half.
  EXPECT_NEAR(b.x1, 200, 1.5);
  bar->SetFillAmount(0);
  EXPECT_EQ(Bounds(Frame(), kRed).count, 0);
}

TEST_F(UiDrawTest, ScrollViewsClipTheirContent) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  ScrollRect* list = UiBuilder::MakeScrollList(canvas, "List", {UiAnchor::BottomLeft, {100, 100}, {400, 300}});
  // The row is 1000 high in a 300 high view, so it would spill over without clipping.
  UiBuilder::MakePanel(list->content.get(), "Row", {UiAnchor::Center, {0, 0}, {400, 1000}}, {1, 0, 0, 1});
  const ImDrawList& dl = Frame();
  bool clipped = false;
  // ClipRect holds left, top, right, bottom with y down. The view covers canvas y 100 to 400,
  // which is 680 to 980 here. Commands without elements are passed over, since they draw nothing.
  for (const ImDrawCmd& cmd : dl.CmdBuffer)
    if (cmd.ElemCount > 0 && cmd.ClipRect.x == 100 && cmd.ClipRect.z == 500 && cmd.ClipRect.y == 1080 - 400 &&
        cmd.ClipRect.w == 1080 - 100)
      clipped = true;
  EXPECT_TRUE(clipped);
}

TEST_F(UiDrawTest, PicturesUploadOnceAndMissingOnesWarnOnce) {
  WritePng("ui/box.png", 8, 4);
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  UiBuilder::MakeImage(canvas, "Box", "ui/box.png", {UiAnchor::Center, {0, 0}, {400, 400}});
  Image* missing = UiBuilder::MakeImage(canvas, "Gone", "ui/gone.png", {UiAnchor::Center, {0, 0}, {50, 50}});
  missing->color = {0, 0, 1, 1};
  // Has to exist before the first Frame, which is when the pictures are looked up and the warning
  // is logged.
  LogCapture log;
  const ImDrawList& dl = Frame();
  bool textured = false;
  for (const ImDrawCmd& cmd : dl.CmdBuffer)
    if (cmd.TextureId == reinterpret_cast<ImTextureID>(std::uintptr_t{101}) && cmd.ElemCount > 0) textured = true;
  EXPECT_TRUE(textured);
  // preserveAspect: an 8 x 4 picture in a 400 x 400 box is 400 x 200.
  Box b = Bounds(dl, IM_COL32(255, 255, 255, 255));
  EXPECT_FLOAT_EQ(b.y1 - b.y0, 200);
  EXPECT_EQ(Bounds(dl, kBlue).count, 4);  // the missing picture shows its colour
  // The second frame must neither upload the found picture again nor repeat the warning for the
  // missing one.
  Frame();
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(log.Count("Missing picture ui/gone.png"), 1);
  UiSystem::ReleaseTextures();
  // Only the picture that was uploaded is released; the missing one never had a texture.
  EXPECT_EQ(releases, 1);
}

// A loading screen's picture stayed uploaded for the whole run after its screen had gone.
TEST_F(UiDrawTest, LargePicturesGoWhenNotDrawnForAWhileAndComeBackWhenShown) {
  // The two sizes lie on either side of what counts as large: only the first is dropped when it
  // goes undrawn.
  WritePng("ui/loading.png", 1280, 720);
  WritePng("ui/icon.png", 128, 128);
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  Image* loading = UiBuilder::MakeImage(canvas, "Loading", "ui/loading.png", {UiAnchor::Center, {0, 0}, {400, 400}});
  Image* icon = UiBuilder::MakeImage(canvas, "Icon", "ui/icon.png", {UiAnchor::Center, {0, 0}, {50, 50}});
  Frame();
  ASSERT_EQ(uploads, 2);
  loading->gameObject()->SetActive(false);
  icon->gameObject()->SetActive(false);
  // Frames have to keep running for an unused picture to be noticed. At 1 / 60 s each, 60 frames
  // are one second, and the 200 that follow bring it to about 4.3 seconds.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(releases, 0) << "a second away is not long";
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(releases, 1) << "the loading picture goes, the icon stays";
  loading->gameObject()->SetActive(true);
  icon->gameObject()->SetActive(true);
  const ImDrawList& dl = Frame();
  // Two uploads at the start plus the loading picture again; the icon's texture was kept and is
  // reused.
  EXPECT_EQ(uploads, 3);
  EXPECT_GT(Bounds(dl, IM_COL32(255, 255, 255, 255)).count, 0);
  UiSystem::ReleaseTextures();
  // One release from the time away, plus the two textures live now.
  EXPECT_EQ(releases, 3);
}

TEST_F(UiDrawTest, TextsDrawGlyphsInsideTheirAlignedBox) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  Text* t = UiBuilder::MakeLabel(canvas, "Title", "<color=#ff0000>HELLO</color> WORLD",
                                 {UiAnchor::BottomLeft, {0, 0}, {800, 100}}, 40, TextAnchor::UpperRight);
  // The markup splits the label into two vertex colours, which lets each word be measured by
  // itself.
  Box red = Bounds(Frame(), kRed);
  Box white = Bounds(Frame(), IM_COL32(255, 255, 255, 255));
  EXPECT_EQ(red.count, 5 * 4);  // one quad per letter
  EXPECT_GT(white.count, 0);
  EXPECT_LT(red.x1, white.x0 + 1);  // HELLO before WORLD
  EXPECT_LE(white.x1, 800.5f);      // right-aligned inside the box
  // Together with the check above, this puts the right end of the text within 40 pixels of the
  // box's edge at 800.
  EXPECT_GT(white.x1, 760);
  EXPECT_GE(red.y0, 1080 - 100 - 0.5f);  // top-aligned
  EXPECT_LT(red.y1, 1080 - 40);
  t->text.clear();
  // The label is the only element, so an empty text must leave the whole list empty.
  EXPECT_EQ(Frame().VtxBuffer.Size, 0);
}

TEST_F(UiDrawTest, DrawWithoutAContextDoesNothing) {
  UiBuilder::MakePanel(UiBuilder::MakeCanvas("C"), "Red", {}, {1, 0, 0, 1});
  ImGuiContext* keep = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(nullptr);
  UiSystem::Draw();
  // Made current again before TearDown, which resets the fonts and destroys the context.
  ImGui::SetCurrentContext(keep);
  SUCCEED();
}

TEST_F(UiDrawTest, FontsLoadLatinBoldAndJapanese) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") ||
      !std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"))
    GTEST_SKIP() << "fonts not installed";
  FontOptions small;
  small.sizes = {24};
  small.cjkSizes = {24};
  UiSystem::InitFonts(small);
  ASSERT_TRUE(UiSystem::fontsReady());
  bool fake = true;
  const ImFont* kana = uiimgui::PickFont(U'\u3042', 24, false, fake);
  ASSERT_NE(kana, nullptr);
  // FindGlyphNoFallback gives null for a glyph the font lacks, where FindGlyph would hand out the
  // replacement glyph and hide the gap.
  EXPECT_NE(kana->FindGlyphNoFallback(0x3042), nullptr);
  const ImFont* bold = uiimgui::PickFont('A', 24, true, fake);
  EXPECT_FALSE(fake);
  EXPECT_NE(bold, uiimgui::PickFont('A', 24, false, fake));
  // Measuring uses the loaded fonts now, and the fixed proportions again once they are gone.
  FallbackTextMetrics fallback;
  // A narrow letter shows the difference: its advance in the real font is not the one the fixed
  // proportions give.
  EXPECT_NE(ActiveTextMetrics().Advance('i', 24, false), fallback.Advance('i', 24, false));
  UiSystem::ResetFonts();
  EXPECT_FLOAT_EQ(ActiveTextMetrics().Advance('i', 24, false), fallback.Advance('i', 24, false));
}

// The window builds the Japanese glyphs only once some text asks for one.
TEST_F(UiDrawTest, JapaneseGlyphsCanWaitUntilTextNeedsThem) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") ||
      !std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"))
    GTEST_SKIP() << "fonts not installed";
  FontOptions lazy;
  lazy.sizes = {24};
  lazy.cjkSizes = {24};
  lazy.cjkWhenNeeded = true;
  UiSystem::InitFonts(lazy);
  ASSERT_TRUE(UiSystem::fontsReady());
  EXPECT_FALSE(UiSystem::fontsStale());
  bool fake = false;
  uiimgui::PickFont('A', 24, false, fake);
  uiimgui::PickFont(U'\u00E9', 24, false, fake);
  EXPECT_FALSE(UiSystem::fontsStale()) << "Latin text needs nothing more";
  // Asking is what marks the fonts stale. PickFont still returns a usable font at once, only
  // without the glyph; the glyph comes with the next InitFonts.
  const ImFont* before = uiimgui::PickFont(U'\u3042', 24, false, fake);
  EXPECT_EQ(before->FindGlyphNoFallback(0x3042), nullptr);
  EXPECT_TRUE(UiSystem::fontsStale());

  UiSystem::InitFonts(lazy);
  EXPECT_FALSE(UiSystem::fontsStale());
  const ImFont* kana = uiimgui::PickFont(U'\u3042', 24, false, fake);
  ASSERT_NE(kana, nullptr);
  EXPECT_NE(kana->FindGlyphNoFallback(0x3042), nullptr);
  UiSystem::InitFonts(lazy);  // built again (a new window): the glyphs stay
  EXPECT_NE(uiimgui::PickFont(U'\u3042', 24, false, fake)->FindGlyphNoFallback(0x3042), nullptr);
  UiSystem::InitFonts(FontOptions{});
}

// A language menu naming itself in Japanese asks for three kanji; building all of Japanese for
// them put a 10 MB atlas into every English start.
TEST_F(UiDrawTest, OutsideJapaneseOnlyTheAskedForGlyphsAreBuilt) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") ||
      !std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"))
    GTEST_SKIP() << "fonts not installed";
  // Loaded from the saved folder because SetUp pointed the content folder at an empty one. The
  // current language decides whether a request builds single glyphs or the whole Japanese set.
  Localization::Load(oldContent / "locale");
  ASSERT_TRUE(Localization::SetCurrentLanguage("English"));
  FontOptions lazy;
  lazy.sizes = {24};
  lazy.cjkSizes = {24};
  lazy.cjkWhenNeeded = true;
  UiSystem::InitFonts(lazy);
  // The atlas height with Latin only, as the measure for how much the few extra glyphs may add.
  const int latinHeight = ImGui::GetIO().Fonts->TexHeight;
  bool fake = false;
  // Each pick records one wanted character, and a single InitFonts afterwards builds all three.
  for (char32_t c : {U'\u65E5', U'\u672C', U'\u8A9E'}) uiimgui::PickFont(c, 24, false, fake);
  ASSERT_TRUE(UiSystem::fontsStale());
  UiSystem::InitFonts(lazy);
  EXPECT_FALSE(UiSystem::fontsStale());
  for (char32_t c : {U'\u65E5', U'\u672C', U'\u8A9E'})
    EXPECT_NE(uiimgui::PickFont(c, 24, false, fake)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr);
  // This check is itself a request for the character, which is why the fonts are stale again just
  // below.
  EXPECT_EQ(uiimgui::PickFont(U'\u8A2D', 24, false, fake)->FindGlyphNoFallback(0x8A2D), nullptr);
  EXPECT_LE(ImGui::GetIO().Fonts->TexHeight, latinHeight * 2) << "a few glyphs, not thousands";

  // Another one asked for builds again; a character no font has asks once only.
  EXPECT_TRUE(UiSystem::fontsStale());
  UiSystem::InitFonts(lazy);
  EXPECT_NE(uiimgui::PickFont(U'\u8A2D', 24, false, fake)->FindGlyphNoFallback(0x8A2D), nullptr);
  // A private use character stays missing even after the rebuild. If it kept marking the fonts
  // stale, a text containing it would ask for a rebuild again and again.
  uiimgui::PickFont(U'\uE000', 24, false, fake);
  ASSERT_TRUE(UiSystem::fontsStale());
  UiSystem::InitFonts(lazy);
  uiimgui::PickFont(U'\uE000', 24, false, fake);
  EXPECT_FALSE(UiSystem::fontsStale());

  // In Japanese the whole set is built at the first kanji not yet there.
  ASSERT_TRUE(Localization::SetCurrentLanguage("Japanese"));
  uiimgui::PickFont(U'\u8ECA', 24, false, fake);
  ASSERT_TRUE(UiSystem::fontsStale());
  UiSystem::InitFonts(lazy);
  // This character was never asked for, so finding it shows that the whole set was built and not
  // just the one requested above.
  EXPECT_NE(uiimgui::PickFont(U'\u9053', 24, false, fake)->FindGlyphNoFallback(0x9053), nullptr);
  EXPECT_FALSE(UiSystem::fontsStale());
  // The language is static state that would otherwise carry over into later tests.
  Localization::SetCurrentLanguage("English");
  UiSystem::InitFonts(FontOptions{});
}

TEST_F(UiDrawTest, TheShippedFontSetBuildsWithinOneTexture) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")) GTEST_SKIP() << "fonts not installed";
  UiSystem::InitFonts();
  ASSERT_TRUE(UiSystem::fontsReady());
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // Both sides have to stay within 4096, with the default sizes and Japanese all in one atlas.
  EXPECT_LE(atlas.TexWidth, 4096);
  EXPECT_LE(atlas.TexHeight, 4096);
  bool fake = false;
  // Sizes from small to large, since each must lead to a font that has both the kanji and the
  // accented bold letter.
  for (float size : {16.0f, 30.0f, 60.0f, 90.0f}) {
    const ImFont* f = uiimgui::PickFont(U'\u8A2D', size, false, fake);  // a kanji at any size
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->FindGlyphNoFallback(0x8A2D), nullptr) << size;
    EXPECT_NE(uiimgui::PickFont(U'\u00E9', size, true, fake)->FindGlyphNoFallback(0x00E9), nullptr) << size;
  }
}

TEST_F(UiDrawTest, MissingFontsFallBackWithAWarning) {
  FontOptions missing;
  missing.sizes = {20};
  // Points into the temporary folder, where no such file exists.
  missing.regularFile = content.path() / "fonts/none.ttf";
  LogCapture log;
  UiSystem::InitFonts(missing);
  EXPECT_FALSE(UiSystem::fontsReady());
  EXPECT_TRUE(log.Contains("none.ttf not found; using ImGui's default font"));
  // Text still draws, with ImGui's own font.
  UiBuilder::MakeLabel(UiBuilder::MakeCanvas("C"), "L", "OK", UiFill(), 30, TextAnchor::MiddleCenter, {1, 0, 0, 1});
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  // The build in Display came before InitFonts, so the atlas is asked for again; NewFrame needs it
  // built.
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  // Two letters with four vertices each.
  EXPECT_EQ(Bounds(Frame(), kRed).count, 8);
}

TEST_F(UiDrawTest, MissingJapaneseFontKeepsLatinAndBold) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "fonts not installed";
  FontOptions noCjk;
  noCjk.sizes = {20};
  noCjk.cjkFile = content.path() / "fonts/none.ttc";
  LogCapture log;
  UiSystem::InitFonts(noCjk);
  EXPECT_TRUE(UiSystem::fontsReady());
  EXPECT_TRUE(log.Contains("none.ttc not found; Japanese text cannot be shown"));
  // Starts as true so that the check proves PickFont cleared it, meaning a real bold font was
  // found.
  bool fake = true;
  uiimgui::PickFont('B', 20, true, fake);
  EXPECT_FALSE(fake);
}

}  // namespace
