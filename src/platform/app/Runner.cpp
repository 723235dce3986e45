#include "platform/app/Runner.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include <sys/resource.h>

#include "platform/app/DataFolderLock.h"
#include "platform/app/DesktopHost.h"
#include "platform/app/InputScript.h"
#include "platform/audio/Audio.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/PassTiming.h"
#include "platform/render/Renderer.h"
#include "platform/sim/ServicesSettings.h"
#include "platform/store/Storage.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

bool PrepareDataFolder(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create the data folder " + dir + ": " + ec.message();
    return false;
  }
  return true;
}

// The interface is drawn and fed by the window; headless, bots feed the pointer through
// Engine::onInput and the same widgets answer.
void ConnectInterface() {
  // Japanese glyphs are built in only once some text needs them: most starts show none.
  DesktopHost::onInitFonts = [] {
    FontOptions fonts;
    fonts.cjkWhenNeeded = true;
    UiSystem::InitFonts(fonts);
  };
  DesktopHost::onFontsStale = [] { return UiSystem::fontsStale(); };
  DesktopHost::onUiInput = [] { UiSystem::ProcessInput(); };
  DesktopHost::onUiDraw = [] { UiSystem::Draw(); };
  DesktopHost::onUiShutdown = [] {
    UiSystem::ReleaseTextures();
    UiSystem::ResetFonts();
  };
}

void CloseDevices() {
  Services::Shutdown();
  Audio::Close();
  DesktopHost::Close();
  Storage::Close();
}

// Frames a second the window may draw: the flag, else the target frame rate when nothing
// (vsync) holds the loop back, so that no core burns drawing frames nobody sees. 0 = no cap.
int FrameCap(const LaunchOptions& o) {
  if (o.fpsCap >= 0) return o.fpsCap;
  return DesktopHost::HasVsync() ? 0 : std::max(Application::targetFrameRate(), 0);
}

// Sleeps until the next frame is due at `cap` frames a second. A loop that fell behind starts
// counting again rather than rushing to catch up.
class FramePacer {
 public:
  void Wait(int cap) {
    using Clock = std::chrono::steady_clock;
    if (cap <= 0) return;
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
    auto now = Clock::now();
    if (next_ == Clock::time_point{} || now - next_ > period) next_ = now;
    next_ += period;
    if (next_ > now) std::this_thread::sleep_until(next_);
  }

 private:
  std::chrono::steady_clock::time_point next_{};
};

// User and system time of every thread of the process (the GL driver's included).
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// The graphics quality chosen in the settings (1 Low .. 4 Ultra); anything else reads as Low.
int StoredQuality() {
  int stored = SettingsStore::GetInt(DesktopHost::kQualitySettingKey, 1);
  return stored >= 1 && stored <= 4 ? stored : 1;
}

bool RunLengthReached(const LaunchOptions& o, long long frames) {
  if (o.frames >= 0 && frames >= o.frames) return true;
  if (o.seconds >= 0 && Time::unscaledTime() + 1e-9 >= o.seconds) return true;
  return false;
}

}  // namespace

void RequestExit(int code, const std::string& reason) {
  if (!Engine::quitRequested()) Engine::RequestQuit(code);
  if (code != 0) Log::Error("airtime: " + reason);
  else if (!reason.empty()) Log::Info("airtime: " + reason);
}

int RunGame(const LaunchOptions& options, const GameHooks& hooks) {
  LaunchOptions::Current() = options;
  Log::SetConsoleMinimumLevel(options.quiet ? LogLevel::Warning : LogLevel::Info);
  if (!options.logFile.empty() && !Log::SetFile(options.logFile)) {
    std::cerr << "airtime: cannot write the log file " << options.logFile << "\n";
    return 1;
  }

  std::string dataDir = options.dataDir.empty() ? Application::DefaultDataPath() : options.dataDir;
  std::string error;
  if (!PrepareDataFolder(dataDir, error)) {
    Log::Error(error);
    return 1;
  }
  // Two copies on one folder would each overwrite the other's progress: the second one stops.
  DataFolderLock folderLock;
  if (!folderLock.Acquire(dataDir, error)) {
    Log::Error("airtime: " + error);
    return kExitFolderInUse;
  }
  Application::SetPersistentDataPath(dataDir);
  Application::SetHeadless(options.headless);

  std::unique_ptr<InputScript> script;
  if (!options.inputScript.empty()) {
    script = std::make_unique<InputScript>();
    if (!script->Load(options.inputScript, error)) {
      Log::Error("airtime: " + error);
      return 2;
    }
  }

  // A store that cannot be opened stops the game before anything touches the file.
  try {
    Storage::Open((std::filesystem::path(dataDir) / Storage::kFileName).string());
  } catch (const StoreError& e) {
    Log::Error(std::string("airtime: ") + e.what());
    Log::Error("airtime: the game stops so that the data folder is left as it is");
    return 1;
  }

  // The simulated outside services keep their files beside the store.
  Services::Configure(dataDir, options.servicesFile);

  if (!options.headless) {
    ConnectInterface();
    std::string windowError;
    if (!DesktopHost::Open(options.width, options.height, "Airtime", windowError)) {
      Log::Error("airtime: cannot open a window (" + windowError + "); use --headless to run without one");
      Services::Shutdown();
      Storage::Close();
      return 1;
    }
    // The flag wins for this run; otherwise the player's choice from the settings.
    DesktopHost::SetQualityLevel(static_cast<QualityLevel>(options.quality > 0 ? options.quality : StoredQuality()));
    Log::Info(std::string("airtime: graphics quality ") + GraphicsQuality::Name(DesktopHost::qualityLevel()));
    // Keeping the last frame costs a copy a frame: only runs that save screenshots pay it.
    DesktopHost::SetKeepFrames(!options.screenshot.empty() || !options.inputScript.empty());
    PassTiming::SetEnabled(options.passTiming);
  }
  Audio::Open(options.headless);

  Engine::Reset();
  if (hooks.registerGame && !hooks.registerGame(error)) {
    Log::Error("airtime: " + error);
    Engine::Reset();
    CloseDevices();
    return 1;
  }

  auto op = hooks.firstScene.empty() ? SceneManager::LoadSceneAsync(0) : SceneManager::LoadSceneAsync(hooks.firstScene);
  if (!op) {
    Log::Error("airtime: the first scene is missing from the build list");
    CloseDevices();
    return 1;
  }

  long long frames = 0;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  FramePacer pacer;
  long long sceneFrames = 0;  // window frames drawn from a camera, and their wall time
  double sceneSeconds = 0, sceneCpu = 0;
  while (!Engine::quitRequested()) {
    if (script) {
      if (script->failed()) RequestExit(3, script->failure());
      if (script->quitRequested()) RequestExit(0, "the input script ended the run");
      if (Engine::quitRequested()) break;
    }
    if (options.headless) {
      if (RunLengthReached(options, frames)) break;
      Input::BeginFrame();
      if (script) {
        // Headless there is no window to read the interface's keys; the script's go to it here.
        script->Step(false);
        UiSystem::ProcessInput();
      }
      if (hooks.beforeFrame) hooks.beforeFrame();
      Engine::Tick(kHeadlessFrame);
    } else {
      if (options.seconds >= 0 && Time::unscaledTime() + 1e-9 >= options.seconds) break;
      auto frameStart = Clock::now();  // the whole frame counts, its wait for the cap too
      pacer.Wait(FrameCap(options));
      if (script) script->Step(true);
      if (!DesktopHost::PumpEvents()) break;
      if (hooks.beforeFrame) hooks.beforeFrame();
      auto now = Clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      bool scene = Camera::current() != nullptr;
      double cpuBefore = scene ? ProcessCpuSeconds() : 0;
      Engine::Tick(dt);
      if (scene) {
        ++sceneFrames;
        sceneSeconds += std::chrono::duration<double>(Clock::now() - frameStart).count();
        sceneCpu += ProcessCpuSeconds() - cpuBefore;
      }
      if (options.frames >= 0 && frames + 1 >= options.frames) {
        ++frames;
        break;
      }
    }
    ++frames;
  }

  if (!options.headless && !options.screenshot.empty()) {
    std::string shotError;
    if (DesktopHost::SaveScreenshot(options.screenshot, shotError))
      Log::Info("Screenshot saved: " + options.screenshot);
    else
      Log::Error("Screenshot " + options.screenshot + " not saved: " + shotError);
  }

  if (PassTiming::enabled()) {
    Renderer::Stats st = Renderer::lastStats();
    Log::Info("Render passes: " + PassTiming::Report() + "; last frame " + std::to_string(st.drawn) + " draws, " +
              std::to_string(st.culled) + " culled, " + std::to_string(st.shadowCasters) + " shadow casters, " +
              std::to_string(st.triangles) + " triangles, " + std::to_string(st.shadowTriangles) + " in the shadow map");
  }
  if (sceneFrames > 0)
    Log::Info("airtime: " + std::to_string(sceneFrames) + " frames with a 3D scene at " +
              std::to_string(static_cast<double>(sceneFrames) / std::max(sceneSeconds, 1e-9)) + " fps, " +
              std::to_string(sceneCpu * 1000 / static_cast<double>(sceneFrames)) + " ms of CPU each");
  Engine::Quit();
  const int exitCode = Engine::exitCode();
  Engine::Reset();
  CloseDevices();
  Log::Info("airtime: ended after " + std::to_string(frames) + " frames");
  Log::SetFile("");
  return exitCode;
}
