/*
 * Loads the content catalogue, then fills the scene build list from it and connects the game's
 * hooks, templates and presentation. The launch options come last and decide whether a level is
 * entered directly, a bot walks the menu, or the game starts normally.
 */
#include "scenes/GameSetup.h"

#include "ads/AdsManager.h"
#include "data/CatalogLoader.h"
#include "gameplay/city/CityModeScene.h"
#include "gameplay/jump/JumpScenes.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "menus/MenuAutopilot.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "presentation/PresentationSetup.h"
#include "platform/ui/UiSystem.h"
#include "presentation/UiTheme.h"
#include "scenes/DirectLevelStart.h"
#include "scenes/StartScenes.h"

bool GameSetup::RegisterGame(std::string& error) {
  // Broken content stops the game before anything is built from it.
  const std::string contentDir = Resources::ContentDir().string();
  Log::Info("[Content] Reading the game's content from " + contentDir);
  std::optional<Catalog> catalog = LoadCheckedContent(contentDir, error);
  // The loader gets `error` to fill in; returning here leaves the build list untouched.
  if (!catalog) return false;
  SceneManager::SetBuildScene(kSplashScene, "Splash", StartScenes::BuildSplash);
  SceneManager::SetBuildScene(kPersistentScene, "Persistent", StartScenes::BuildPersistent);
  SceneManager::SetBuildScene(kMainMenuScene, "MainMenu", StartScenes::BuildMainMenu);
  SceneManager::SetBuildScene(kInterfaceScene, "Interface", StartScenes::BuildInterface);
  // Level scenes are numbered from 4, right after the interface scene. The inner call runs first,
  // and its result tells the jump scenes where to begin.
  RegisterJumpScenes(RegisterLevelScenes(kInterfaceScene + 1, *catalog), *catalog);
  Autopilot::chooseDriverAndGetIn = ChooseFirstDriverAndGetIn;
  RegisterCityScenes();
  AdsManager::RegisterTemplate();
  PresentationSetup::Connect();

  UiSystem::focusRingColor = UiTheme::kFocus;

  const LaunchOptions& launch = LaunchOptions::Current();
  // A named level wins over the menu bot; autoplay is then handed to the level start instead.
  // Arm's result is not needed, since it asks the runner to exit by itself when it refuses a name.
  if (!launch.startLevel.empty())
    DirectLevelStart::Arm({launch.startLevel, launch.autoplay, launch.unlockAll, launch.headless});
  else if (launch.autoplay)
    MenuAutopilot::CreateWithFirstScene(launch.levels, launch.modes, launch.minutes);
  return true;
}
