/*
 * Checks where layout groups, size fitters and aspect fitters put and size their elements. A test
 * adds children to a 1000 x 600 box, sets the components' fields, forces a rebuild and compares
 * world rectangles with sums worked out by hand. World y grows upwards and a rectangle's y is its
 * bottom edge, so rows stacked from the top are written as 840 minus what lies above and the row's
 * own height. Changes to fields or active state show up after the next layout pass, so tests
 * rebuild again before reading.
 */
#include "ui/UiTestSupport.h"

namespace {

// Gives each test a fresh canvas and a box with a layout group. The kind is left for the test to
// set, and the numbers below depend on the box's corners.
class LayoutTest : public UiTest {
 protected:
  Canvas* canvas = nullptr;
  RectTransform* box = nullptr;
  LayoutGroup* group = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    box = MakeRect(canvas, "Box", {1000, 600});  // world (460, 240) .. (1460, 840)
    group = box->gameObject()->AddComponent<LayoutGroup>();
  }
  // Children are laid out in the order they are made here.
  RectTransform* Child(const std::string& name, glm::vec2 size) { return MakeRect(box, name, size); }
  // Lays out at once, so a test can read rectangles on the next line without running a frame.
  void Rebuild() { LayoutRebuilder::ForceRebuildLayoutImmediate(box); }
};

TEST_F(LayoutTest, VerticalStacksActiveChildrenFromTheTopWithPaddingAndSpacing) {
  group->kind = LayoutGroup::Kind::Vertical;
  group->padding = {10, 20, 30, 40};  // left, right, top, bottom
  group->spacing = 5;
  RectTransform* a = Child("A", {200, 100});
  RectTransform* hidden = Child("Hidden", {200, 100});
  RectTransform* b = Child("B", {300, 50});
  hidden->gameObject()->SetActive(false);
  b->pivot = {0, 0};  // pivots do not change where children go
  Rebuild();
  ExpectRect(a->WorldRect(), 470, 840 - 30 - 100, 200, 100);
  // The hidden child takes neither its 100 of height nor a second gap of 5; B follows A directly.
  ExpectRect(b->WorldRect(), 470, 840 - 30 - 100 - 5 - 50, 300, 50);
  EXPECT_EQ(group->PreferredSize(), glm::vec2(10 + 20 + 300, 30 + 40 + 100 + 5 + 50));
}

TEST_F(LayoutTest, HorizontalRowWithCentredAlignmentAndForceExpandHeight) {
  group->kind = LayoutGroup::Kind::Horizontal;
  group->spacing = 20;
  group->childAlignment = TextAnchor::MiddleCenter;
  // With the height expanded, both children fill all 600, so the vertical half of MiddleCenter has
  // no effect and y is the box's bottom, 240.
  group->childForceExpandHeight = true;
  RectTransform* a = Child("A", {100, 50});
  RectTransform* b = Child("B", {200, 80});
  Rebuild();
  // Block of 320 centred in 1000: starts 340 in.
  ExpectRect(a->WorldRect(), 460 + 340, 240, 100, 600);
  // 120 is A's width of 100 plus the spacing of 20.
  ExpectRect(b->WorldRect(), 460 + 340 + 120, 240, 200, 600);
}

TEST_F(LayoutTest, HorizontalForceExpandWidthSharesTheRow) {
  group->kind = LayoutGroup::Kind::Horizontal;
  group->spacing = 10;
  group->padding = {20, 20, 0, 0};
  group->childForceExpandWidth = true;
  RectTransform* a = Child("A", {1, 40});
  RectTransform* b = Child("B", {1, 40});
  Rebuild();
  // 1000 less 40 of padding and one gap of 10 leaves 950, or 475 each. Height is not expanded, so
  // the children keep their 40 and stay at the top.
  ExpectRect(a->WorldRect(), 480, 840 - 40, 475, 40);
  ExpectRect(b->WorldRect(), 480 + 485, 840 - 40, 475, 40);
}

TEST_F(LayoutTest, GridFillsRowsWithFixedColumnCount) {
  group->kind = LayoutGroup::Kind::Grid;
  group->cellSize = {100, 80};
  group->spacing = 10;
  group->padding = {5, 5, 5, 5};
  group->constraintCount = 3;
  std::vector<RectTransform*> cells;
  // The children's own size of 1 x 1 must give way to cellSize.
  for (int i = 0; i < 5; ++i) cells.push_back(Child("C" + std::to_string(i), {1, 1}));
  Rebuild();
  ExpectRect(cells[0]->WorldRect(), 465, 840 - 5 - 80, 100, 80);
  // The third column starts two steps of 100 + 10 along.
  ExpectRect(cells[2]->WorldRect(), 465 + 220, 840 - 5 - 80, 100, 80);
  ExpectRect(cells[3]->WorldRect(), 465, 840 - 5 - 170, 100, 80);
  // Three columns take 3 * 100 + 2 * 10 = 320. Five cells need two rows, 2 * 80 + 10 = 170, though
  // the second is not full.
  EXPECT_EQ(group->PreferredSize(), glm::vec2(5 + 5 + 320, 5 + 5 + 170));
}

TEST_F(LayoutTest, GridWithoutConstraintFitsAsManyColumnsAsTheWidthAllows) {
  group->kind = LayoutGroup::Kind::Grid;
  group->cellSize = {300, 100};
  group->spacing = 25;
  EXPECT_EQ(group->GridColumns(1000, 10), 3);  // 3 * 300 + 2 * 25 = 950
  // One unit short of 950 loses the third column, and a width too small for a single cell still
  // gives one, so there is never a grid of zero columns.
  EXPECT_EQ(group->GridColumns(949, 10), 2);
  EXPECT_EQ(group->GridColumns(10, 10), 1);
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(Child("C" + std::to_string(i), {1, 1}));
  Rebuild();
  // The fourth cell wraps to the start of row two, whose bottom lies 100 + 25 + 100 = 225 below
  // the top.
  EXPECT_NEAR(cells[3]->WorldRect().x, 460, 1e-3);
  EXPECT_NEAR(cells[3]->WorldRect().y, 840 - 225, 1e-3);
}

TEST_F(LayoutTest, ContentSizeFitterGrowsToItsChildren) {
  group->kind = LayoutGroup::Kind::Vertical;
  group->spacing = 10;
  group->padding = {0, 0, 20, 20};
  auto* fitter = box->gameObject()->AddComponent<ContentSizeFitter>();
  // verticalFit is not set here, yet the height is expected to shrink from 600 to 470, so this
  // also holds the default of that field.
  fitter->horizontalFit = true;
  for (int i = 0; i < 4; ++i) Child("Row" + std::to_string(i), {250, 100});
  Rebuild();
  EXPECT_EQ(box->size(), glm::vec2(250, 40 + 400 + 30));
  // Deactivated children leave the layout.
  box->transform().GetChild(0)->gameObject()->SetActive(false);
  Rebuild();
  // One row and one gap fewer: 470 becomes 360.
  EXPECT_EQ(box->size(), glm::vec2(250, 40 + 300 + 20));
}

TEST_F(LayoutTest, NestedFittersSizeBottomUp) {
  group->kind = LayoutGroup::Kind::Vertical;
  auto* outerFit = box->gameObject()->AddComponent<ContentSizeFitter>();
  outerFit->verticalFit = true;
  RectTransform* row = Child("Row", {400, 10});
  row->gameObject()->AddComponent<LayoutGroup>()->kind = LayoutGroup::Kind::Horizontal;
  auto* rowFit = row->gameObject()->AddComponent<ContentSizeFitter>();
  rowFit->horizontalFit = true;
  rowFit->verticalFit = true;
  MakeRect(row, "Tall", {50, 120});
  MakeRect(row, "Short", {70, 30});
  Rebuild();
  // The row is as wide as both items, 50 + 70, and as high as the taller one.
  EXPECT_EQ(row->size(), glm::vec2(120, 120));
  // The inner fitter has to run before the outer group measures the row. Top-down, a single
  // rebuild would still see the row's old height of 10.
  EXPECT_FLOAT_EQ(box->size().y, 120);
}

TEST_F(LayoutTest, ContentSizeFitterMeasuresText) {
  // No fonts are loaded here: measures use the fixed fallback proportions (0.55 em per
  // character, one em per line).
  auto* label = Make<Text>(canvas, "Label", {10, 10});
  label->text = "Hello";
  label->fontSize = 40;
  auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = true;
  // The label is in no layout group, so the fitter is run directly instead of through the
  // rebuilder.
  fitter->SetLayout();
  // Five characters of 0.55 * 40 = 22 units make 110.
  EXPECT_NEAR(label->GetComponent<RectTransform>()->size().x, 110, 1e-3);
  EXPECT_NEAR(label->GetComponent<RectTransform>()->size().y, 40, 1e-3);

  // Keeping its width, a wrapping text grows downwards.
  label->text = "aaaa bbbb";
  label->fontSize = 20;
  label->GetComponent<RectTransform>()->sizeDelta = {60, 10};
  fitter->horizontalFit = false;
  fitter->SetLayout();
  EXPECT_NEAR(label->GetComponent<RectTransform>()->size().x, 60, 1e-3);
  // Nine characters of 11 units need 99, more than 60, so the text breaks at the space into two
  // lines of 20.
  EXPECT_NEAR(label->GetComponent<RectTransform>()->size().y, 40, 1e-3);
}

TEST_F(LayoutTest, LayoutElementIgnoresOrResizesAChild) {
  group->kind = LayoutGroup::Kind::Vertical;
  RectTransform* a = Child("A", {100, 100});
  RectTransform* floating = Child("Floating", {100, 100});
  RectTransform* b = Child("B", {100, 100});
  floating->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  b->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 30;
  Rebuild();
  ExpectRect(a->WorldRect(), 460, 740, 100, 100);
  // An ignored child stays centred on the box's middle (960, 540), and B moves up into the slot it
  // would have had.
  ExpectRect(floating->WorldRect(), 910, 490, 100, 100);  // left where it was
  ExpectRect(b->WorldRect(), 460, 710, 100, 30);
}

TEST_F(LayoutTest, AspectRatioFitterModes) {
  // The group would otherwise place and size the picture itself and hide what the fitter does.
  box->gameObject()->GetComponent<LayoutGroup>()->SetEnabled(false);
  RectTransform* pic = Child("Picture", {400, 50});
  auto* fitter = pic->gameObject()->AddComponent<AspectRatioFitter>();
  fitter->aspectRatio = 2;

  fitter->aspectMode = AspectRatioFitter::Mode::WidthControlsHeight;
  Rebuild();
  EXPECT_EQ(pic->size(), glm::vec2(400, 200));

  fitter->aspectMode = AspectRatioFitter::Mode::HeightControlsWidth;
  // The earlier pass changed the size, so the height is set anew. The width of 10 is to be
  // replaced by 150 * 2.
  pic->sizeDelta = {10, 150};
  Rebuild();
  EXPECT_EQ(pic->size(), glm::vec2(300, 150));

  fitter->aspectRatio = 1;
  fitter->aspectMode = AspectRatioFitter::Mode::FitInParent;
  Rebuild();
  // The largest square inside 1000 x 600 has sides of 600, centred: 960 - 300 = 660.
  ExpectRect(pic->WorldRect(), 660, 240, 600, 600);

  fitter->aspectMode = AspectRatioFitter::Mode::EnvelopeParent;
  Rebuild();
  // The smallest square covering 1000 x 600 has sides of 1000 and sticks out above and below: 540
  // - 500 = 40.
  ExpectRect(pic->WorldRect(), 460, 40, 1000, 1000);
}

TEST_F(LayoutTest, TheUiSystemLaysOutEveryActiveCanvas) {
  group->kind = LayoutGroup::Kind::Horizontal;
  RectTransform* a = Child("A", {100, 100});
  RectTransform* b = Child("B", {100, 100});
  UiSystem::UpdateLayout();
  EXPECT_NEAR(b->WorldRect().x - a->WorldRect().x, 100, 1e-3);
  // Changed while the canvas is off, the spacing must wait: the gap stays 100 until the canvas is
  // active again and a later pass picks it up.
  group->spacing = 50;
  canvas->gameObject()->SetActive(false);
  UiSystem::UpdateLayout();
  EXPECT_NEAR(b->WorldRect().x - a->WorldRect().x, 100, 1e-3);  // inactive canvases are left alone
  canvas->gameObject()->SetActive(true);
  UiSystem::UpdateLayout();
  EXPECT_NEAR(b->WorldRect().x - a->WorldRect().x, 150, 1e-3);
}

}  // namespace
