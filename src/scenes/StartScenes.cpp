#include "scenes/StartScenes.h"

#include "Base/GameStateListener.h"
#include "Base/GameStateManager.h"
#include "Base/MainThreadDispatcher.h"
#include "Base/DebugMode.h"
#include "Base/UIAnim.h"
#include "data/DataManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/LoadingScreen.h"
#include "flow/SceneHelper.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "menus/MainMenuInstance.h"
#include "menus/UIInstance.h"
#include "presentation/PresentationSetup.h"
#include "presentation/ScreenUtils.h"
#include "services/AdvertyHelper.h"
#include "services/FirebaseManager.h"
#include "scenes/StartupBoot.h"

namespace {

template <typename T>
T* Persistent(const char* name) {
  GameObject* go = GameObject::Create(name);
  T* component = go->AddComponent<T>();
  GameObject::DontDestroyOnLoad(go);
  return component;
}

}  // namespace

// The splash's steps use the dispatcher, the data manager and the analytics client before the
// persistent scene exists, so they are made here and kept across the loads.
void StartScenes::BuildSplash(Scene&) {
  Persistent<MainThreadDispatcher>("MainThreadDispatcher");
  Persistent<DataManager>("DataManager");
  Persistent<FirebaseManager>("FirebaseManager");
  GameObject::Create("AdsSplash")->AddComponent<StartupBoot>();
}

void StartScenes::BuildPersistent(Scene&) {
  Persistent<GameStateManager>("GameStateManager");
  Persistent<SceneHelper>("SceneHelper");
  Persistent<DebugMode>("DebugMode");
  Persistent<AdvertyHelper>("AdvertyHelper");

  GameObject* root = GameObject::Create("UIRoot");
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>();
  root->AddComponent<UIAnimManager>();
  root->AddComponent<ScreenUtils>();
  GameObject::DontDestroyOnLoad(root);

  PresentationSetup::CreateAudioObjects();

  LoadingScreen::Create();
  // The catalogue, then the progress record; the progress manager's first update brings in the
  // main menu.
  GameDataManager::Instance();
  UserDataManager::Instance();
}

void StartScenes::BuildInterface(Scene&) {
  // The menu shell and every menu panel; it lives for the whole run.
  UIInstance::Create();
}

void StartScenes::BuildMainMenu(Scene&) {
  GameObject::Create("MainMenuState")->AddComponent<MainMenuStateController>();
  // The showroom; the menu's panels are the persistent interface's.
  MainMenuInstance::Build();
}
