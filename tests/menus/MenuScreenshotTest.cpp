// Each main menu screen drawn in a real window (only with AIRTIME_DISPLAY_TESTS=1 and a
// display, e.g. under Xvfb), saved as a picture (AIRTIME_SCREENSHOT_DIR keeps them, /tmp
// otherwise) and checked for text where the screen puts it, at 1280x720 and at 800x600.
#include <cstdlib>
#include <functional>
#include <string>

#include <stb/stb_image.h>

#include "menus/MenuTestSupport.h"
#include "menus/SettingsPanel.h"
#include "platform/render/Renderer.h"
#include "platform/app/DesktopHost.h"
#include "platform/core/Screen.h"
#include "support/DisplayTests.h"
#include "support/InterfaceWindow.h"

namespace menutest {
namespace {

// Draws the menu screens in a real window and checks that bright text lies where each screen
// should put it. A test brings up a screen through MenuFixture, Draw runs frames until it has
// settled, and Shot saves the window and loads it back as a Picture, whose Bright counts light
// pixels in a region. Regions are fractions of the picture, so the same checks serve both window
// sizes. Without a wanted display the tests are skipped before anything is set up.
struct Picture {
  int w = 0, h = 0;
  unsigned char* data = nullptr;
  // The picture owns the pixels stb_image allocated, and freeing null is harmless after a failed
  // load. A copy would free them twice, so pictures are passed around by unique_ptr.
  ~Picture() { stbi_image_free(data); }
  // Light text pixels in a region given as fractions with the origin at the top left.
  int Bright(float x0, float y0, float x1, float y1) const {
    int count = 0;
    // Fractions become pixels by truncation and the end is exclusive: at 1280x720 the coin region
    // 0.6 to 0.98 by 0.02 to 0.14 covers columns 768 to 1253 and rows 14 to 99.
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        // Four bytes per pixel, matching the four channels Shot asks the loader for.
        const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 4;
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
      }
    return count;
  }
};

class MenuScreenshotTest : public MenuFixture, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  void SetUp() override {
    // Returns before the base fixture is built, which is why TearDown has to test the same
    // condition.
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    MenuFixture::SetUp();
    std::string error;
    ASSERT_TRUE(OpenInterfaceWindow(GetParam().x, GetParam().y, "Airtime menus", error)) << error;
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped SetUp too, and there is no scene to take down
    // then.
    if (!DisplayTestsWanted()) return;
    // The reverse of SetUp: the scene goes while its window still exists.
    MenuFixture::TearDown();
    CloseInterfaceWindow();
  }
  static void Draw(float seconds) {
    // Sixty ticks per second asked for, so 0.8 makes 48 frames. Window events are pumped before
    // each one, which keeps the real window responding.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      DesktopHost::PumpEvents();
      Engine::Tick(kFrame);
    }
  }
  // Saves the window as <name>-<w>x<h>.png and reads it back.
  std::unique_ptr<Picture> Shot(const std::string& name) {
    std::string dir = std::getenv("AIRTIME_SCREENSHOT_DIR") ? std::getenv("AIRTIME_SCREENSHOT_DIR") : "/tmp";
    // The size is part of the name, so the two runs do not overwrite each other:
    // /tmp/menu-main-1280x720.png beside /tmp/menu-main-800x600.png.
    std::string path = dir + "/menu-" + name + "-" + std::to_string(GetParam().x) + "x" + std::to_string(GetParam().y) + ".png";
    std::string error;
    EXPECT_TRUE(DesktopHost::SaveScreenshot(path, error)) << error;
    auto picture = std::make_unique<Picture>();
    int channels = 0;
    // Four channels are forced whatever the file holds, because Bright steps by four bytes. If the
    // file cannot be opened, w and h stay 0 and Bright counts nothing.
    picture->data = stbi_load(path.c_str(), &picture->w, &picture->h, &channels, 4);
    EXPECT_NE(picture->data, nullptr) << path;
    return picture;
  }
};

TEST_P(MenuScreenshotTest, EveryMainScreenIsDrawnWhereItBelongs) {
  GameStateManager::Main();
  progress->UpdateUserCoin(12500);
  ui->MainMenuUI->Show();
  Draw(0.8f);
  {
    auto shot = Shot("main");
    EXPECT_GT(shot->Bright(0.6f, 0.02f, 0.98f, 0.14f), 50) << "coins at the top right";
    EXPECT_GT(shot->Bright(0.6f, 0.55f, 0.98f, 0.98f), 50) << "the button column at the bottom right";
  }
  // A count of 1 brings up the reward car popup.
  SettingsStore::SetInt("RateCount", 1);
  ui->ShowCompletePopup({});
  Draw(0.8f);
  {
    auto shot = Shot("reward-car");
    EXPECT_GT(shot->Bright(0.3f, 0.25f, 0.7f, 0.75f), 100) << "the popup's card";
  }
  // The popup has to go first, so that the menu's Play button is free for the next press.
  ASSERT_TRUE(Press("ButtonClose"));
  Draw(0.6f);
  ASSERT_TRUE(Press("ButtonPlay"));
  Draw(0.8f);
  {
    auto shot = Shot("modes");
    EXPECT_GT(shot->Bright(0.3f, 0.0f, 0.7f, 0.14f), 50) << "title";
    EXPECT_GT(shot->Bright(0.05f, 0.3f, 0.95f, 0.8f), 200) << "mode cards";
  }
  // Progress is set while the mode screen is still up, before the level list opens and shows its
  // buttons.
  ChooseLevel(0, 0, 3);
  ASSERT_TRUE(Press("ButtonModeDodaRamp"));
  Draw(0.8f);
  {
    auto shot = Shot("ramp-list");
    EXPECT_GT(shot->Bright(0.05f, 0.45f, 0.95f, 0.9f), 200) << "level buttons";
  }
  ASSERT_TRUE(Press("ButtonLevel2"));
  Draw(0.8f);
  EXPECT_TRUE(Shown(ui->UILevelDetail->anim)) << ToString(ui->UILevelDetail->anim->status());
  {
    auto shot = Shot("level-detail");
    EXPECT_GT(shot->Bright(0.25f, 0.2f, 0.75f, 0.7f), 200) << "missions";
  }
  ui->UILevelDetail->Hide();
  ui->UIModeRamp->Hide();
  Draw(0.5f);

  // The end screens on a finished level.
  SettingsStore::SetInt("RateCount", 10);
  // With the rating flag set, neither 10 nor the 11 that the finish makes of it opens a popup over
  // the end screens.
  SettingsStore::SetInt("isRate", 1);
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  savePoints[0]->Enter();
  ramp->UpdateSubMissionsProgress(Sub::AirTime, 2.6f);
  Draw(5);
  Finish()->Finish();
  // 4.5 s for the finish to reach the complete screen, then 2.5 s for its buttons, which appear
  // after 2 s.
  Draw(4.5f + 2.5f);
  {
    auto shot = Shot("complete");
    EXPECT_GT(shot->Bright(0.5f, 0.3f, 0.95f, 0.75f), 100) << "reward lines";
  }
  ASSERT_TRUE(Press("ButtonNext"));
  // Past the 1 s delay of the miss-out button, so the picture shows the complete offer.
  Draw(1.6f);
  {
    auto shot = Shot("bonus");
    EXPECT_GT(shot->Bright(0.2f, 0.25f, 0.85f, 0.75f), 100);
  }
}

TEST_P(MenuScreenshotTest, TheReviveOfferIsDrawn) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  savePoints[0]->Enter();
  // The same five falls as in ReviveTest, but paced with Draw so that the window keeps being
  // drawn.
  for (int fall = 0; fall < 5; ++fall) {
    ramp->CarOutLevel();
    Draw(2.1f);
  }
  ramp->CarOutLevel();
  Draw(1.2f);
  auto shot = Shot("revive");
  EXPECT_GT(shot->Bright(0.3f, 0.15f, 0.7f, 0.85f), 200);
}

TEST_P(MenuScreenshotTest, TheSettingsAreDrawnInEveryLanguageAndTheQualityReachesTheRenderer) {
  GameStateManager::Main();
  SettingsScreens::OpenSettings();
  Draw(0.8f);
  {
    auto shot = Shot("settings");
    EXPECT_GT(shot->Bright(0.3f, 0.05f, 0.95f, 0.9f), 300) << "the card's texts";
  }
  ASSERT_TRUE(Press("ButtonQuality4"));
  Draw(0.2f);
  EXPECT_EQ(DesktopHost::qualityLevel(), QualityLevel::Ultra);
  // The expected settings depend on whether the GPU is a software one, so the test holds on either
  // kind of machine.
  EXPECT_EQ(Renderer::quality(), GraphicsQuality::For(QualityLevel::Ultra, DesktopHost::SoftwareGpu()));
  // The panel stays open throughout: each language has to show up in the texts already on screen.
  for (const char* language : {"Japanese", "French", "Spanish"}) {
    Localization::SetCurrentLanguage(language);
    Draw(0.4f);
    auto shot = Shot(std::string("settings-") + language);
    EXPECT_GT(shot->Bright(0.3f, 0.05f, 0.95f, 0.9f), 300) << language;
  }
  Localization::SetCurrentLanguage("English");
  // Quality level and language are static state that outlives the test; Low keeps the following
  // tests from running at Ultra.
  DesktopHost::SetQualityLevel(QualityLevel::Low);
}

// One wide and one 4:3 window. The size becomes the test's name suffix, which GoogleTest allows
// because it consists of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Sizes, MenuScreenshotTest, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(800, 600)),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
}  // namespace menutest
