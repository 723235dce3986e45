#include "scenes/GameSetup.h"

#include "ads/AdsManager.h"
#include "data/CatalogLoader.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "menus/MenuAutopilot.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "presentation/PresentationSetup.h"
#include "scenes/StartScenes.h"

bool GameSetup::RegisterGame(std::string& error) {
  // Broken content stops the game before anything is built from it.
  std::optional<Catalog> catalog = LoadCheckedContent(Resources::ContentDir().string(), error);
  if (!catalog) return false;
  SceneManager::SetBuildScene(kSplashScene, "Splash", StartScenes::BuildSplash);
  SceneManager::SetBuildScene(kPersistentScene, "Persistent", StartScenes::BuildPersistent);
  SceneManager::SetBuildScene(kMainMenuScene, "MainMenu", StartScenes::BuildMainMenu);
  SceneManager::SetBuildScene(kInterfaceScene, "Interface", StartScenes::BuildInterface);
  RegisterLevelScenes(kInterfaceScene + 1, *catalog);
  Autopilot::chooseDriverAndGetIn = ChooseFirstDriverAndGetIn;
  AdsManager::RegisterTemplate();
  PresentationSetup::Connect();

  const LaunchOptions& launch = LaunchOptions::Current();
  if (!launch.startLevel.empty()) StartLevelDirect(launch.startLevel, launch.autoplay);
  else if (launch.autoplay) MenuAutopilot::CreateWithFirstScene(launch.levels);
  return true;
}
