// The window side. Headless checks always run; the window itself only with
// AIRTIME_DISPLAY_TESTS=1 and a display (e.g. under Xvfb).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <SDL.h>
#include <imgui.h>

#include "platform/app/DesktopHost.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/core/Screen.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Renderer.h"
#include "render/DemoScene.h"
#include "support/EngineTest.h"
#include "support/DisplayTests.h"
#include "support/TempDir.h"

namespace {

class DesktopHostHeadlessTest : public EngineTest {};

TEST_F(DesktopHostHeadlessTest, WithoutAWindowNothingDrawsAndCapturesSayNoDisplay) {
  DemoScene scene = DemoScene::Build();
  // Counted after the scene is built, so the comparison at the end shows only what the DesktopHost
  // calls added or removed.
  std::size_t drawHandlers = Engine::onDraw.Count();
  EXPECT_FALSE(DesktopHost::IsOpen());
  EXPECT_FALSE(DesktopHost::PumpEvents());
  // Neither a direct Render nor two engine frames may start the renderer while there is no window
  // to draw in.
  DesktopHost::Render();
  Frames(2);
  EXPECT_FALSE(Renderer::ready());

  std::string error;
  TempDir dir;
  EXPECT_FALSE(DesktopHost::SaveScreenshot(dir.File("shot.png"), error));
  EXPECT_EQ(error, "no display");
  // Cleared so that the second message has to come from CaptureCamera and not be left over from
  // the screenshot.
  error.clear();
  std::vector<unsigned char> rgba;
  EXPECT_FALSE(DesktopHost::CaptureCamera(scene.camera, 64, 64, rgba, error));
  EXPECT_EQ(error, "no display");
  EXPECT_TRUE(rgba.empty());
  // Close must be harmless when nothing was opened, and must leave the draw handlers of others in
  // place.
  DesktopHost::Close();
  EXPECT_EQ(Engine::onDraw.Count(), drawHandlers);
}

// With SDL's dummy video driver there is no GL: Open must fail cleanly and leave nothing behind.
TEST_F(DesktopHostHeadlessTest, OpenWithoutGlFailsAndCleansUp) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // With any other driver Open might succeed, and the failure path would not be reached.
  if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
  std::size_t drawHandlers = Engine::onDraw.Count();
  std::string error;
  EXPECT_FALSE(DesktopHost::Open(320, 200, "test", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DesktopHost::IsOpen());
  EXPECT_EQ(Engine::onDraw.Count(), drawHandlers);
  // Closing after a failed Open has to be allowed too, so callers need not remember whether it
  // worked.
  DesktopHost::Close();
}

// Gives each test its own 640 by 360 window on top of a fresh engine. Without display tests it
// skips, and no window is opened.
class DesktopHostWindowTest : public EngineTest {
 protected:
  void SetUp() override {
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    // Has to come before Open, because SDL reads the variable when its video part starts. It
    // changes the environment of the whole process, not just of this test.
    unsetenv("SDL_VIDEODRIVER");  // the test runner's dummy driver has no GL
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(DesktopHost::Open(640, 360, "Airtime render test", error)) << error;
  }
  // GoogleTest calls TearDown even when SetUp skipped, so the same condition is asked again;
  // otherwise an engine that was never set up would be torn down. The engine goes first, while the
  // window still exists, which is the reverse of SetUp.
  void TearDown() override {
    if (!DisplayTestsWanted()) return;
    EngineTest::TearDown();
    DesktopHost::Close();
    // The screen size is shared by the whole process and followed the window, so it is put back
    // for the tests that run next.
    Screen::SetSize(1920, 1080);
  }

  // Set AIRTIME_SCREENSHOT_DIR to get the pictures in a folder of your choice; an empty value
  // counts as unset. The folder is not created here, so it must exist.
  std::string OutputPath(const TempDir& dir, const std::string& name) {
    const char* out = std::getenv("AIRTIME_SCREENSHOT_DIR");
    return out && *out ? std::string(out) + "/" + name : dir.File(name);
  }
};

// An RGBA picture with its top row first. At flips y to match: in a picture 360 high, screen y 355
// reads row 359 - 355 = 4. Points outside are clamped to the nearest edge pixel, which keeps the
// index in range but needs a picture that is not empty, so assert the size before calling At.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  glm::vec3 At(glm::vec2 screen) const {  // bottom-left origin, as Camera gives it
    int x = std::clamp(static_cast<int>(screen.x), 0, width - 1);
    int y = std::clamp(height - 1 - static_cast<int>(screen.y), 0, height - 1);
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
  }
};

// The final 4 asks stb for four channels whatever the file holds, which is the stride At counts
// on. A file that cannot be read gives an empty rgba, and freeing the null pointer is then
// harmless.
Picture LoadPng(const std::string& path) {
  Picture pic;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 4);
  if (data) pic.rgba.assign(data, data + static_cast<std::size_t>(pic.width) * pic.height * 4);
  stbi_image_free(data);
  return pic;
}

// Rec. 709 weights, which add up to 1. They are applied to the stored display values, which is
// enough for comparing two pixels of one picture.
float Luminance(glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST_F(DesktopHostWindowTest, DrawsTheSceneAndSavesItRightWayUp) {
  DemoScene scene = DemoScene::Build();
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 360);
  // The interface hook draws an opaque magenta ImGui panel in the top-left corner.
  int uiFrames = 0;
  DesktopHost::onUiDraw = [&] {
    ++uiFrames;
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(120, 60));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 1, 1));
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ImGui::PopStyleColor();
  };
  // Each Tick draws one frame, so three rounds must call the interface hook exactly three times.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(DesktopHost::PumpEvents());
    Engine::Tick(kFrame);
  }
  // The hook refers to a local variable and must not outlive this test. It is also gone before the
  // screenshot, so the panel found there has to come from a frame that was already drawn.
  DesktopHost::onUiDraw = nullptr;
  EXPECT_EQ(uiFrames, 3);
  Renderer::Stats stats = Renderer::lastStats();
  // Build makes 36 renderers: 14 stripes, 6 crates, 6 car parts and 10 single pieces. The limit of
  // 20 leaves room for some of them to be culled.
  EXPECT_GT(stats.drawn, 20);
  EXPECT_GE(stats.culled, 1);  // the box behind the camera
  EXPECT_GT(stats.shadowCasters, 0);

  TempDir dir;
  std::string path = OutputPath(dir, "render-demo.png");
  std::string error;
  ASSERT_TRUE(DesktopHost::SaveScreenshot(path, error)) << error;
  Picture pic = LoadPng(path);
  ASSERT_EQ(pic.width, 640);
  ASSERT_EQ(pic.height, 360);

  // The sky deepens from a pale horizon to blue overhead.
  glm::vec3 top = pic.At({320, 355});
  glm::vec3 ahead = scene.camera->transform().forward();
  // Flattened to the horizontal, so the point below lies 500 units ahead and 15 above the camera.
  // That is under 2 degrees up: sky, but close to the horizon.
  ahead = glm::normalize(glm::vec3(ahead.x, 0, ahead.z));
  glm::vec3 horizonPoint = scene.camera->transform().position() + ahead * 500.0f + glm::vec3(0, 15, 0);
  glm::vec3 horizon = pic.At(glm::vec2(scene.camera->WorldToScreenPoint(horizonPoint)));
  EXPECT_GT(top.b, top.r + 0.2f) << "top of the picture is blue sky";
  EXPECT_GT(horizon.r, top.r + 0.15f) << "the horizon is paler than the zenith";
  // The body is 4.2 long, so its rear face is 2.1 behind the centre. A point at 2.05 lies just
  // inside that face and projects onto it.
  glm::vec3 car = pic.At(glm::vec2(scene.camera->WorldToScreenPoint(scene.carBodyCentre + glm::vec3(0, 0, -2.05f))));
  EXPECT_GT(car.r, car.g + 0.3f) << "the red car's rear";
  // The panel covers x 10 to 130 and y 10 to 70 counted from the top. This point is 40 below the
  // top edge, written for At's bottom-left origin.
  glm::vec3 panel = pic.At({60, 360 - 40});
  EXPECT_GT(panel.r, 0.95f);
  EXPECT_LT(panel.g, 0.05f);
  EXPECT_GT(panel.b, 0.95f);

  // The car's shadow on the ground is darker than open ground beside it.
  glm::vec3 sunDir = scene.sun->direction();
  // Follows the sunlight from the body centre down to y 0: the factor -0.85 / sunDir.y cancels the
  // height exactly. It needs a sun that is not level, or it would divide by zero.
  glm::vec3 shadowed = scene.carBodyCentre + sunDir * (-scene.carBodyCentre.y / sunDir.y);
  glm::vec3 open = shadowed + glm::vec3(-6, 0, 0);
  float dark = Luminance(pic.At(glm::vec2(scene.camera->WorldToScreenPoint(shadowed))));
  float lit = Luminance(pic.At(glm::vec2(scene.camera->WorldToScreenPoint(open))));
  EXPECT_LT(dark, lit * 0.8f);
}

TEST_F(DesktopHostWindowTest, CapturesACameraAtAnySizeWithOpaqueAlpha) {
  DemoScene scene = DemoScene::Build();
  ASSERT_TRUE(DesktopHost::PumpEvents());
  Engine::Tick(kFrame);
  std::vector<unsigned char> rgba;
  std::string error;
  ASSERT_TRUE(DesktopHost::CaptureCamera(scene.camera, 1280, 720, rgba, error)) << error;
  // Twice the window's width and height, so the capture cannot simply be a copy of the window.
  ASSERT_EQ(rgba.size(), 1280u * 720u * 4u);
  for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 255) << "pixel " << i / 4;
  // Rows run top to bottom: the first row is sky.
  EXPECT_GT(rgba[640 * 4 + 2], rgba[640 * 4 + 0] + 25);
  // The capture does not disturb the screen camera's picture size.
  EXPECT_FLOAT_EQ(scene.camera->aspect(), 640.0f / 360.0f);
  TempDir dir;
  ASSERT_TRUE(ImageConversion::WritePNG(OutputPath(dir, "render-capture.png"), rgba, 1280, 720, error)) << error;

  // A missing camera and a zero width are both refused with false instead of crashing; only the
  // first has its wording checked.
  EXPECT_FALSE(DesktopHost::CaptureCamera(nullptr, 16, 16, rgba, error));
  EXPECT_EQ(error, "no camera");
  EXPECT_FALSE(DesktopHost::CaptureCamera(scene.camera, 0, 16, rgba, error));
}

// Writes down the notices in the order they arrive, so a test can compare the whole sequence and
// also catch repeated ones.
class PauseRecorder : public Component {
 public:
  std::vector<std::string> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
};

// These helpers only queue an event; nothing reaches the engine before the next PumpEvents. The
// window id comes from the current GL window, so one must be open.
void PushWindowEvent(Uint8 kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  e.window.event = kind;
  SDL_PushEvent(&e);
}

// The key symbol is looked up from the scancode, so both fields agree as they would for a real key
// press.
void PushKey(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  SDL_PushEvent(&e);
}

// x and y use SDL's top-left origin, unlike Input::mousePosition.
void PushMouseButton(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

TEST_F(DesktopHostWindowTest, WindowEventsReachInputAndTheApplicationNotices) {
  auto* recorder = GameObject::Create("recorder")->AddComponent<PauseRecorder>();
  ASSERT_TRUE(DesktopHost::PumpEvents());
  recorder->calls.clear();  // the window manager may report its own focus changes first

  PushKey(SDL_SCANCODE_W, true);
  PushMouseButton(SDL_BUTTON_LEFT, true, 100, 60);
  ASSERT_TRUE(DesktopHost::PumpEvents());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // SDL's y of 60 from the top becomes 360 - 60 = 300 from the bottom.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 300));  // bottom-left origin
  // The left button also counts as a touch, so touch code can be driven with a mouse.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

  PushKey(SDL_SCANCODE_W, false);
  PushMouseButton(SDL_BUTTON_RIGHT, true, 100, 60);
  ASSERT_TRUE(DesktopHost::PumpEvents());
  // A key counts as just pressed for one pump only; the next pump reports the release instead.
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  // SDL numbers the right button 3, while Input calls it 1.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));

  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // told twice, paused once
  ASSERT_TRUE(DesktopHost::PumpEvents());
  EXPECT_TRUE(DesktopHost::IsMinimized());
  // All three are handled by a single pump, so their order in the queue must survive into the
  // recorded calls.
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(DesktopHost::PumpEvents());
  EXPECT_FALSE(DesktopHost::IsMinimized());
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"pause", "resume", "blur", "focus"}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // A quit request shows up as false from PumpEvents, the caller's sign to leave its loop.
  EXPECT_FALSE(DesktopHost::PumpEvents());
}

TEST_F(DesktopHostWindowTest, ResizingFollowsTheWindow) {
  DemoScene scene = DemoScene::Build();
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 450);
  // The X server answers asynchronously.
  for (int i = 0; i < 100 && Screen::width() != 800; ++i) {
    ASSERT_TRUE(DesktopHost::PumpEvents());
    SDL_Delay(10);
  }
  ASSERT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 450);
  // Draws a frame at the new size before the screenshot is taken.
  Engine::Tick(kFrame);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(DesktopHost::SaveScreenshot(dir.File("resized.png"), error)) << error;
  Picture pic = LoadPng(dir.File("resized.png"));
  EXPECT_EQ(pic.width, 800);
  EXPECT_EQ(pic.height, 450);
  EXPECT_FLOAT_EQ(scene.camera->aspect(), 800.0f / 450.0f);
}

// Flat colours on black make each drawing rule visible in one pixel.
TEST_F(DesktopHostWindowTest, VertexColoursBlendingAndFaceCulling) {
  GameObject* camGo = GameObject::Create("cam");
  camGo->transform().SetPosition({0, 0, -5});
  Camera* cam = camGo->AddComponent<Camera>();
  cam->clearSky = false;
  cam->backgroundColor = {0, 0, 0, 1};
  // Makes a fresh capture on each call, so a changed renderer setting shows up without a Tick. The
  // pixel read is column 32 of row 32, where the objects placed in front of the camera appear.
  auto centre = [&](std::string& error) {
    std::vector<unsigned char> rgba;
    EXPECT_TRUE(DesktopHost::CaptureCamera(cam, 64, 64, rgba, error)) << error;
    std::size_t i = (32 * 64 + 32) * 4;
    return glm::ivec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  };
  std::string error;

  auto* box = DemoScene::Piece("box", Mesh::Box(), {0, 0, 0}, {1, 1, 1});
  box->mesh->SetColor({0, 0, 1});
  box->unlit = true;
  EXPECT_EQ(centre(error), glm::ivec3(0, 0, 255)) << "unlit: the vertex colour times white";

  auto* glass = DemoScene::Piece("glass", Mesh::Box({2, 2, 0.1f}), {0, 0, -2}, {1, 1, 1});
  glass->unlit = true;
  // Lowering the alpha is enough to make the piece blend. White at half strength over blue gives
  // 0.5 * 255, about 128, in red and green, while blue stays at 255 from both layers.
  glass->color.a = 0.5f;
  glm::ivec3 through = centre(error);
  EXPECT_NEAR(through.r, 128, 2);
  EXPECT_NEAR(through.g, 128, 2);
  EXPECT_EQ(through.b, 255);
  GameObject::Destroy(glass->gameObject());
  GameObject::Destroy(box->gameObject());
  // Gives the destroyed boxes a frame to disappear, so the next captures show the plane alone.
  Engine::Tick(kFrame);

  // A plane faces up: from below only a double-sided one is seen.
  camGo->transform().SetPosition({0, -5, 0});
  // The view goes straight up, so an up vector along Y would be parallel to it and fix no
  // orientation; Z is used instead.
  camGo->transform().LookAt({0, 0, 0}, {0, 0, 1});
  auto* floor = DemoScene::Piece("floor", Mesh::Plane(glm::vec2(4)), {0, 0, 0}, {1, 0, 0});
  floor->unlit = true;
  EXPECT_EQ(centre(error), glm::ivec3(0, 0, 0));
  floor->doubleSided = true;
  EXPECT_EQ(centre(error), glm::ivec3(255, 0, 0));
}

TEST_F(DesktopHostWindowTest, MeshesFreedWithTheirOwnersLeaveTheGpu) {
  DemoScene scene = DemoScene::Build();
  ASSERT_TRUE(DesktopHost::PumpEvents());
  Engine::Tick(kFrame);
  int before = Renderer::lastStats().meshesOnGpu;
  // Each Piece call got a newly made mesh that nothing else holds, so six should go: body, cabin
  // and four wheels. scene.car must not be used after this.
  GameObject::Destroy(scene.car);  // its meshes are its own
  Engine::Tick(kFrame);
  // The second frame leaves time for the release to show in the statistics, which describe the
  // last frame drawn.
  Engine::Tick(kFrame);
  EXPECT_EQ(Renderer::lastStats().meshesOnGpu, before - 6);
}

}  // namespace
