#include "scenes/DirectLevelStart.h"

#include "gameplay/city/CityModeScene.h"
#include "menus/CityAutopilot.h"
#include "menus/UIInstance.h"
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

// Waits for the start-up and the menu, then enters the level.
class DirectLevelStarter : public Component {
 public:
  DirectLevelStart::Request request;
  int season = 0, level = 0;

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
    if (request.sceneName == SceneNames::SpecialCityLevel) {
      StartCity();
      co_return;
    }
    if (!DirectLevelStart::IsLevelOpen(season, level)) {
      if (!request.unlockAll) {
        RequestExit(2, "level " + request.sceneName +
                           " is locked in this profile; play the levels before it, or pass --unlock-all");
        co_return;
      }
      Log::Warning(std::string(TAG) + request.sceneName + " is locked; opened with --unlock-all");
    }
    if (request.autoplay) gameObject()->AddComponent<Autopilot>()->quitAfterComplete = 1;
    PlayRampLevel(request.sceneName);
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
    if (!progress || !progress->IsGameModeUnlocked(Base::Tallowin::ModeData::ModeType::SpecialCity)) {
      if (!request.unlockAll) {
        RequestExit(2, "the special city is locked in this profile; finish 5 levels first, or pass --unlock-all");
        return;
      }
      Log::Warning(std::string(TAG) + "the special city is locked; opened with --unlock-all");
    }
    if (request.autoplay) {
      gameObject()->AddComponent<Autopilot>()->quitAfterComplete = 1;
      gameObject()->AddComponent<CityAutopilot>();
    }
    PlaySpecialCity();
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
  if (!city && !ParseRampLevelScene(request.sceneName, season, level)) {
    RequestExit(2, request.sceneName + " is not a ramp level scene (SS<season>_LV<level>, e.g. SS0_LV0)");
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
  token = SceneManager::sceneLoaded.Add([request, season, level](Scene*, LoadSceneMode) {
    SceneManager::sceneLoaded.Remove(token);
    token = 0;
    GameObject* go = GameObject::Create("DirectLevelStart");
    auto* starter = go->AddComponent<DirectLevelStarter>();
    if (request.autoplay && !request.headless) go->AddComponent<AutoplayAnswers>();
    starter->request = request;
    starter->season = season;
    starter->level = level;
  });
  return true;
}
