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
#include "presentation/PresentationSetup.h"
#include "presentation/ScreenUtils.h"
#include "services/AdvertyHelper.h"
#include "services/FirebaseManager.h"
#include "scenes/MainMenuLevelList.h"
#include "scenes/StartupBoot.h"

namespace {

template <typename T>
T* Persistent(const char* name) {
  GameObject* go = GameObject::Create(name);
  T* component = go->AddComponent<T>();
  GameObject::DontDestroyOnLoad(go);
  return component;
}

Text* Label(Transform* parent, const char* name, const std::string& text, glm::vec2 pos, float size) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = {1400, size * 1.6f};
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  return label;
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
  // The menu shell's panels live here; the scene is kept as the active one behind the menu.
}

void StartScenes::BuildMainMenu(Scene&) {
  GameObject::Create("MainMenuState")->AddComponent<MainMenuStateController>();
  GameObject* canvas = GameObject::Create("MainMenuCanvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* bg = GameObject::Create("Background", &canvas->transform());
  bg->AddComponent<RectTransform>()->Stretch();
  bg->AddComponent<Image>()->color = {0.12f, 0.16f, 0.26f, 1};
  Label(&canvas->transform(), "Title", "AIRTIME", {0, 330}, 120);
  Label(&canvas->transform(), "Subtitle", "Choose a level", {0, 160}, 48);
  canvas->AddComponent<MainMenuLevelList>()->canvas = canvas->GetComponent<Canvas>();
}
