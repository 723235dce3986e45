#include "scenes/DirectLevelStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "gameplay/city/CityModeScene.h"
#include "gameplay/jump/JumpAutopilot.h"
#include "gameplay/jump/JumpScenes.h"
#include "menus/CityAutopilot.h"
#include "menus/UIInstance.h"
#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"

#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/LevelLoadFailure.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "Base/UIAnim.h"
#include "menus/LanguagePopup.h"
#include "menus/MainMenuInstance.h"
#include "menus/SettingsPanel.h"
#include "menus/UIInstance.h"
#include "platform/app/Runner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"
#include "scenes/StartupBoot.h"

namespace {

constexpr const char* TAG = "[DirectLevelStart] ";

// Counts the frames drawn while the level is on (from Ready to Complete or GameOver, or to the
// run's end) and their wall time, and logs the rate when the game quits: the frame rate of the
// level itself, without the start-up and the menu before it.
class LevelFrameMeter : public Component {
 public:
  std::string sceneName;

  void Update() override {
    GameState state = GameStateManager::CurrentState();
    if (state == GameState::Complete || state == GameState::GameOver) ended_ = frames_ > 0;
    if (ended_ || (frames_ == 0 && state != GameState::Ready && state != GameState::Play)) return;
    last_ = Clock::now();
    if (frames_++ == 0) first_ = last_;
  }
  void OnApplicationQuit() override {
    if (frames_ < 2) return;
    double seconds = std::chrono::duration<double>(last_ - first_).count();
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", static_cast<double>(frames_ - 1) / std::max(seconds, 1e-9));
    Log::Info(std::string(TAG) + sceneName + ": " + std::to_string(frames_) + " frames in the level at " + rate +
              " frames per wall second");
  }
  std::string_view TypeName() const override { return "LevelFrameMeter"; }

 private:
  using Clock = std::chrono::steady_clock;
  long frames_ = 0;
  bool ended_ = false;
  Clock::time_point first_, last_;
};

// Waits for the start-up and the menu, then enters the level.
class DirectLevelStarter : public Component {
 public:
  DirectLevelStart::Request request;
  int season = 0, level = 0;
  bool jump = false;

  void Awake() override { GameObject::DontDestroyOnLoad(gameObject()); }
  void Start() override { StartCoroutine(DOStart()); }
  std::string_view TypeName() const override { return "DirectLevelStarter"; }

 private:
  Routine DOStart() {
    // The splash clears IsShowing after its app-open ad; the progress manager adds the menu on
    // its first update. The level replaces the menu only after both, so neither lands on top.
    co_await WaitUntil([] {
      Scene* menu = SceneManager::GetSceneByName(SceneNames::MainMenu);
      return !AdsSplash::IsShowing && SceneHelper::instance() && menu && menu->isLoaded() &&
             SceneHelper::isLoaded() && !SceneManager::HasPendingOperations();
    });
    co_await WaitForSecondsRealtime(0.5);
    LeaveTheMenu();
    gameObject()->AddComponent<LevelFrameMeter>()->sceneName = request.sceneName;
    if (request.sceneName == SceneNames::SpecialCityLevel) {
      StartCity();
      co_return;
    }
    if (jump) {
      StartJump();
      co_return;
    }
    if (!Admit(DirectLevelStart::IsLevelOpen(season, level), request.sceneName,
               "level " + request.sceneName + " is locked in this profile; play the levels before it, or pass --unlock-all"))
      co_return;
    if (request.autoplay) gameObject()->AddComponent<Autopilot>()->quitAfterComplete = 1;
    PlayRampLevel(request.sceneName);
  }

  // An open level goes ahead; a locked one ends the run with exit code 2 and `refusal`, unless the
  // developer flag lets it through.
  bool Admit(bool open, const std::string& what, const std::string& refusal) const {
    if (open) return true;
    if (!request.unlockAll) {
      RequestExit(2, refusal);
      return false;
    }
    Log::Warning(std::string(TAG) + what + " is locked; opened with --unlock-all");
    return true;
  }

  // As the menu's Play does: the menu bar and the showroom give way to the level, and the first
  // start's language choice (already asked once, so never again) does not stay over it.
  static void LeaveTheMenu() {
    if (MainMenuInstance* room = MainMenuInstance::instance()) room->ActiveGarage(false);
    if (UIInstance* ui = UIInstance::instance(); ui && ui->MainMenuUI) ui->MainMenuUI->Hide({}, true);
    if (PopupSelectLanguageController* language = SettingsScreens::LanguageIfBuilt(); language && language->anim)
      language->anim->Hide();
  }

  // The special city: its mode must be open (or --unlock-all); the bot drives one run.
  void StartCity() {
    UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
    if (!Admit(progress && progress->IsGameModeUnlocked(Base::Tallowin::ModeData::ModeType::SpecialCity),
               "the special city", "the special city is locked in this profile; finish 5 levels first, or pass --unlock-all"))
      return;
    if (request.autoplay) {
      gameObject()->AddComponent<Autopilot>()->quitAfterComplete = 1;
      gameObject()->AddComponent<CityAutopilot>();
    }
    PlaySpecialCity();
  }

  // A jump level: the ones up to the profile's highest are open (or --unlock-all); the bot flies
  // it once, and the level becomes the current one as when it is chosen in the level list.
  void StartJump() {
    UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
    if (!Admit(progress && progress->IsLevelJumpUnlocked(level), request.sceneName,
               "level " + request.sceneName + " is locked in this profile; jump the levels before it, or pass --unlock-all"))
      return;
    if (request.autoplay) gameObject()->AddComponent<JumpAutopilot>()->quitAfterEnd = 1;
    const int id = level;
    PlayJumpLevel(id, [id] {
      if (UserDataManager::HasInstance()) UserDataManager::Instance()->SetCurrentJumpModeLevel(id);
    });
  }
};

// A bot run in a window never waits for a person: it accepts the consent dialog and closes each
// test ad once the ad has run its time (so rewarded ones pay).
class AutoplayAnswers : public Component {
 public:
  void Update() override {
    UiSystem::ClickButton(kConsentButton);
    if (!UiSystem::FindButton(kCloseAdButton)) return;
    for (const std::string& text : UiSystem::VisibleTexts())
      if (text.rfind("Reward in", 0) == 0) return;
    UiSystem::ClickButton(kCloseAdButton);
  }
  std::string_view TypeName() const override { return "AutoplayAnswers"; }

 private:
  static constexpr const char* kConsentButton = "ButtonConsent";
  static constexpr const char* kCloseAdButton = "ButtonCloseAd";
};

}  // namespace

bool DirectLevelStart::IsLevelOpen(int season, int level) {
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  if (!progress) return false;
  if (const auto* record = progress->GetUserRampSeason(season)) return record->isUnlocked && level <= record->highestLevel;
  GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
  const auto* data = catalogue ? catalogue->GetRampSeasonData(season) : nullptr;
  return data && data->unlockType == Base::Tallowin::RampData::UnlockType::None && data->unlockPrice <= 0 && level == 0;
}

bool DirectLevelStart::Arm(const Request& request) {
  int season = 0, level = 0;
  const bool city = request.sceneName == SceneNames::SpecialCityLevel;
  const bool jump = !city && ParseJumpLevelScene(request.sceneName, level);
  if (!city && !jump && !ParseRampLevelScene(request.sceneName, season, level)) {
    RequestExit(2, request.sceneName + " is not a level scene (SS<season>_LV<level>, JUMP_LV<level> or " +
                       SceneNames::SpecialCityLevel + ")");
    return false;
  }
  if (!SceneManager::IsInBuildList(request.sceneName)) {
    RequestExit(2, "level " + request.sceneName + " has no scene in the build list");
    return false;
  }
  // A bot run has nobody to read the error message: a level that does not load ends the run.
  if (request.autoplay)
    LevelLoadFailure::handler = [](const std::string& scene, const std::string& reason) {
      RequestExit(2, "level " + scene + " failed to load: " + reason);
      return true;
    };
  static int token = 0;
  if (token) SceneManager::sceneLoaded.Remove(token);
  token = SceneManager::sceneLoaded.Add([request, season, level, jump](Scene*, LoadSceneMode) {
    SceneManager::sceneLoaded.Remove(token);
    token = 0;
    GameObject* go = GameObject::Create("DirectLevelStart");
    auto* starter = go->AddComponent<DirectLevelStarter>();
    if (request.autoplay && !request.headless) go->AddComponent<AutoplayAnswers>();
    starter->request = request;
    starter->season = season;
    starter->level = level;
    starter->jump = jump;
  });
  return true;
}
