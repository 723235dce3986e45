// The read-out drawn in a real window (only with AIRTIME_DISPLAY_TESTS=1 and a display, e.g.
// under Xvfb): a ramp run with stunts on the banners, saved as a picture
// (AIRTIME_SCREENSHOT_DIR keeps it) and checked for text where the read-out puts it.
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "gameplay/ramp/RampTestSupport.h"
#include "platform/app/DesktopHost.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiSystem.h"

namespace ramptest {
namespace {

// Needs exactly "1" in the first variable and a DISPLAY that is not empty. The null checks come
// first because getenv gives null for an unset name.
bool DisplayWanted() {
  const char* wanted = std::getenv("AIRTIME_DISPLAY_TESTS");
  const char* display = std::getenv("DISPLAY");
  return wanted && std::string(wanted) == "1" && display && *display;
}

class GameplayReadoutWindowTest : public RampFixture {
 protected:
  void SetUp() override {
    if (!DisplayWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    // SDL reads this when its video starts, so a driver chosen for runs without a window has to be
    // removed before Open.
    unsetenv("SDL_VIDEODRIVER");
    RampFixture::SetUp();
    useReadout = true;
    // The hooks connect the UI to the host and are set before the window opens.
    DesktopHost::onInitFonts = [] { UiSystem::InitFonts(); };
    DesktopHost::onUiDraw = [] { UiSystem::Draw(); };
    DesktopHost::onUiShutdown = [] {
      UiSystem::ReleaseTextures();
      UiSystem::ResetFonts();
    };
    std::string error;
    ASSERT_TRUE(DesktopHost::Open(960, 540, "Airtime read-out", error)) << error;
  }
  void TearDown() override {
    // TearDown runs even after a skip. The base SetUp was not reached then, so there is nothing to
    // take down.
    if (!DisplayWanted()) return;
    RampFixture::TearDown();
    DesktopHost::Close();
    // Cleared after Close, so the hooks are still set while the window goes down.
    DesktopHost::onInitFonts = DesktopHost::onUiDraw = DesktopHost::onUiShutdown = nullptr;
    // The screen size is static and outlasts this test, so the window's 960 x 540 must not stay
    // behind.
    Screen::SetSize(1920, 1080);
  }
  static void Draw(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Handles the window's events before each engine frame.
      DesktopHost::PumpEvents();
      Engine::Tick(kFrame);
    }
  }
};

TEST_F(GameplayReadoutWindowTest, TheRunIsReadableOnScreen) {
  RampGameManager* ramp = StartRamp(0, 4);
  progress->UpdateUserCoin(1250);
  Play();
  // The start line comes first, since stunts before it would not count and no banner would show.
  savePoints[0]->Enter();
  ramp->UpdateSubMissionsProgress(Sub::AirTime, 1.25f);
  ramp->UpdateSubMissionsProgress(Sub::Drift, 14.5f);
  savePoints[1]->Enter();
  Draw(20);

  std::string dir = std::getenv("AIRTIME_SCREENSHOT_DIR") ? std::getenv("AIRTIME_SCREENSHOT_DIR") : "/tmp";
  std::string path = dir + "/gameplay-readout.png";
  std::string error;
  ASSERT_TRUE(DesktopHost::SaveScreenshot(path, error)) << error;
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels fixes the pixel size at 4 bytes, whatever the file holds. The offset in
  // the lambda below relies on that.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr);
  // White text pixels in a region (x0, y0, x1, y1 as fractions, top-left origin).
  auto bright = [&](float x0, float y0, float x1, float y1) {
    int count = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 4;
        // All three colours have to be above 200, so a strongly coloured background does not count
        // as text.
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
      }
    return count;
  };
  // In a 960 x 540 picture this region covers x 720 to 959 and y 0 to 53.
  EXPECT_GT(bright(0.75f, 0.0f, 1.0f, 0.1f), 20) << "coins, top right";
  EXPECT_GT(bright(0.0f, 0.0f, 0.4f, 0.3f), 20) << "sub-missions, top left";
  EXPECT_GT(bright(0.3f, 0.0f, 0.7f, 0.15f), 20) << "main mission and its time, top centre";
  EXPECT_GT(bright(0.7f, 0.85f, 1.0f, 1.0f), 20) << "speed, bottom right";
  // A failed EXPECT above does not leave the test, so the pixels are freed in that case too.
  stbi_image_free(data);
}

}  // namespace
}  // namespace ramptest
