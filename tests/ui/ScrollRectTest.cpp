/*
 * Checks that a normalized position from 0 to 1 is turned into a place for the content, and that
 * dragging, the wheel and clipping agree with it. Horizontally 0 shows the left edge; vertically 1
 * shows the top and 0 the bottom. The hidden size, content less view, is what converts units to
 * position. The last test runs a built list through the layout first, since the content's size
 * depends on its items.
 */
#include "ui/UiTestSupport.h"

#include "platform/ui/UiBuilder.h"

namespace {

class ScrollRectTest : public UiTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    canvas = UiBuilder::MakeCanvas("C");
  }
};

TEST_F(ScrollRectTest, NormalizedPositionPlacesTheContent) {
  // A horizontal strip: view 600 wide, content 2000 wide.
  RectTransform* view = MakeRect(canvas, "Strip", {600, 200});  // x 660 .. 1260
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  RectTransform* content = MakeRect(view, "Content", {2000, 200});
  scroll->content = content;
  scroll->UpdateContent();
  EXPECT_NEAR(content->WorldRect().x, 660, 1e-3);  // (0, 1): left edge showing
  // 2000 - 600 = 1400 can be scrolled sideways. The heights are equal, so nothing is hidden
  // vertically.
  EXPECT_EQ(scroll->HiddenSize(), glm::vec2(1400, 0));

  scroll->SetHorizontalNormalizedPosition(0.5f);
  // Half of the hidden 1400 has moved out to the left.
  EXPECT_NEAR(content->WorldRect().x, 660 - 700, 1e-3);
  scroll->SetNormalizedPosition({3, -1});
  // Positions out of range are clamped on both axes.
  EXPECT_EQ(scroll->normalizedPosition, glm::vec2(1, 0));
  EXPECT_NEAR(content->WorldRect().x + 2000, 1260, 1e-3);

  scroll->Drag({350, 0});  // content follows the pointer to the right
  // Moving the content right shows more of its left part, so the position falls by 350 / 1400 =
  // 0.25.
  EXPECT_NEAR(scroll->normalizedPosition.x, 0.75f, 1e-5);
  scroll->Scroll(1);  // a horizontal-only view scrolls sideways with the wheel
  // One wheel step moves the content by 40 units.
  EXPECT_NEAR(scroll->normalizedPosition.x, 0.75f - 40.0f / 1400, 1e-5);
}

TEST_F(ScrollRectTest, ContentThatFitsStaysAtTheTop) {
  RectTransform* view = MakeRect(canvas, "List", {400, 500});  // top 790
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = MakeRect(view, "Content", {400, 200});
  scroll->content = content;
  // With content taller than the view, 0 would show the bottom. Here the content is shorter, so
  // neither this nor the drag below may move it off the top.
  scroll->SetVerticalNormalizedPosition(0);
  scroll->UpdateContent();
  EXPECT_NEAR(content->WorldRect().y + 200, 790, 1e-3);
  scroll->Drag({0, 300});
  EXPECT_NEAR(content->WorldRect().y + 200, 790, 1e-3);
}

TEST_F(ScrollRectTest, BuilderListGrowsWithItsItemsAndClipsThem) {
  ScrollRect* list = UiBuilder::MakeScrollList(canvas, "LevelList", {UiAnchor::Center, {0, 0}, {600, 400}},
                                               LayoutGroup::Kind::Grid, 20);
  auto* group = list->content->GetComponent<LayoutGroup>();
  group->cellSize = {170, 170};
  for (int i = 0; i < 12; ++i) UiBuilder::MakeButton(list->content.get(), "Level" + std::to_string(i), "1");
  UiSystem::UpdateLayout();
  // 600 wide with padding 20: three columns of 170; four rows.
  EXPECT_NEAR(list->content->size().y, 20 + 4 * 170 + 3 * 20 + 20, 1e-3);
  EXPECT_NEAR(list->HiddenSize().y, 780 - 400, 1e-3);
  list->SetVerticalNormalizedPosition(0);
  // The new position has to be laid out before the buttons' places are read.
  UiSystem::UpdateLayout();
  // The last row is inside the view now; the first is clipped away.
  Button* last = UiSystem::FindButton("Level11");
  ASSERT_NE(last, nullptr);
  glm::vec2 c = last->GetComponent<RectTransform>()->WorldRect().center();
  EXPECT_EQ(UiSystem::SelectableAt(c), last);
  Button* first = UiSystem::FindButton("Level0");
  glm::vec2 f = first->GetComponent<RectTransform>()->WorldRect().center();
  // The first row has moved above the view, so a point there must hit nothing even though the
  // button still exists.
  EXPECT_EQ(UiSystem::SelectableAt(f), nullptr);
}

}  // namespace
