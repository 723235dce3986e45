/*
 * Checks how anchors, pivot, size delta, scale and the canvas scale combine into rectangles, how
 * screen points map back into an element, and how canvases scale and sort. Most tests use a 1920 x
 * 1080 canvas, whose middle is (960, 540), with y growing upwards. WorldRect is compared in canvas
 * units from the lower left corner, while rect() is measured from the element's own pivot. Fields
 * are changed after an element is made and read straight back, so the results have to be worked
 * out from the current values without a layout pass.
 */
#include <cmath>

#include "ui/UiTestSupport.h"

namespace {

class RectTransformTest : public UiTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
  }
};

TEST_F(RectTransformTest, CanvasRootCoversTheCanvas) {
  auto* root = canvas->GetComponent<RectTransform>();
  ExpectRect(root->WorldRect(), 0, 0, 1920, 1080);
  // The root's pivot is its centre, so its local rectangle starts at minus half the size.
  ExpectRect(root->rect(), -960, -540, 1920, 1080);
}

TEST_F(RectTransformTest, AnchoredElementSitsAtItsPivotOffset) {
  RectTransform* rt = MakeRect(canvas, "Panel", {400, 200}, {100, 50});
  ExpectRect(rt->rect(), -200, -100, 400, 200);
  // The pivot lands at (960 + 100, 540 + 50), and the corner is half the size back from it.
  ExpectRect(rt->WorldRect(), 860, 490, 400, 200);
}

TEST_F(RectTransformTest, PivotAndAnchorAtTopLeftCorner) {
  RectTransform* rt = MakeRect(canvas, "Corner", {300, 100}, {20, -30});
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  ExpectRect(rt->rect(), 0, -100, 300, 100);
  // The pivot is at (0 + 20, 1080 - 30) = (20, 1050), and the element hangs 100 below it.
  ExpectRect(rt->WorldRect(), 20, 950, 300, 100);
}

TEST_F(RectTransformTest, StretchedElementFollowsItsAnchorsAndSizeDelta) {
  // Between stretched anchors the size is a difference from the anchored span, so negative values
  // are insets: 1920 - 40 = 1880 and 1080 - 60 = 1020.
  RectTransform* rt = MakeRect(canvas, "Inset", {-40, -60}, {10, 0});
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  // The centre is shifted by 10, so the left edge is 970 - 940 = 30.
  ExpectRect(rt->WorldRect(), 30, 30, 1880, 1020);
  // A stretched element with another pivot still sits on its anchors.
  rt->pivot = {0, 0};
  rt->sizeDelta = {0, 0};
  rt->anchoredPosition = {0, 0};
  ExpectRect(rt->WorldRect(), 0, 0, 1920, 1080);
  ExpectRect(rt->rect(), 0, 0, 1920, 1080);
}

TEST_F(RectTransformTest, NestedElementsResolveThroughEveryParent) {
  RectTransform* parent = MakeRect(canvas, "Parent", {800, 600});
  RectTransform* half = MakeRect(parent, "LeftHalf", {0, 0});
  half->anchorMin = {0, 0};
  half->anchorMax = {0.5f, 1};
  RectTransform* badge = MakeRect(half, "Badge", {100, 50});
  badge->anchorMin = badge->anchorMax = badge->pivot = {1, 1};
  ExpectRect(parent->WorldRect(), 560, 240, 800, 600);
  ExpectRect(half->WorldRect(), 560, 240, 400, 600);
  // The badge's upper right corner meets that of the left half, (560 + 400, 240 + 600).
  ExpectRect(badge->WorldRect(), 860, 790, 100, 50);
  EXPECT_EQ(half->size(), glm::vec2(400, 600));
}

TEST_F(RectTransformTest, ScaleGrowsTheElementAndItsChildrenAboutThePivot) {
  RectTransform* parent = MakeRect(canvas, "Popped", {200, 100});
  parent->transform().SetLocalScale({2, 2, 1});
  RectTransform* child = MakeRect(parent, "Corner", {50, 50}, {-10, -10});
  child->anchorMin = child->anchorMax = child->pivot = {1, 1};
  ExpectRect(parent->WorldRect(), 760, 440, 400, 200);
  ExpectRect(parent->rect(), -100, -50, 200, 100);  // rect ignores scale
  // The parent's scaled corner is (1160, 640). The child's offset of -10 doubles along with its
  // size, so its own corner is at (1140, 620), and 100 back from that gives the result.
  ExpectRect(child->WorldRect(), 1040, 520, 100, 100);
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsAccountsForTheSpan) {
  RectTransform* rt = MakeRect(canvas, "Column", {0, 0});
  rt->anchorMin = {0, 0};
  rt->anchorMax = {0.5f, 1};
  rt->SetSizeWithCurrentAnchors(0, 500);
  // The anchors span half of 1920, so the size delta must make up the difference from 960.
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, 500 - 960);
  EXPECT_FLOAT_EQ(rt->size().x, 500);
}

TEST_F(RectTransformTest, ScreenPointToLocalPointUndoesCanvasScaleAndElementScale) {
  Screen::SetSize(2400, 1080);
  // Matching the width gives 2400 / 1920 = 1.25, and 1080 / 1.25 = 864 puts the canvas's middle at
  // (960, 432).
  canvas->matchWidthOrHeight = 0;  // 1.25 pixels per unit; canvas 1920 x 864
  RectTransform* rt = MakeRect(canvas, "Target", {200, 100});
  glm::vec2 local;
  ASSERT_TRUE(rt->ScreenPointToLocalPoint({(960 + 20) * 1.25f, (432 + 10) * 1.25f}, local));
  EXPECT_NEAR(local.x, 20, 1e-3);
  EXPECT_NEAR(local.y, 10, 1e-3);
  // Half the width is 100, so 99 units from the middle is inside and 101 is outside.
  EXPECT_TRUE(rt->ContainsScreenPoint({(960 + 99) * 1.25f, 432 * 1.25f}));
  EXPECT_FALSE(rt->ContainsScreenPoint({(960 + 101) * 1.25f, 432 * 1.25f}));

  rt->transform().SetLocalScale({2, 2, 1});
  ASSERT_TRUE(rt->ScreenPointToLocalPoint({(960 + 20) * 1.25f, (432 + 10) * 1.25f}, local));
  // The same screen point is half as far in local units once the element is twice as big.
  EXPECT_NEAR(local.x, 10, 1e-3);
  EXPECT_NEAR(local.y, 5, 1e-3);
  EXPECT_TRUE(rt->ContainsScreenPoint({(960 + 150) * 1.25f, 432 * 1.25f}));

  rt->transform().SetLocalScale({0, 1, 1});
  // A scale of zero on an axis cannot be undone, so the call must report failure instead of
  // dividing by it.
  EXPECT_FALSE(rt->ScreenPointToLocalPoint({0, 0}, local));
}

TEST_F(RectTransformTest, ElementOutsideEveryCanvasUsesTheScreen) {
  GameObject* go = GameObject::Create("Loose");
  auto* rt = go->AddComponent<RectTransform>();
  rt->Stretch();
  ExpectRect(rt->WorldRect(), 0, 0, 1920, 1080);
}

// One screen size with the expected scale in pixels per unit and the canvas size in units, which
// is the screen divided by that scale. A match of 0 follows the width and 1 the height.
struct ScaleCase {
  int width, height;
  float match;
  float scale;
  float canvasW, canvasH;
};

// UiTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second testing::Test base.
class CanvasScaleTest : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaleTest, ReferenceResolutionScalesToTheScreen) {
  const ScaleCase& c = GetParam();
  Screen::SetSize(c.width, c.height);
  Canvas* canvas = MakeCanvas();
  canvas->matchWidthOrHeight = c.match;
  EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4);
  // The expected sizes are rounded to two decimals, hence the wide tolerance.
  EXPECT_NEAR(canvas->CanvasSize().x, c.canvasW, 0.05);
  EXPECT_NEAR(canvas->CanvasSize().y, c.canvasH, 0.05);
  ExpectRect(canvas->GetComponent<RectTransform>()->WorldRect(), 0, 0, c.canvasW, c.canvasH, 0.05f);
}

// At 2400 x 1080 the width ratio is 1.25 and the height ratio 1. A match of 0.5 gives their
// geometric mean, sqrt(1.25) = 1.118034, not the average 1.125. At 1280 x 720 both ratios are
// equal, so the match makes no difference.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaleTest,
                         ::testing::Values(ScaleCase{1920, 1080, 0, 1, 1920, 1080},
                                           ScaleCase{1920, 1080, 0.5f, 1, 1920, 1080},
                                           ScaleCase{1920, 1080, 1, 1, 1920, 1080},
                                           ScaleCase{2400, 1080, 0, 1.25f, 1920, 864},
                                           ScaleCase{2400, 1080, 0.5f, 1.118034f, 2146.63f, 965.98f},
                                           ScaleCase{2400, 1080, 1, 1, 2400, 1080},
                                           ScaleCase{1280, 720, 0.5f, 0.666667f, 1920, 1080}));

TEST_F(RectTransformTest, NestedCanvasTakesTheOuterScale) {
  Screen::SetSize(2400, 1080);
  canvas->matchWidthOrHeight = 0;
  RectTransform* inner = MakeRect(canvas, "Inner", {400, 300});
  auto* nested = inner->gameObject()->AddComponent<Canvas>();
  nested->matchWidthOrHeight = 1;  // ignored: the outer canvas decides
  // Its own match of 1 would have given a scale of 1.
  EXPECT_FLOAT_EQ(nested->ScaleFactor(), 1.25f);
  EXPECT_EQ(nested->rootCanvas(), canvas);
  ExpectRect(inner->WorldRect(), 760, 282, 400, 300);
}

TEST_F(RectTransformTest, RootCanvasesSortBySortingOrderThenEnableOrder) {
  Canvas* top = MakeCanvas("Top", 10);
  Canvas* low = MakeCanvas("Low", -5);
  Canvas* sameAsFirst = MakeCanvas("Second", 0);
  RectTransform* inner = MakeRect(top, "Inner", {10, 10});
  inner->gameObject()->AddComponent<Canvas>()->sortingOrder = 100;  // nested: not a root
  auto order = Canvas::SortedRootCanvases();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], low);
  // This canvas and the one named Second tie, and the one made first comes first.
  EXPECT_EQ(order[1], canvas);
  EXPECT_EQ(order[2], sameAsFirst);
  EXPECT_EQ(order[3], top);

  low->sortingOrder = 50;
  top->gameObject()->SetActive(false);
  order = Canvas::SortedRootCanvases();
  ASSERT_EQ(order.size(), 3u);
  // The order is read afresh on each call: Low moves from first to last, and the inactive Top
  // drops out.
  EXPECT_EQ(order.back(), low);
  GameObject::Destroy(low->gameObject());
  // The count is taken a frame after Destroy, once the canvas is really gone.
  Frames(1);
  EXPECT_EQ(Canvas::SortedRootCanvases().size(), 2u);
}

}  // namespace
