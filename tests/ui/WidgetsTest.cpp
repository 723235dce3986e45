/*
 * Exercises the widgets directly, without pointer events: button clicks, effective alpha, toggles
 * and their groups, slider values and image fill. Most tests attach a listener, call setters or
 * Click, and compare the recorded calls, so both the final state and the number and order of
 * notifications matter. Elements hang under one canvas made for each test, and nested CanvasGroups
 * show how a parent's settings reach a child.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "ui/UiTestSupport.h"

namespace {

class WidgetsTest : public UiTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    // The base set-up comes first because it prepares the engine and screen in which the canvas is
    // then created.
    UiTest::SetUp();
    canvas = MakeCanvas();
  }
};

TEST_F(WidgetsTest, ButtonClicksOnlyWhenActiveInteractableAndEveryGroupAllows) {
  RectTransform* panel = MakeRect(canvas, "Panel", {600, 400});
  auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
  RectTransform* inner = MakeRect(panel, "Inner", {300, 200});
  auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
  auto* button = Make<Button>(inner, "Button", {100, 50});
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  EXPECT_TRUE(button->Click());
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  EXPECT_FALSE(button->Click());
  button->interactable = true;

  outer->interactable = false;  // a group two levels up
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_FALSE(button->Click());
  innerGroup->ignoreParentGroups = true;  // stops the walk before the outer group
  EXPECT_TRUE(button->Click());
  innerGroup->ignoreParentGroups = false;
  outer->interactable = true;

  panel->gameObject()->SetActive(false);
  EXPECT_FALSE(button->Click());
  panel->gameObject()->SetActive(true);
  button->SetEnabled(false);
  EXPECT_FALSE(button->Click());
  // Two clicks got through: the first one, and the one made while the inner group ignored its
  // parents.
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, EffectiveAlphaMultipliesColourAndGroups) {
  RectTransform* panel = MakeRect(canvas, "Panel", {600, 400});
  panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* inner = MakeRect(panel, "Inner", {300, 200});
  auto* group = inner->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  auto* img = Make<Image>(inner, "Image", {10, 10});
  img->color.a = 0.8f;
  // 0.8 from the colour times 0.5 from each group gives 0.2; once the inner group ignores its
  // parents, 0.8 * 0.5 leaves 0.4.
  EXPECT_FLOAT_EQ(img->EffectiveAlpha(), 0.2f);
  group->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(img->EffectiveAlpha(), 0.4f);
  // The renderer alpha is a separate factor, so zero here hides the image without touching its
  // colour.
  img->SetRendererAlpha(0);
  EXPECT_FLOAT_EQ(img->EffectiveAlpha(), 0);
}

TEST_F(WidgetsTest, ToggleNotifiesOnlyOnChange) {
  auto* toggle = Make<Toggle>(canvas, "Toggle", {60, 60});
  std::vector<bool> seen;
  toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
  ASSERT_TRUE(toggle->isOn());
  toggle->SetIsOn(true);
  EXPECT_TRUE(seen.empty());
  toggle->SetIsOn(false);
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(toggle->Click());  // flips to off
  toggle->interactable = false;
  EXPECT_FALSE(toggle->Click());
  // One false comes from SetIsOn and one from Click; the silent switch back on between them leaves
  // no entry.
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(WidgetsTest, ToggleHidesItsCheckmarkWhileOff) {
  auto* toggle = Make<Toggle>(canvas, "Toggle", {60, 60});
  auto* mark = Make<Image>(toggle, "Checkmark", {40, 40});
  toggle->graphic = mark;
  toggle->SetIsOn(false);
  EXPECT_FLOAT_EQ(mark->EffectiveAlpha(), 0);
  EXPECT_FLOAT_EQ(mark->color.a, 1);  // the colour a screen set is kept
  toggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(mark->EffectiveAlpha(), 1);
}

TEST_F(WidgetsTest, ToggleGroupKeepsExactlyOneOn) {
  auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::pair<int, bool>> events;
  for (int i = 0; i < 3; ++i) {
    auto* t = Make<Toggle>(canvas, "T" + std::to_string(i), {60, 60});
    t->SetGroup(group);
    // The listener is added after joining, so a toggle switched off by its own SetGroup call is
    // not recorded and events starts empty.
    t->onValueChanged.Add([&events, i](bool on) { events.emplace_back(i, on); });
    toggles.push_back(t);
  }
  // Joining keeps the first toggle that was on.
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_FALSE(toggles[2]->isOn());

  toggles[2]->Click();
  EXPECT_EQ(group->ActiveToggle(), toggles[2]);
  EXPECT_FALSE(toggles[0]->isOn());
  // The order is part of the contract: the old toggle reports off before the new one reports on.
  EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));

  events.clear();
  toggles[2]->Click();  // the last one on stays on
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_TRUE(events.empty());

  // With this flag set, the same click that was refused above may leave the group with nothing on.
  group->allowSwitchOff = true;
  toggles[2]->Click();
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetsTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
  auto* slider = Make<Slider>(canvas, "Slider", {400, 40});
  slider->minValue = 1;
  slider->maxValue = 5;
  EXPECT_FLOAT_EQ(slider->value(), 1);  // never reads outside its range
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });

  slider->SetValue(9);
  slider->SetValue(7);  // clamps to 5 again: no change
  slider->SetValue(2.25f);
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());
  // 9 clamps to 5, 7 clamps to 5 as well and stays silent, 2.25 passes unchanged, and NaN falls
  // back to the minimum, 1.
  EXPECT_EQ(seen, (std::vector<float>{5, 2.25f, 1}));

  slider->wholeNumbers = true;
  seen.clear();
  slider->SetValue(2.6f);
  slider->SetValue(3.4f);
  // 2.6 and 3.4 both round to 3, so the second call changes nothing. In the range 1 to 5, 3 is (3
  // - 1) / (5 - 1) = 0.5.
  EXPECT_EQ(seen, (std::vector<float>{3}));
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);

  slider->SetValueWithoutNotify(4);
  slider->SetNormalizedValue(1);
  EXPECT_EQ(seen, (std::vector<float>{3, 5}));
}

TEST_F(WidgetsTest, SliderValueAtFollowsItsDirection) {
  auto* slider = Make<Slider>(canvas, "Slider", {400, 40});
  slider->maxValue = 10;
  // Horizontal directions read x and vertical ones read y. With a range of 0 to 10, x = 0.3 gives
  // 3, or 7 when reversed; y = 0.9 gives 9, or 1 when reversed.
  EXPECT_FLOAT_EQ(slider->ValueAt({0.3f, 0.9f}), 3);
  slider->direction = Slider::Direction::RightToLeft;
  EXPECT_FLOAT_EQ(slider->ValueAt({0.3f, 0.9f}), 7);
  slider->direction = Slider::Direction::BottomToTop;
  EXPECT_FLOAT_EQ(slider->ValueAt({0.3f, 0.9f}), 9);
  slider->direction = Slider::Direction::TopToBottom;
  EXPECT_NEAR(slider->ValueAt({0.3f, 0.9f}), 1, 1e-5);
  EXPECT_FLOAT_EQ(slider->ValueAt({0.3f, 1.7f}), 0);  // clamped
}

TEST_F(WidgetsTest, FillAmountIsClampedToZeroOne) {
  auto* img = Make<Image>(canvas, "Bar", {100, 10});
  struct Case {
    float in, out;
  };
  // NaN needs its own case because it compares false with everything, so a clamp built on plain
  // comparisons could let it through.
  for (Case c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}, Case{3, 1},
                 Case{std::numeric_limits<float>::quiet_NaN(), 0},
                 Case{std::numeric_limits<float>::infinity(), 1}}) {
    img->SetFillAmount(c.in);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << c.in;
  }
}

TEST_F(WidgetsTest, DestroyedGroupOrToggleLeavesNoDanglingState) {
  auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
  auto* a = Make<Toggle>(canvas, "A", {60, 60});
  auto* b = Make<Toggle>(canvas, "B", {60, 60});
  a->SetGroup(group);
  b->SetGroup(group);
  GameObject::Destroy(a->gameObject());
  // The frame lets the destruction go through before the group's list is read.
  Frames(1);
  EXPECT_EQ(group->toggles().size(), 1u);
  // b went off when it joined behind a, so this checks that the group can still make it the active
  // toggle.
  b->SetIsOn(true);
  EXPECT_EQ(group->ActiveToggle(), b);
  GameObject::Destroy(group);
  Frames(1);
  EXPECT_EQ(b->group(), nullptr);
  // Without a group, nothing keeps the last toggle on, so the click may switch it off.
  EXPECT_TRUE(b->Click());
  EXPECT_FALSE(b->isOn());
}

}  // namespace
