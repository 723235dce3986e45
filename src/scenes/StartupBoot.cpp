#include "scenes/StartupBoot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

void StartupBoot::Awake() { GameObject::DontDestroyOnLoad(gameObject()); }

void StartupBoot::Start() { StartCoroutine(DOLoadScenes()); }

namespace {
bool IsLoaded(int buildIndex) {
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    if (SceneManager::GetSceneAt(i)->buildIndex() == buildIndex) return true;
  return false;
}
}  // namespace

Routine StartupBoot::DOLoadScenes() {
  if (!IsLoaded(loadSceneMainIndex)) {
    auto op = SceneManager::LoadSceneAsync(loadSceneMainIndex, LoadSceneMode::Single);
    if (op)
      while (!op->isDone()) co_await NextFrame();
  }
  if (loadSceneGameIndex > 1 && loadSceneGameIndex != loadSceneMainIndex && !IsLoaded(loadSceneGameIndex)) {
    auto op = SceneManager::LoadSceneAsync(loadSceneGameIndex, LoadSceneMode::Additive);
    if (op)
      while (!op->isDone()) co_await NextFrame();
  }
  int target = loadSceneGameIndex < 2 ? loadSceneMainIndex : loadSceneGameIndex;
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    if (SceneManager::GetSceneAt(i)->buildIndex() == target) SceneManager::SetActiveScene(SceneManager::GetSceneAt(i));
  GameObject::Destroy(gameObject());
}
