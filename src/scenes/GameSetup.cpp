#include "scenes/GameSetup.h"

#include "platform/core/Scene.h"
#include "scenes/StartScenes.h"

bool GameSetup::RegisterGame(std::string& /*error*/) {
  SceneManager::SetBuildScene(kSplashScene, "Splash", StartScenes::BuildSplash);
  SceneManager::SetBuildScene(kPersistentScene, "Persistent", StartScenes::BuildPersistent);
  SceneManager::SetBuildScene(kMainMenuScene, "MainMenu", StartScenes::BuildMainMenu);
  SceneManager::SetBuildScene(kInterfaceScene, "Interface", StartScenes::BuildInterface);
  return true;
}
