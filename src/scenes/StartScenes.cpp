#include "scenes/StartScenes.h"

#include "Base/GameStateListener.h"
#include "Base/GameStateManager.h"
#include "Base/MainThreadDispatcher.h"
#include "Base/UIAnim.h"
#include "flow/LoadingScreen.h"
#include "flow/SceneHelper.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "scenes/MainMenuLoader.h"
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

void StartScenes::BuildSplash(Scene&) { GameObject::Create("AdsSplash")->AddComponent<StartupBoot>(); }

void StartScenes::BuildPersistent(Scene&) {
  Persistent<GameStateManager>("GameStateManager");
  Persistent<MainThreadDispatcher>("MainThreadDispatcher");
  Persistent<SceneHelper>("SceneHelper");

  GameObject* root = GameObject::Create("UIRoot");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  root->AddComponent<UIAnimManager>();
  GameObject::DontDestroyOnLoad(root);

  LoadingScreen::Create();
  Persistent<MainMenuLoader>("MainMenuLoader");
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
  Label(&canvas->transform(), "Title", "AIRTIME", {0, 250}, 120);
  Label(&canvas->transform(), "Subtitle", "Main menu", {0, 80}, 48);
}
