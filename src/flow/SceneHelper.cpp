/*
 * Runs scene changes as coroutines on one surviving component. A load adds the scene, waits for
 * the operation, checks that the scene exists, makes it active and moves the UILoading bar along;
 * whichever way the routine finishes, the callback gets the outcome once. An unload has no
 * callback and falls back to scene 0. Events from SceneManager meanwhile drive the isLoaded_ flag.
 */
#include "flow/SceneHelper.h"

#include "flow/UILoading.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

// The first instance wins; a later one destroys itself before subscribing, so each scene event is
// handled once.
void SceneHelper::Awake() {
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  instance_ = this;
  GameObject::DontDestroyOnLoad(gameObject());
  loadedToken_ = SceneManager::sceneLoaded.Add([this](Scene* s, LoadSceneMode) { OnSceneLoaded(s); });
  unloadedToken_ = SceneManager::sceneUnloaded.Add([this](Scene* s) { OnSceneUnloaded(s); });
}

void SceneHelper::OnDestroy() {
  // A rejected duplicate must leave the surviving helper's instance_ and subscriptions alone.
  if (instance_ != this) return;
  instance_ = nullptr;
  SceneManager::sceneLoaded.Remove(loadedToken_);
  SceneManager::sceneUnloaded.Remove(unloadedToken_);
}

void SceneHelper::OnSceneLoaded(Scene* scene) {
  Log::Info("OnSceneLoaded: " + scene->name());
  isLoaded_ = false;
  StartCoroutine(MarkLoadedNextFrame());
}

void SceneHelper::OnSceneUnloaded(Scene* scene) {
  Log::Info("OnSceneUnloaded: " + scene->name());
  isLoaded_ = false;
}

Routine SceneHelper::MarkLoadedNextFrame() {
  co_await NextFrame();
  isLoaded_ = true;
}

void SceneHelper::LoadScene(const std::string& sceneName, std::function<void(bool)> callback) {
  if (!instance_) return;
  instance_->StartCoroutine(instance_->DOLoadScene(sceneName, std::move(callback)));
}

void SceneHelper::Unload(int index) {
  if (!instance_) return;
  instance_->StartCoroutine(instance_->DOUnload(index));
}

// Name and callback are taken by value because the routine outlives the call that started it;
// `done` can refer to `callback` since both live in the coroutine frame.
Routine SceneHelper::DOLoadScene(std::string sceneName, std::function<void(bool)> callback) {
  auto done = [&callback](bool ok) {
    if (callback) callback(ok);
  };
  co_await WaitForSeconds(0.25);
  UILoading::SetProcess({}, 0.5f, "");
  UILoading::SetProcess({}, 0.75f, "");

  auto op = SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
  if (!op) {
    done(false);
    co_return;
  }
  while (op->progress() < 0.9f) co_await NextFrame();
  while (!op->isDone()) co_await NextFrame();
  co_await WaitForSeconds(0.25);

  // A level whose file could not be built finishes its load without becoming loaded.
  if (!SceneManager::GetSceneByName(sceneName)) {
    Log::Error("SceneHelper: " + sceneName + " failed to load");
    done(false);
    co_return;
  }
  if (SceneManager::sceneCount() < 2) {
    UILoading::SetProcess({}, 1, "");
    co_await WaitForSeconds(0.25);
    done(true);
    co_return;
  }

  // Index 1 is the added scene as long as exactly one scene was loaded before.
  Scene* scene = SceneManager::GetSceneAt(1);
  co_await EndOfFrame();
  float timeOut = 3;
  for (;;) {
    if (scene && scene->isLoaded()) {
      bool active = false;
      try {
        active = SceneManager::SetActiveScene(scene);
        // Throwing sends a refusal down the same path as an exception from SetActiveScene: one log
        // entry and callback(false).
        if (!active) throw std::runtime_error("scene " + scene->name() + " cannot be made active");
      } catch (const std::exception& e) {
        Log::Exception(e, "SceneHelper");
        done(false);
        co_return;
      }
      UILoading::SetProcess({}, 1, "");
      co_await WaitForSeconds(0.25);
      done(true);
      co_return;
    }
    // Three seconds of frame time: at 60 frames a second, about 180 passes before giving up.
    timeOut -= Time::deltaTime();
    if (timeOut <= 0) {
      Log::Error("SceneHelper: " + sceneName + " did not become loaded");
      done(false);
      co_return;
    }
    co_await NextFrame();
  }
}

Routine SceneHelper::DOUnload(int index) {
  // An index past the end skips the unload but still activates scene 0; a null operation ends the
  // routine before that.
  if (index < SceneManager::sceneCount()) {
    auto op = SceneManager::UnloadSceneAsync(index);
    if (!op) co_return;
    while (op->progress() < 0.9f) co_await NextFrame();
    while (!op->isDone()) co_await NextFrame();
    co_await WaitForSeconds(0.25);
    // Releasing unused assets finishes at once here: nothing is cached per scene.
  }
  SceneManager::SetActiveScene(SceneManager::GetSceneAt(0));
  co_await WaitForSeconds(0.25);
}
