/*
 * Keeps the build list, the loaded scenes and a queue of load and unload requests. Requests are
 * only validated and queued; ProcessOperations later takes them strictly in order, so a load held
 * back from activation also holds everything behind it. Activation unloads the old scenes for a
 * single load, makes a new Scene, runs its builder and then announces it. All of this works on one
 * shared state object.
 */
#include "platform/core/Scene.h"

#include <deque>
#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

Event<Scene*, LoadSceneMode> SceneManager::sceneLoaded;
Event<Scene*> SceneManager::sceneUnloaded;
Event<Scene*, Scene*> SceneManager::activeSceneChanged;

// One queued request. An unload uses only `op`, `unload` and `unloadHandle`. For a load the
// builder is not kept here but looked up at activation, so replacing it in the meantime takes
// effect.
struct PendingOp {
  std::shared_ptr<AsyncOperation> op;
  bool unload = false;
  std::string name;
  int buildIndex = -1;
  LoadSceneMode mode = LoadSceneMode::Single;
  int unloadHandle = 0;
};

namespace {

struct BuildEntry {
  std::string name;
  SceneBuilder builder;
};

struct SceneState {
  std::map<int, BuildEntry> buildList;
  std::deque<Scene> scenes;  // every scene ever made; a Scene* stays valid for the whole run
  std::vector<Scene*> loaded;
  Scene* active = nullptr;
  Scene* persistent = nullptr;
  Scene* buildTarget = nullptr;
  std::deque<PendingOp> pending;
  int nextHandle = 1;
};

// `ready` is set before Reset because Reset calls S() itself; set afterwards, the first use would
// recurse without end.
SceneState& S() {
  static SceneState state;
  static bool ready = false;
  if (!ready) {
    ready = true;
    SceneManager::Reset();
  }
  return state;
}

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* go : World::Objects())
    if (go->scene() == this && !go->transform().parent() && !go->IsDestroyRequested()) out.push_back(go);
  return out;
}

// A deque does not move its elements when it grows at the end, so the pointer returned here
// survives later calls.
Scene* SceneManager::NewScene(const std::string& name, int buildIndex) {
  SceneState& s = S();
  s.scenes.emplace_back();
  Scene* scene = &s.scenes.back();
  scene->name_ = name;
  scene->buildIndex_ = buildIndex;
  scene->handle_ = s.nextHandle++;
  return scene;
}

int SceneManager::AddToBuildList(const std::string& name, SceneBuilder builder) {
  SceneState& s = S();
  for (auto& [index, entry] : s.buildList) {
    if (entry.name == name) {
      entry.builder = std::move(builder);
      return index;
    }
  }
  // One past the highest index, leaving gaps alone: with 0 and 5 taken, the next is 6.
  int index = s.buildList.empty() ? 0 : s.buildList.rbegin()->first + 1;
  s.buildList[index] = {name, std::move(builder)};
  return index;
}

void SceneManager::SetBuildScene(int buildIndex, const std::string& name, SceneBuilder builder) {
  S().buildList[buildIndex] = {name, std::move(builder)};
}

bool SceneManager::IsInBuildList(std::string_view name) { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(std::string_view name) {
  for (auto& [index, entry] : S().buildList)
    if (entry.name == name) return index;
  return -1;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().buildList.size()); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build list");
    return nullptr;
  }
  return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  SceneState& s = S();
  auto it = s.buildList.find(buildIndex);
  if (it == s.buildList.end()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build list");
    return nullptr;
  }
  PendingOp p;
  p.op = std::make_shared<AsyncOperation>();
  p.name = it->second.name;
  p.buildIndex = buildIndex;
  p.mode = mode;
  s.pending.push_back(p);
  return p.op;
}

// The operation is dropped, so the caller can't hold back activation, but the load still waits
// behind an earlier held one.
void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) { LoadSceneAsync(name, mode); }

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  SceneState& s = S();
  if (!scene || !scene->loaded_ || scene == s.persistent) return nullptr;
  if (s.loaded.size() <= 1) {
    Log::Warning("Unloading the last loaded scene " + scene->name_ + " is not supported");
    return nullptr;
  }
  PendingOp p;
  p.op = std::make_shared<AsyncOperation>();
  p.unload = true;
  // The handle is looked up when the request runs: a single load queued earlier may have unloaded
  // the scene by then, and the request completes without unloading anything.
  p.unloadHandle = scene->handle_;
  s.pending.push_back(p);
  return p.op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int loadedIndex) {
  return UnloadSceneAsync(GetSceneAt(loadedIndex));
}

int SceneManager::sceneCount() { return static_cast<int>(S().loaded.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  auto& loaded = S().loaded;
  if (index < 0 || index >= static_cast<int>(loaded.size())) return nullptr;
  return loaded[static_cast<std::size_t>(index)];
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (Scene* scene : S().loaded)
    if (scene->name_ == name) return scene;
  return nullptr;
}

Scene* SceneManager::GetActiveScene() { return S().active; }

bool SceneManager::SetActiveScene(Scene* scene) {
  SceneState& s = S();
  if (!scene || !scene->loaded_ || scene == s.persistent) return false;
  if (s.active == scene) return true;
  Scene* previous = s.active;
  s.active = scene;
  activeSceneChanged(previous, scene);
  return true;
}

// Made on first demand and never put in `loaded`, which keeps it out of the scene count and out of
// reach of single loads.
Scene* SceneManager::DontDestroyOnLoadScene() {
  SceneState& s = S();
  if (!s.persistent) {
    s.persistent = NewScene("DontDestroyOnLoad", -1);
    s.persistent->loaded_ = true;
  }
  return s.persistent;
}

Scene* SceneManager::SceneByHandle(int handle) {
  for (Scene& scene : S().scenes)
    if (scene.handle_ == handle) return &scene;
  return nullptr;
}

Scene* SceneManager::BuildTarget() { return S().buildTarget; }

bool SceneManager::HasPendingOperations() { return !S().pending.empty(); }

// Objects go first, while the scene still counts as loaded. Then the active scene falls back to
// the oldest one left, or null, and listeners hear of that change before the unload notice.
void SceneManager::UnloadNow(Scene* scene) {
  SceneState& s = S();
  for (GameObject* root : scene->GetRootGameObjects()) World::DestroyNow(root);
  // Objects whose Destroy was already requested belong to the scene too.
  for (GameObject* go : World::Objects())
    if (go->scene() == scene && !go->transform().parent()) World::DestroyNow(go);
  scene->loaded_ = false;
  std::erase(s.loaded, scene);
  if (s.active == scene) {
    s.active = s.loaded.empty() ? nullptr : s.loaded.front();
    activeSceneChanged(scene, s.active);
  }
  sceneUnloaded(scene);
}

void SceneManager::Activate(PendingOp& p) {
  SceneState& s = S();
  // Walks a copy because UnloadNow erases from `loaded`. With A active and B loaded after it, the
  // active scene goes from A to B, to null and then to the new scene, with a change notice at each
  // step.
  if (p.mode == LoadSceneMode::Single)
    for (Scene* scene : std::vector<Scene*>(s.loaded)) UnloadNow(scene);

  Scene* scene = NewScene(p.name, p.buildIndex);
  scene->loaded_ = true;
  s.loaded.push_back(scene);
  if (p.mode == LoadSceneMode::Single || !s.active) SetActiveScene(scene);

  // Copied, so a builder that registers its own name again does not replace the function while it
  // runs.
  SceneBuilder builder = s.buildList[p.buildIndex].builder;
  bool built = true;
  {
    ConstructionScope scope;
    // Saved and restored so that a build nested in another leaves the outer target in place.
    Scene* previousTarget = s.buildTarget;
    s.buildTarget = scene;
    try {
      if (builder) builder(*scene);
    } catch (const std::exception& e) {
      Log::Exception(e, "Scene " + p.name);
      built = false;
    }
    s.buildTarget = previousTarget;
  }
  if (!built) {
    // A scene that could not be built is not loaded; callers see it never become loaded.
    UnloadNow(scene);
    if (!s.active && !s.loaded.empty()) s.active = s.loaded.front();
  } else {
    sceneLoaded(scene, p.mode);
  }
}

void SceneManager::ProcessOperations() {
  SceneState& s = S();
  while (!s.pending.empty()) {
    PendingOp p = s.pending.front();
    if (!p.unload) {
      p.op->progress_ = 0.9f;
      if (!p.op->allowActivation_) return;  // holds at 0.9; later operations queue behind it
      // Popped before activation: builders and listeners may queue more requests, which go to the
      // back and are taken by this same loop.
      s.pending.pop_front();
      Activate(p);
    } else {
      s.pending.pop_front();
      if (Scene* scene = SceneByHandle(p.unloadHandle); scene && scene->loaded_) UnloadNow(scene);
    }
    // Reached after a failed build or a skipped unload too, so a finished operation doesn't prove
    // that a scene was loaded.
    p.op->progress_ = 1;
    p.op->done_ = true;
    p.op->completed(p.op.get());
  }
}

// Forgets the scenes without destroying objects or firing scene events. The handle counter carries
// on, so an old handle doesn't match a new scene; Scene pointers from before are invalid once
// `scenes` is cleared.
void SceneManager::Reset() {
  SceneState& s = S();
  s.pending.clear();
  s.loaded.clear();
  s.active = nullptr;
  s.persistent = nullptr;
  s.buildTarget = nullptr;
  s.scenes.clear();
  // There is always an active scene to put new objects in, as on a fresh start.
  Scene* first = NewScene("Untitled", -1);
  first->loaded_ = true;
  s.loaded.push_back(first);
  s.active = first;
}

// The build list itself survives a reset: it is the game's registration, not run state.
