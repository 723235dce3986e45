// The ramp HUD and the pause panel drawn in a real window (only with AIRTIME_DISPLAY_TESTS=1 and a
// display, e.g. under Xvfb): a run with banners up, then paused, each saved as a picture
// (AIRTIME_SCREENSHOT_DIR keeps them, /tmp otherwise) and checked: not blank, and the key
// widgets drawn where the layout puts them.
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "Base/UIAnim.h"
#include "gameplay/ramp/RampTestSupport.h"
#include "menus/PausePanels.h"
#include "platform/app/DesktopHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Localization.h"
#include "platform/core/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/DisplayTests.h"
#include "support/InterfaceWindow.h"

namespace ramptest {
namespace {

// A saved screenshot, read back.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  const unsigned char* At(int x, int y) const { return px.data() + (static_cast<std::size_t>(y) * w + x) * 4; }
  // Pixels of a canvas rectangle (bottom-left origin, canvas units at `scale`) matching `test`.
  template <typename Test>
  int Count(const UiRect& r, float scale, Test test) const {
    int n = 0;
    int x0 = static_cast<int>(r.x * scale), x1 = static_cast<int>((r.x + r.width) * scale);
    int y0 = h - static_cast<int>((r.y + r.height) * scale), y1 = h - static_cast<int>(r.y * scale);
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
        if (test(At(x, y))) ++n;
    return n;
  }
  int Distinct() const {
    std::vector<bool> seen(1 << 12, false);
    int n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) {
      int key = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4;
      if (!seen[static_cast<std::size_t>(key)]) {
        seen[static_cast<std::size_t>(key)] = true;
        ++n;
      }
    }
    return n;
  }
};

bool Bright(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

class HudWindowTest : public RampFixture {
 protected:
  void SetUp() override {
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    RampFixture::SetUp();
    Localization::Load();
    useRampHud = true;
    std::string error;
    ASSERT_TRUE(OpenInterfaceWindow(1280, 720, "Airtime HUD", error)) << error;
  }
  void TearDown() override {
    if (!DisplayTestsWanted()) return;
    RampFixture::TearDown();
    CloseInterfaceWindow();
  }
  static void Draw(int frames) {
    for (int i = 0; i < frames; ++i) {
      DesktopHost::PumpEvents();
      Engine::Tick(kFrame);
    }
  }
  static Picture Shoot(const std::string& name) {
    std::string dir = std::getenv("AIRTIME_SCREENSHOT_DIR") ? std::getenv("AIRTIME_SCREENSHOT_DIR") : "/tmp";
    std::string path = dir + "/" + name;
    std::string error;
    Picture p;
    EXPECT_TRUE(DesktopHost::SaveScreenshot(path, error)) << error;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 4);
    EXPECT_NE(data, nullptr) << path;
    if (!data) return p;
    p.px.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 4);
    stbi_image_free(data);
    return p;
  }
  UiRect Rect(const std::string& name) const {
    std::vector<Transform*> open{&rampHud->transform()};
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      if (t->gameObject()->name() == name) return t->gameObject()->GetComponent<RectTransform>()->WorldRect();
      for (Transform* c : t->children()) open.push_back(c);
    }
    ADD_FAILURE() << "no widget " << name;
    return {};
  }
};

TEST_F(HudWindowTest, TheHudAndThePausePanelAreDrawnWhereTheyBelong) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  rampHud->SwitchControl(false);
  savePoints[0]->Enter();
  ramp->UpdateSubMissionsProgress(Sub::AirTime, 1.25f);
  ramp->UpdateSubMissionsProgress(Sub::Drift, 14.5f);
  Draw(40);
  UiSystem::UpdateLayout();
  float scale = rampHud->UICanvas->ScaleFactor();
  Picture hud = Shoot("hud-ramp.png");
  ASSERT_GT(hud.w, 0);
  EXPECT_GT(hud.Distinct(), 20) << "a picture, not a blank frame";
  // White icons and digits on the widgets the player reads and presses.
  for (const char* name : {"ButtonPause", "TimeMissionProgress", "SpeedPlate", "ButtonThrottle", "ButtonSteerLeft",
                           "EventsContainer", "RespawnPlate"})
    EXPECT_GT(hud.Count(Rect(name), scale, Bright), 30) << name;
  // Nothing drawn by the HUD below the safe area (the banner's place): the bottom strip is world.
  UiRect strip{0, 0, rampHud->UICanvas->CanvasSize().x, 20};
  EXPECT_EQ(hud.Count(strip, scale, Bright), 0) << "the banner's strip stays clear";

  // The pause panel, as the menu shell shows it on Pause.
  Canvas* shell = UiBuilder::MakeCanvas("UIInstance", 20);
  shell->gameObject()->AddComponent<UIAnimManager>();
  PausePanels panels = BuildPausePanels(shell);
  GameStateManager::Pause();
  panels.ramp->Show();
  Draw(30);
  UiSystem::UpdateLayout();
  Picture paused = Shoot("hud-pause.png");
  ASSERT_GT(paused.w, 0);
  GameObject* card = nullptr;
  for (Transform* c : panels.ramp->transform().children())
    if (c->gameObject()->name() == "Card") card = c->gameObject();
  ASSERT_NE(card, nullptr);
  UiRect cardRect = card->GetComponent<RectTransform>()->WorldRect();
  float shellScale = shell->ScaleFactor();
  EXPECT_GT(paused.Count(cardRect, shellScale, Bright), 500) << "title, mission lines and button labels";
  auto panelColour = [](const unsigned char* p) { return std::abs(p[0] - 0x1C) < 12 && std::abs(p[1] - 0x24) < 12 && std::abs(p[2] - 0x33) < 14; };
  EXPECT_GT(paused.Count(cardRect, shellScale, panelColour), 20000) << "the card's own colour fills it";
  auto accent = [](const unsigned char* p) { return p[0] > 220 && p[1] > 140 && p[1] < 190 && p[2] < 80; };
  EXPECT_GT(paused.Count(cardRect, shellScale, accent), 2000) << "the Resume button in the accent colour";
}

}  // namespace
}  // namespace ramptest
