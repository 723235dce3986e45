// Store pictures: the up-scaled capture with alpha, the PNG files, the desktop folder and the
// errors a caller must see.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "Base/CameraTakeScreenShot.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. had_
    // keeps a variable that was empty apart from one that was not set.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  // Guards on the same variable may be nested: they are destroyed in reverse order, so each puts
  // back what it found.
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Width and height from a PNG's header, and whether it has an alpha channel.
bool PngInfo(const fs::path& file, int& w, int& h, bool& alpha) {
  // 29 bytes reach the end of the header chunk's data: 8 of signature, 4 of length, 4 of type and
  // 13 of data. A shorter file is refused.
  std::ifstream in(file, std::ios::binary);
  unsigned char b[29];
  if (!in.read(reinterpret_cast<char*>(b), 29)) return false;
  if (b[0] != 0x89 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
  // PNG stores numbers with the high byte first: 0, 0, 0, 160 reads as a width of 160.
  w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  alpha = b[25] == 6;  // colour type RGBA
  return true;
}

// Swaps the static capture hook for a fake that records its arguments and fills the pixels, so
// most tests need no renderer.
class CameraTakeScreenShotTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(40, 20);
    CameraTakeScreenShot::captureCamera = [this](Camera* cam, int w, int h, std::vector<unsigned char>& rgba,
                                                 std::string&) {
      captured = cam;
      capturedSize = {w, h};
      rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
      // Index 3 is the first pixel's alpha, and a step of 8 bytes is two pixels, so every other
      // pixel is opaque.
      for (std::size_t i = 3; i < rgba.size(); i += 8) rgba[i] = 255;  // half the pixels see-through
      return true;
    };
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    camera = go->AddComponent<Camera>();
    shooter = go->AddComponent<CameraTakeScreenShot>();
  }
  void TearDown() override {
    // The hooks are static and the fake holds this fixture's pointer, so they must be cleared
    // before the fixture goes away.
    CameraTakeScreenShot::captureCamera = nullptr;
    CameraTakeScreenShot::captureScreen = nullptr;
    Screen::SetSize(1920, 1080);
    EngineTest::TearDown();
  }

  Camera* camera = nullptr;
  CameraTakeScreenShot* shooter = nullptr;
  Camera* captured = nullptr;
  glm::ivec2 capturedSize{0};
  TempDir folder;
};

TEST_F(CameraTakeScreenShotTest, RendersAtUpScaleIntoAPngWithAlphaOnTheDesktop) {
  ScopedEnv desktop("XDG_DESKTOP_DIR", folder.str());
  shooter->cameraMain = camera;
  std::string path = shooter->SaveScreenshot("store.png");
  EXPECT_EQ(path, (folder.path() / "store.png").string());
  EXPECT_EQ(captured, camera);
  // The 40 by 20 screen times 4 in each direction.
  EXPECT_EQ(capturedSize, glm::ivec2(160, 80));  // UpScale 4
  int w = 0, h = 0;
  bool alpha = false;
  ASSERT_TRUE(PngInfo(path, w, h, alpha));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 80);
  EXPECT_TRUE(alpha);
}

TEST_F(CameraTakeScreenShotTest, AnEmptyNameIsDatedAndTheDataFolderWorksToo) {
  std::string old = Application::persistentDataPath();
  Application::SetPersistentDataPath(folder.str());
  std::string path = shooter->SaveScreenshotToPersistentData();
  // Put back before the first assertion, since a failing ASSERT leaves the test at once.
  Application::SetPersistentDataPath(old);
  std::string name = fs::path(path).filename().string();
  // SS-yyyy.MM.dd.HH.mm.ss.png
  ASSERT_EQ(name.size(), std::string("SS-2024.01.02.03.04.05.png").size()) << name;
  EXPECT_EQ(name.substr(0, 3), "SS-");
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(CameraTakeScreenShotTest, AFolderThatCannotBeWrittenNamesThePathAndTheReason) {
  // These folders are never created, so opening the file has to fail.
  fs::path missing = folder.path() / "no" / "such" / "folder";
  std::string old = Application::persistentDataPath();
  Application::SetPersistentDataPath(missing.string());
  try {
    shooter->SaveScreenshotToPersistentData("x.png");
    // Records the failure without leaving the test, so the data path is still restored below.
    ADD_FAILURE() << "no error";
  } catch (const ScreenshotError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find((missing / "x.png").string()), std::string::npos) << what;
    EXPECT_NE(what.find("No such file or directory"), std::string::npos) << what;
  }
  Application::SetPersistentDataPath(old);
}

TEST_F(CameraTakeScreenShotTest, WithoutADisplayTheCallerIsTold) {
  CameraTakeScreenShot::captureCamera = nullptr;  // the real renderer: headless, no window
  // This call proves that an error is thrown; the second one only reads its message.
  EXPECT_THROW(shooter->Screenshot(), ScreenshotError);
  try {
    shooter->Screenshot();
  } catch (const ScreenshotError& e) {
    EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos) << e.what();
  }
}

TEST_F(CameraTakeScreenShotTest, SaveAllShootsEachObjectAlone) {
  ScopedEnv desktop("XDG_DESKTOP_DIR", folder.str());
  GameObject* car = GameObject::Create("Car");
  GameObject* bike = GameObject::Create("Bike");
  shooter->gameObjects = {car, bike};
  std::vector<std::pair<bool, bool>> seen;
  CameraTakeScreenShot::captureCamera = [&](Camera*, int w, int h, std::vector<unsigned char>& rgba, std::string&) {
    // Notes which objects are active at the moment of each shot; exactly one may be, in the order
    // of gameObjects.
    seen.push_back({car->activeSelf(), bike->activeSelf()});
    rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    return true;
  };
  shooter->StartCoroutine(shooter->SaveAllScreenshot());
  // The coroutine advances with the frames, so both shots need a few of them to finish.
  Frames(5);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
  EXPECT_TRUE(fs::exists(folder.path() / "Car.png"));
  EXPECT_TRUE(fs::exists(folder.path() / "Bike.png"));
}

TEST(DesktopFolderTest, FollowsTheXdgSettingsElseHome) {
  TempDir home, config;
  fs::create_directories(home.path() / "Schreibtisch");
  {
    std::ofstream dirs(config.path() / "user-dirs.dirs");
    // The comment and the download entry come first, so the reader must pick the right key, and it
    // must expand $HOME.
    dirs << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
         << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  }
  ScopedEnv h("HOME", home.str());
  ScopedEnv c("XDG_CONFIG_HOME", config.str());
  ScopedEnv none("XDG_DESKTOP_DIR", "");
  EXPECT_EQ(CameraTakeScreenShot::DesktopFolder(), home.path() / "Schreibtisch");
  fs::remove(home.path() / "Schreibtisch");
  EXPECT_EQ(CameraTakeScreenShot::DesktopFolder(), home.path());  // named but missing
  // A folder set in the environment now wins over the one named in the file.
  ScopedEnv d("XDG_DESKTOP_DIR", config.str());
  EXPECT_EQ(CameraTakeScreenShot::DesktopFolder(), config.path());
}

}  // namespace
