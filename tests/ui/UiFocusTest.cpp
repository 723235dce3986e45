/*
 * Checks which widget has the keyboard and pad focus and what navigation does with it. Tests place
 * buttons on canvases, send one-flag navigation samples or injected device input, and compare the
 * focused widget's name or the list of pressed buttons. Focused also picks a widget when none has
 * been chosen yet, so many tests start without setting one. Focus and input are static state
 * shared between tests, so both are reset before and after each one.
 */
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/ui/UiBuilder.h"
#include "ui/UiTestSupport.h"

namespace {

// Keyboard and pad focus over hand-placed screens.
class UiFocusTest : public UiTest {
 protected:
  // Names of the clicked buttons in click order, filled by the handlers that Btn adds.
  std::vector<std::string> pressed;

  void SetUp() override {
    UiTest::SetUp();
    UiSystem::ResetFocus();
    Input::Reset();
  }
  void TearDown() override {
    UiSystem::ResetFocus();
    Input::Reset();
    UiTest::TearDown();
  }

  // Makes a 200 x 100 button placed from the parent's centre, with its name also as its label. The
  // handler keeps its own copy of the name because it runs long after this call has returned.
  Button* Btn(Component* parent, const std::string& name, glm::vec2 pos, bool cancel = false) {
    Button* b = UiBuilder::MakeButton(parent, name, name, {UiAnchor::Center, pos, {200, 100}});
    b->isCancel = cancel;
    b->onClick.Add([this, name] { pressed.push_back(name); });
    return b;
  }
  static std::string FocusName() {
    // No focus gives an empty name, so a failed check prints a readable difference instead of
    // crashing on null.
    Selectable* s = UiSystem::Focused();
    return s ? s->gameObject()->name() : "";
  }
  static void Nav(NavigationSample nav) { UiSystem::ProcessNavigation(nav); }
  static NavigationSample Up() { NavigationSample n; n.up = true; return n; }
  static NavigationSample Down() { NavigationSample n; n.down = true; return n; }
  static NavigationSample Left() { NavigationSample n; n.left = true; return n; }
  static NavigationSample Right() { NavigationSample n; n.right = true; return n; }
  static NavigationSample Tab() { NavigationSample n; n.next = true; return n; }
  static NavigationSample BackTab() { NavigationSample n; n.previous = true; return n; }
  static NavigationSample Submit() { NavigationSample n; n.submit = true; return n; }
  static NavigationSample Cancel() { NavigationSample n; n.cancel = true; return n; }

  // A key pressed for one frame through the devices, as the window feeds it.
  static void Key(KeyCode key) {
    // Two frames, one with the key down and one with it up. Without the release the next press of
    // the same key would not be a new one.
    Input::BeginFrame();
    Input::InjectKey(key, true);
    UiSystem::ProcessNavigationInput();
    Input::BeginFrame();
    Input::InjectKey(key, false);
    UiSystem::ProcessNavigationInput();
  }
  static void PadButton(int button) {
    Input::BeginFrame();
    Input::InjectGamepadButton(button, true);
    UiSystem::ProcessNavigationInput();
    Input::BeginFrame();
    Input::InjectGamepadButton(button, false);
    UiSystem::ProcessNavigationInput();
  }
};


TEST_F(UiFocusTest, FirstFocusIsTheFirstButtonInHierarchyOrder) {
  Canvas* canvas = UiBuilder::MakeCanvas("Menu");
  // The toggle comes first in the hierarchy, yet a button is preferred for the first focus. Second
  // also lies below Third on the screen, so position does not decide either.
  UiBuilder::MakeToggle(canvas, "Sound", "Sound");
  Btn(canvas, "Second", {0, -200});
  Btn(canvas, "Third", {0, 200});
  EXPECT_EQ(FocusName(), "Second");
}

TEST_F(UiFocusTest, ArrowsMoveToTheNearestInThePressedDirection) {
  Canvas* canvas = UiBuilder::MakeCanvas("Menu");
  Btn(canvas, "C", {0, 0});
  Btn(canvas, "S", {0, -200});
  Btn(canvas, "E", {300, 0});
  Btn(canvas, "FarE", {600, 0});
  Btn(canvas, "N", {0, 200});
  Btn(canvas, "W", {-300, 0});
  Btn(canvas, "NE", {300, 220});
  struct Step {
    NavigationSample nav;
    const char* expected;
  };
  // The repeated FarE and S steps show that the focus stays put at an edge instead of wrapping.
  // From N, Right reaches NE although it lies 20 units higher; from NE, Down goes to E straight
  // below and not to C.
  const std::vector<Step> steps{{Right(), "E"}, {Right(), "FarE"}, {Right(), "FarE"}, {Left(), "E"},
                                {Left(), "C"},  {Up(), "N"},       {Right(), "NE"},    {Down(), "E"},
                                {Left(), "C"},  {Down(), "S"},     {Down(), "S"},      {Up(), "C"},
                                {Left(), "W"}};
  ASSERT_EQ(FocusName(), "C");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Nav(steps[i].nav);
    EXPECT_EQ(FocusName(), steps[i].expected) << "step " << i;
  }
}

TEST_F(UiFocusTest, TabWalksHierarchyOrderAndWraps) {
  Canvas* canvas = UiBuilder::MakeCanvas("Menu");
  // On screen the order from the top is A, C, B, so walking by position would give a different
  // result.
  Btn(canvas, "A", {0, 300});
  Btn(canvas, "B", {0, -300});
  Btn(canvas, "C", {0, 0});
  Nav(Tab());
  EXPECT_EQ(FocusName(), "B");
  // From B this goes to C, and the next one wraps round to A.
  Nav(Tab());
  Nav(Tab());
  EXPECT_EQ(FocusName(), "A");
  Nav(BackTab());
  EXPECT_EQ(FocusName(), "C");
}

TEST_F(UiFocusTest, SubmitPressesTheFocusedAndCancelTheLastVisibleCancelButton) {
  Canvas* canvas = UiBuilder::MakeCanvas("Popup");
  Btn(canvas, "Ok", {0, 0});
  Btn(canvas, "Back", {-300, 0}, true);
  Btn(canvas, "Close", {300, 0}, true);
  // Made after Close, so these two would be the last cancel buttons if hidden and locked ones
  // counted.
  Button* hidden = Btn(canvas, "HiddenClose", {300, 300}, true);
  hidden->gameObject()->SetActive(false);
  Button* locked = Btn(canvas, "LockedClose", {300, -300}, true);
  locked->interactable = false;
  Nav(Submit());
  // Cancel does not depend on the focus, which is still on Ok here.
  Nav(Cancel());
  EXPECT_EQ(pressed, (std::vector<std::string>{"Ok", "Close"}));
}

TEST_F(UiFocusTest, KeysAndPadReachTheFocus) {
  Canvas* canvas = UiBuilder::MakeCanvas("Menu");
  Btn(canvas, "Left", {-300, 0});
  Btn(canvas, "Right", {300, 0}, true);
  Key(KeyCode::RightArrow);
  EXPECT_EQ(FocusName(), "Right");
  Key(KeyCode::LeftArrow);
  // The focus is back on Left, so Return and Space press it. Escape presses Right, the cancel
  // button, wherever the focus is.
  Key(KeyCode::Return);
  Key(KeyCode::Space);
  Key(KeyCode::Escape);
  PadButton(14);  // D-pad right
  PadButton(0);   // A
  PadButton(13);  // D-pad left
  PadButton(1);   // B
  // The first two come from Return and Space, the third from Escape, the fourth from A on the
  // focused Right, and the last from B while the focus is on Left.
  EXPECT_EQ(pressed, (std::vector<std::string>{"Left", "Left", "Right", "Right", "Right"}));

  // The stick moves once per push, not once per frame it is held.
  pressed.clear();
  for (int frame = 0; frame < 5; ++frame) {
    Input::BeginFrame();
    Input::InjectGamepadAxis(0, 0.9f);
    UiSystem::ProcessNavigationInput();
  }
  EXPECT_EQ(FocusName(), "Right");
  // Swinging straight to the other side counts as a new push, with no stop in the middle needed.
  Input::InjectGamepadAxis(0, -0.9f);
  UiSystem::ProcessNavigationInput();
  EXPECT_EQ(FocusName(), "Left");
  // Letting the stick go back to the centre moves nothing.
  Input::InjectGamepadAxis(0, 0);
  UiSystem::ProcessNavigationInput();
  EXPECT_EQ(FocusName(), "Left");
}

TEST_F(UiFocusTest, TopMostNavigableCanvasWithWidgetsTakesTheFocus) {
  Canvas* menu = UiBuilder::MakeCanvas("Menu", 0);
  Btn(menu, "MenuPlay", {0, 0});
  Canvas* hud = UiBuilder::MakeCanvas("Hud", 20);
  // The canvas has a button and a high order, so only this flag keeps it from taking the focus.
  hud->navigable = false;
  Btn(hud, "Pause", {800, 400});
  // The highest canvas of all, but a label cannot be focused, so it is passed over.
  Canvas* empty = UiBuilder::MakeCanvas("Toasts", 30);
  UiBuilder::MakeLabel(empty, "Toast", "hello", {UiAnchor::Bottom, {0, 40}, {600, 60}});
  EXPECT_EQ(FocusName(), "MenuPlay");

  Canvas* popup = UiBuilder::MakeCanvas("Popup", 10);
  Btn(popup, "Yes", {0, 0});
  EXPECT_EQ(FocusName(), "Yes");
  // The popup goes: the focus returns to the screen below.
  GameObject::Destroy(popup->gameObject());
  EXPECT_EQ(FocusName(), "MenuPlay");
}

TEST_F(UiFocusTest, AFullScreenCoverHidesTheScreensBelow) {
  Canvas* menu = UiBuilder::MakeCanvas("Menu", 0);
  Btn(menu, "MenuPlay", {0, 0});
  Canvas* loading = UiBuilder::MakeCanvas("Loading", 50);
  // The cover is a raycast target over the whole screen, so the button below can be reached
  // neither by pointer nor by focus.
  Image* cover = UiBuilder::MakePanel(loading, "Background", UiFill());
  EXPECT_EQ(UiSystem::Focused(), nullptr);
  Nav(Submit());
  EXPECT_TRUE(pressed.empty());
  // A see-through cover that lets the pointer through lets the focus through too.
  cover->raycastTarget = false;
  EXPECT_EQ(FocusName(), "MenuPlay");
}

TEST_F(UiFocusTest, HiddenAndLockedWidgetsAreSkipped) {
  Canvas* canvas = UiBuilder::MakeCanvas("Menu");
  Btn(canvas, "A", {-400, 0});
  Button* locked = Btn(canvas, "Locked", {-200, 0});
  locked->interactable = false;
  GameObject* faded = GameObject::Create("Faded", &canvas->transform());
  faded->AddComponent<RectTransform>()->Stretch();
  // The zero alpha sits on the parent, so the button's own settings do not reveal that it is
  // hidden.
  faded->AddComponent<CanvasGroup>()->alpha = 0;
  Btn(faded->GetComponent<RectTransform>(), "Invisible", {0, 0});
  Btn(canvas, "B", {200, 0});
  // From A at -400 the focus passes Locked at -200 and Invisible at 0 and lands on B at 200.
  Nav(Right());
  EXPECT_EQ(FocusName(), "B");
  // The focused one becoming locked hands the focus back to the first.
  canvas->transform().Find("B")->gameObject()->GetComponent<Button>()->interactable = false;
  EXPECT_EQ(FocusName(), "A");
}

TEST_F(UiFocusTest, FocusedSliderStepsAlongItsAxisAndToggleFlips) {
  Canvas* canvas = UiBuilder::MakeCanvas("Settings");
  Toggle* music = UiBuilder::MakeToggle(canvas, "Music", "Music", true, {UiAnchor::Center, {0, 200}, {420, 70}});
  Slider* volume = UiBuilder::MakeSlider(canvas, "Volume", 0, 1, 0.5f, {UiAnchor::Center, {0, 0}, {500, 48}});
  Btn(canvas, "Back", {0, -200}, true);
  // Set by hand, because the first focus would go to the button.
  UiSystem::SetFocus(music);
  Nav(Submit());
  EXPECT_FALSE(music->isOn());
  Nav(Down());
  ASSERT_EQ(FocusName(), "Volume");
  Nav(Right());
  // One step is a tenth of the 0 to 1 range. Left and Right change the value of a focused slider,
  // while Up and Down still leave it.
  EXPECT_NEAR(volume->value(), 0.6f, 1e-5f);
  Nav(Left());
  Nav(Left());
  EXPECT_NEAR(volume->value(), 0.4f, 1e-5f);
  Nav(Down());
  EXPECT_EQ(FocusName(), "Back");
}

TEST_F(UiFocusTest, PointerPressMovesTheFocus) {
  Canvas* canvas = UiBuilder::MakeCanvas("Menu");
  Btn(canvas, "A", {-400, 0});
  Btn(canvas, "B", {400, 0});
  // Pointer positions are in screen pixels, so the button's offset of 400 is added to the centre
  // at 960.
  glm::vec2 onB{960 + 400, 540};
  UiSystem::ProcessPointer({onB, true, true, false, 0});
  UiSystem::ProcessPointer({onB, false, false, true, 0});
  EXPECT_EQ(pressed, (std::vector<std::string>{"B"}));
  EXPECT_EQ(FocusName(), "B");
}

TEST_F(UiFocusTest, MovingIntoAScrollListScrollsTheFocusedRowIntoView) {
  Canvas* canvas = UiBuilder::MakeCanvas("Levels");
  ScrollRect* list = UiBuilder::MakeScrollList(canvas, "List", {UiAnchor::Center, {0, 0}, {600, 300}});
  for (int i = 0; i < 10; ++i) {
    Button* row = UiBuilder::MakeButton(list->content.get(), "Row" + std::to_string(i), "row", {UiAnchor::Center, {0, 0}, {560, 100}});
    (void)row;
  }
  // The rows are all made at the same place and the layout spreads them out. Until it has run,
  // Down has no lower row to find.
  LayoutRebuilder::ForceRebuildLayoutImmediate(canvas->gameObject());
  ASSERT_EQ(FocusName(), "Row0");
  for (int i = 0; i < 9; ++i) Nav(Down());
  EXPECT_EQ(FocusName(), "Row9");
  // The scroll has to reach the content's rectangle before the row is measured against the view.
  UiSystem::UpdateLayout();
  list->UpdateContent();
  UiRect row = list->content->transform().Find("Row9")->gameObject()->GetComponent<RectTransform>()->WorldRect();
  UiRect view = list->viewRect()->WorldRect();
  // The row must lie fully inside the view, with one unit of slack for rounding.
  EXPECT_GE(row.y, view.y - 1);
  EXPECT_LE(row.y + row.height, view.y + view.height + 1);
}

}  // namespace
