/*
 * Checks that elements made through UiBuilder land on the expected rectangles and react to input.
 * The fixture gives each test a canvas with sorting order 10 on a 1920 x 1080 screen, and the
 * rectangles count y upwards from the bottom left. One test builds a whole settings panel, sends
 * pointer samples through UiSystem and reads the results back from the widgets.
 */
#include "ui/UiTestSupport.h"

#include "platform/ui/UiBuilder.h"

namespace {

class UiBuilderTest : public UiTest {
 protected:
  Canvas* canvas = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    canvas = UiBuilder::MakeCanvas("MenuCanvas", 10);
  }
};

TEST_F(UiBuilderTest, PlacesPinToTheParentsEdgesAndCorners) {
  RectTransform* top = UiBuilder::MakeRect(canvas, "Top", {UiAnchor::Top, {0, -40}, {700, 80}});
  // A top anchor centres the element in x: 960 - 700 / 2 = 610.
  ExpectRect(top->WorldRect(), 610, 1080 - 40 - 80, 700, 80);
  RectTransform* corner = UiBuilder::MakeRect(canvas, "BR", {UiAnchor::BottomRight, {-20, 30}, {100, 50}});
  ExpectRect(corner->WorldRect(), 1920 - 20 - 100, 30, 100, 50);
  // The margins run left, right, top, bottom: y is the bottom 40, and the height loses 30 + 40.
  RectTransform* inset = UiBuilder::MakeRect(canvas, "Inset", UiFill({10, 20, 30, 40}));
  ExpectRect(inset->WorldRect(), 10, 40, 1920 - 30, 1080 - 70);
  RectTransform* inner = UiBuilder::MakeRect(inset, "Inner", UiFill());
  EXPECT_EQ(inner->WorldRect().width, inset->WorldRect().width);
}

TEST_F(UiBuilderTest, AMenuWrittenWithTheBuilderWorksByPointerAndByName) {
  Image* panel = UiBuilder::MakePanel(canvas, "PanelSettings", {UiAnchor::Center, {0, 0}, {900, 700}});
  UiBuilder::MakeLabel(panel, "Title", "SETTINGS", {UiAnchor::Top, {0, -30}, {800, 80}}, 56);
  Toggle* music = UiBuilder::MakeToggle(panel, "ToggleMusic", "Music", true, {UiAnchor::Center, {0, 120}, {420, 70}});
  Slider* volume = UiBuilder::MakeSlider(panel, "SliderVolume", 0, 1, 0.5f, {UiAnchor::Center, {0, 0}, {500, 48}});
  Button* close = UiBuilder::MakeButton(panel, "ButtonClose", "CLOSE", {UiAnchor::Bottom, {0, 40}, {300, 100}});
  int closed = 0;
  close->onClick.Add([&] { ++closed; });

  EXPECT_EQ(UiBuilder::LabelOf(close)->text, "CLOSE");
  EXPECT_EQ(canvas->sortingOrder, 10);

  // Pointer on the toggle's box (its left end), the slider's right quarter, the button.
  UiSystem::ProcessPointer({{960 - 180, 540 + 120}, true, true, true, 0});
  EXPECT_FALSE(music->isOn());
  // Held, pressed and released in one sample make a whole click. The slider spans x 710 to 1210,
  // so 1085 is 375 / 500 = 0.75.
  UiSystem::ProcessPointer({{960 + 125, 540}, true, true, true, 0});
  EXPECT_NEAR(volume->value(), 0.75f, 1e-4);
  // The panel's bottom edge is at 540 - 350 = 190; the button starts 40 above it and is 100 high,
  // so its centre is at 280.
  UiSystem::ProcessPointer({{960, 540 - 350 + 90}, true, true, true, 0});
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(UiSystem::ClickButton("ButtonClose"));
  EXPECT_EQ(closed, 2);

  auto texts = UiSystem::VisibleTexts();
  EXPECT_EQ(texts, (std::vector<std::string>{"SETTINGS", "Music", "CLOSE"}));
}

TEST_F(UiBuilderTest, ColoursFromHex) {
  // The bytes are read as red, green, blue, alpha.
  glm::vec4 c = UiColor(0xFF800040);
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_NEAR(c.g, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(c.b, 0);
  EXPECT_NEAR(c.a, 64 / 255.0f, 1e-6);
}

}  // namespace
