// Fitting the interface to the screen's shape.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "presentation/ScreenUtils.h"
#include "support/EngineTest.h"

namespace {

class ScreenUtilsTest : public EngineTest {
 protected:
  // The screen size is static and outlasts the engine's objects, so the size a test chose is put
  // back for the tests that follow.
  void TearDown() override {
    Screen::SetSize(1920, 1080);
    EngineTest::TearDown();
  }

  // An interface root spanning the screen, with the scaler and the ratio actions recorded.
  ScreenUtils* MakeRoot() {
    // The lambdas capture the fixture and append in the order they are raised, so classes and
    // sizes hold the whole history of a root, first action first.
    GameObject* root = GameObject::Create("UIRoot");
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>()->Stretch();
    auto* utils = root->AddComponent<ScreenUtils>();
    utils->canvasScaler = canvas;
    utils->is129.Add([this](float s) { classes.push_back({"129", s}); });
    utils->is159.Add([this](float s) { classes.push_back({"159", s}); });
    utils->is189.Add([this](float s) { classes.push_back({"189", s}); });
    utils->is219.Add([this](float s) { classes.push_back({"219", s}); });
    utils->onSizeChanged.Add([this](glm::vec2 s) { sizes.push_back(s); });
    return utils;
  }

  // Points at the canvas of the root made last; after an Engine::Reset it is stale until MakeRoot
  // runs again.
  Canvas* canvas = nullptr;
  std::vector<std::pair<std::string, float>> classes;
  std::vector<glm::vec2> sizes;
};

TEST_F(ScreenUtilsTest, AuthoringListHasTheFourRatios) {
  auto list = ScreenUtils::DefaultRatioScales();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].name, "12:9");
  EXPECT_EQ(list[3].name, "21:9");
  EXPECT_FLOAT_EQ(list[1].scale, 0.4f);
  EXPECT_FLOAT_EQ(list[2].ratioScale(), 2.0f);
}

TEST_F(ScreenUtilsTest, LandscapeScreensPickTheFirstRatioAtOrAboveTheirs) {
  struct Case {
    int w, h;
    float ratio;
    float match;
    const char* cls;
    float clsScale;
    glm::ivec2 reduced;
  };
  // The match value and the action are chosen separately. At 1920x1080 the ratio 1.7778 takes 0.6
  // from the 18:9 entry, the first at or above it, yet raises is159; 2160x1080 has the same 0.6
  // but raises is189. The last column is the size divided by its greatest common divisor: 2400 and
  // 1080 share 120, giving 20 and 9.
  const Case cases[] = {
      {2400, 1080, 2.2222f, 0.8f, "219", 0.9f, {20, 9}},
      {1920, 1080, 1.7778f, 0.6f, "159", 1.0f, {16, 9}},
      {1024, 768, 1.3333f, 0.0f, "129", 1.12f, {4, 3}},
      {2160, 1080, 2.0f, 0.6f, "189", 0.95f, {2, 1}},
      {3200, 1080, 2.963f, 0.8f, "219", 0.9f, {80, 27}},  // beyond the list: its last entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The old root goes and the record is emptied before the size changes, since classes.front()
    // must be the first action of this case.
    Engine::Reset();
    classes.clear();
    Screen::SetSize(c.w, c.h);
    LogCapture log;
    ScreenUtils* utils = MakeRoot();
    Frames(1);
    EXPECT_EQ(ScreenUtils::currentOrientation, ScreenOrientation::Landscape);
    EXPECT_NEAR(utils->screenRatio, c.ratio, 1e-3);
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, c.match);
    EXPECT_EQ(ScreenUtils::uiScreenRect.ratio, c.reduced);
    ASSERT_FALSE(classes.empty());
    EXPECT_EQ(classes.front().first, c.cls);
    EXPECT_FLOAT_EQ(classes.front().second, c.clsScale);
    EXPECT_TRUE(log.Contains("Screen Landscape scaleRatio "));
  }
}

TEST_F(ScreenUtilsTest, TheLogLineNamesTheEntryAndTheRatio) {
  Screen::SetSize(2400, 1080);
  LogCapture log;
  MakeRoot();
  Frames(1);
  // 2.333333 is 21 / 9, the entry chosen, and 2.222222 is 2400 / 1080, the screen itself.
  EXPECT_TRUE(log.ContainsExact("Screen Landscape scaleRatio 2.333333 screenRatio 2.222222")) << log.Texts().size();
}

TEST_F(ScreenUtilsTest, PortraitScreensPickTheLastRatioBelowTheirs) {
  Screen::SetSize(1080, 2400);
  ScreenUtils* utils = MakeRoot();
  Frames(1);
  EXPECT_EQ(ScreenUtils::currentOrientation, ScreenOrientation::Portrait);
  // In portrait the ratio is height over width, 2400 / 1080, and the reduced pair also has the
  // long side first.
  EXPECT_NEAR(utils->screenRatio, 2.2222f, 1e-3);
  EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 0.6f);  // 18:9 is the last below 2.22
  EXPECT_EQ(ScreenUtils::uiScreenRect.ratio, glm::ivec2(20, 9));
}

TEST_F(ScreenUtilsTest, RecomputesOnlyWhenTheInterfaceChanges) {
  Screen::SetSize(1920, 1080);
  MakeRoot();
  Frames(5);
  // The number of computations while settling is left open; what counts is that five more frames
  // add none.
  std::size_t settled = sizes.size();
  EXPECT_GE(settled, 1u);
  Frames(5);
  EXPECT_EQ(sizes.size(), settled);
  Screen::SetSize(2400, 1080);
  Frames(3);
  EXPECT_GT(sizes.size(), settled);
  EXPECT_EQ(classes.back().first, "219");
}

}  // namespace
