/*
 * Sends pointer samples to UiSystem and checks which element they hit and what it does. A press,
 * any moves and a release make one gesture, and the outcome depends on where each of them happens,
 * so the helpers send them one at a time. The first fixture places plain buttons, toggles and
 * sliders on a canvas; the second adds a scroll list of ten rows, where a press can turn into a
 * drag. Positions are in pixels with y up.
 */
#include <vector>

#include "platform/input/Input.h"
#include "ui/UiTestSupport.h"

namespace {

// Pointer events as a phone would give them.
class UiPointerTest : public UiTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Main", 0);
  }
  // The flags are held, pressed now and released now. Pressed is set only in the first sample of a
  // gesture and released only in the last.
  static void Down(glm::vec2 p) { UiSystem::ProcessPointer({p, true, true, false, 0}); }
  static void Move(glm::vec2 p) { UiSystem::ProcessPointer({p, true, false, false, 0}); }
  static void Up(glm::vec2 p) { UiSystem::ProcessPointer({p, false, false, true, 0}); }
  static void Tap(glm::vec2 p) {
    Down(p);
    Up(p);
  }
  static void Wheel(glm::vec2 p, float notches) { UiSystem::ProcessPointer({p, false, false, false, notches}); }

  // The Image is what the pointer hits; the Button then receives the press. The counter is passed
  // by pointer so that several buttons can share one.
  Button* MakeButton(Component* parent, const std::string& name, glm::vec2 size, glm::vec2 pos, int* clicks) {
    RectTransform* rt = MakeRect(parent, name, size, pos);
    rt->gameObject()->AddComponent<Image>();
    auto* b = rt->gameObject()->AddComponent<Button>();
    b->onClick.Add([clicks] { ++*clicks; });
    return b;
  }
};

// The middle of the 1920 x 1080 screen, where an element at position {0, 0} is centred.
constexpr glm::vec2 kCentre{960, 540};

TEST_F(UiPointerTest, ClickHappensOnReleaseOverTheSameButton) {
  int clicks = 0;
  Button* b = MakeButton(canvas, "Play", {200, 100}, {0, 0}, &clicks);
  Down(kCentre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b->CurrentState(), Selectable::State::Pressed);
  // Still inside the 200 x 100 button, so a small slip of the finger does not lose the click.
  Up(kCentre + glm::vec2(5, 5));
  EXPECT_EQ(clicks, 1);

  // Released outside: no click.
  Down(kCentre);
  Up({100, 100});
  EXPECT_EQ(clicks, 1);
  // Pressed outside, released over it: no click either.
  Down({100, 100});
  Up(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, LaterSiblingsAndHigherCanvasesAreHitFirst) {
  int below = 0, above = 0, overlay = 0;
  MakeButton(canvas, "Below", {400, 400}, {0, 0}, &below);
  MakeButton(canvas, "Above", {200, 200}, {0, 0}, &above);
  Tap(kCentre);
  EXPECT_EQ(above, 1);
  // x 1110 lies outside Above, which ends at 1060, but inside Below, which ends at 1160.
  Tap(kCentre + glm::vec2(150, 0));  // only the lower one is there
  EXPECT_EQ(below, 1);

  Canvas* top = MakeCanvas("Overlay", 5);
  MakeButton(top, "Overlay", {100, 100}, {0, 0}, &overlay);
  Tap(kCentre);
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(above, 1);

  top->sortingOrder = -1;  // now under the main canvas
  Tap(kCentre);
  EXPECT_EQ(above, 2);
  EXPECT_EQ(overlay, 1);
}

TEST_F(UiPointerTest, APanelOnTopBlocksButtonsBehindIt) {
  int clicks = 0;
  MakeButton(canvas, "Behind", {200, 100}, {0, 0}, &clicks);
  // Made after the button and larger than it, so it lies on top and takes the tap although it has
  // no handler.
  RectTransform* popup = MakeRect(canvas, "Popup", {800, 600});
  auto* back = popup->gameObject()->AddComponent<Image>();
  Tap(kCentre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(UiSystem::RaycastTopmost(kCentre), popup->gameObject());

  back->raycastTarget = false;  // a picture that lets the pointer through
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);

  // Switched back on so that only the group's setting can be what lets the next tap through.
  back->raycastTarget = true;
  popup->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap(kCentre);
  EXPECT_EQ(clicks, 2);

  popup->gameObject()->SetActive(false);
  EXPECT_EQ(UiSystem::RaycastTopmost(kCentre)->name(), "Behind");
}

TEST_F(UiPointerTest, PressGoesToTheSelectableAboveTheHitGraphic) {
  int clicks = 0;
  Button* b = MakeButton(canvas, "Buy", {300, 120}, {0, 0}, &clicks);
  // A child that covers part of the button and takes the hit there. The press has to climb from it
  // to the button, or tapping the icon would do nothing.
  RectTransform* icon = MakeRect(b, "Icon", {60, 60}, {-100, 0});
  icon->gameObject()->AddComponent<Image>();
  auto* label = Make<Text>(b, "Label", {200, 100});
  label->text = "BUY";
  EXPECT_EQ(UiSystem::RaycastTopmost(kCentre + glm::vec2(-100, 0)), icon->gameObject());
  EXPECT_EQ(UiSystem::SelectableAt(kCentre + glm::vec2(-100, 0)), b);
  Tap(kCentre + glm::vec2(-100, 0));
  Tap(kCentre);  // the label is no raycast target: the button's own image is hit
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointerTest, NonInteractableButtonSwallowsThePressWithoutClicking) {
  int below = 0, top = 0;
  MakeButton(canvas, "Below", {400, 400}, {0, 0}, &below);
  Button* b = MakeButton(canvas, "Disabled", {200, 200}, {0, 0}, &top);
  // The disabled button still takes the hit. If it were skipped, the tap would reach the button
  // underneath.
  b->interactable = false;
  Tap(kCentre);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(b->CurrentState(), Selectable::State::Disabled);
}

TEST_F(UiPointerTest, TapFlipsAToggle) {
  auto* toggle = Make<Toggle>(canvas, "Music", {80, 80});
  std::vector<bool> seen;
  toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
  Tap(kCentre);
  Tap(kCentre);
  // A new toggle is on, so the first tap reports false.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiPointerTest, SliderFollowsThePointerFromThePress) {
  auto* slider = Make<Slider>(canvas, "Volume", {400, 40});  // x 760 .. 1160
  slider->maxValue = 100;
  slider->wholeNumbers = true;
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });
  // x 860 is 100 of 400 pixels along, which gives 25 out of 100; 960 then gives 50.
  Down({860, 540});
  Move({960, 560});
  Move({1400, 700});  // past the end: clamped, and dragging off the slider keeps control
  // The value is already 100, so the release reports nothing further.
  Up({1400, 700});
  Move({760, 540});  // not pressed any more
  EXPECT_EQ(seen, (std::vector<float>{25, 50, 100}));
}

TEST_F(UiPointerTest, ProcessInputReadsTheMouseFromInput) {
  int clicks = 0;
  MakeButton(canvas, "Play", {200, 100}, {0, 0}, &clicks);
  // Clears leftovers from earlier tests, since the input state is static.
  Input::Reset();
  Input::InjectMousePosition(kCentre);
  Input::InjectMouseButton(0, true);
  UiSystem::ProcessInput();
  // Starts a new frame in which the button is held but no longer newly pressed; a second press
  // here could upset the click.
  Input::BeginFrame();
  UiSystem::ProcessInput();  // held
  Input::BeginFrame();
  Input::InjectMouseButton(0, false);
  UiSystem::ProcessInput();
  EXPECT_EQ(clicks, 1);
  Input::Reset();
}

// A vertical list of 10 rows of 100 in a 300-high view.
class ScrollPointerTest : public UiPointerTest {
 protected:
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  int clicks = 0;
  void SetUp() override {
    UiPointerTest::SetUp();
    RectTransform* view = MakeRect(canvas, "List", {400, 300});  // y 390 .. 690
    view->gameObject()->AddComponent<Image>();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Anchored to both sides and to the top of the view with the pivot at its top, so the content
    // takes the view's width and extends downwards. The width of 0 is what it adds to the view's
    // own.
    content = MakeRect(view, "Content", {0, 1000});
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    auto* group = content->gameObject()->AddComponent<LayoutGroup>();
    // Stretches the 10 wide rows to the list's 400, so taps away from the middle hit them too.
    group->childForceExpandWidth = true;
    for (int i = 0; i < 10; ++i) MakeButton(content, "Row" + std::to_string(i), {10, 100}, {0, 0}, &clicks);
    scroll->content = content;
  }
};

TEST_F(ScrollPointerTest, DragPastTheThresholdScrollsAndCancelsTheClick) {
  Down({960, 500});
  Move({960, 505});  // under the threshold: still a tap
  Move({960, 570});
  Move({960, 640});  // 140 px up in total
  Up({960, 640});
  EXPECT_EQ(clicks, 0);
  // The scroll counts from 505, the last point under the threshold: 640 - 505 = 135. The content
  // is 1000 high in a 300 view, which leaves 700 to scroll, and 1 is the top.
  EXPECT_NEAR(scroll->normalizedPosition.y, 1 - 135.0f / 700, 1e-4);
  EXPECT_NEAR(content->WorldRect().y + content->WorldRect().height, 690 + 135, 1e-3);

  // The cancelled click belongs to that drag only; the next tap works as usual.
  Tap({960, 500});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollPointerTest, WheelScrollsAndClampsAtTheEnds) {
  std::vector<glm::vec2> seen;
  scroll->onValueChanged.Add([&](glm::vec2 p) { seen.push_back(p); });
  Wheel({960, 540}, 1);  // already at the top
  EXPECT_TRUE(seen.empty());
  // Each notch moves 40 units, and a negative count goes down the list.
  Wheel({960, 540}, -5);  // 200 units down
  EXPECT_NEAR(scroll->normalizedPosition.y, 1 - 200.0f / 700, 1e-4);
  Wheel({960, 540}, -100);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition.y, 0);
  EXPECT_NEAR(content->WorldRect().y, 390, 1e-3);  // bottom of the content on the view's bottom
  Wheel({100, 100}, 3);  // not over the list
  EXPECT_FLOAT_EQ(scroll->normalizedPosition.y, 0);
  // Only the two wheel turns that moved the list were reported, not the one at the top or the one
  // beside it.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScrollPointerTest, RowsOutsideTheViewportAreNotHit) {
  // Row 3 lies at y 290 .. 390, just under the view.
  EXPECT_NE(UiSystem::RaycastTopmost({960, 340}), content->transform().GetChild(3)->gameObject());
  Tap({960, 340});
  EXPECT_EQ(clicks, 0);
  // 0 is the bottom of the list. The layout has to be updated before the tap, so that the hit test
  // sees the rows where they are now.
  scroll->SetVerticalNormalizedPosition(0);
  UiSystem::UpdateLayout();
  // Row 9 now covers y 390 to 490.
  Tap({960, 440});  // row 9 is now at the bottom of the view
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(UiSystem::RaycastTopmost({960, 440}), content->transform().GetChild(9)->gameObject());
}

}  // namespace
