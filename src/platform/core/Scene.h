#pragma once
// Scenes and the scene manager. A scene's content comes from a builder registered in the build
// list: C++ code for mode and menu scenes, a level file for level scenes. Loads are
// asynchronous: a load's progress reaches 0.9 and holds there until activation is allowed; at the
// end of that frame the scene is built (its objects get Awake/OnEnable), the loaded notice
// fires, and their Start runs in the next frame. A single load first unloads every scene but the
// persistent one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"

class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  bool IsValid() const { return handle_ != 0; }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class SceneManager;
  std::string name_;
  int buildIndex_ = -1;
  int handle_ = 0;
  bool loaded_ = false;
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  Event<AsyncOperation*> completed;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  // The build list. Registering a name again replaces its builder and keeps its index.
  static int AddToBuildList(const std::string& name, SceneBuilder builder);
  static void SetBuildScene(int buildIndex, const std::string& name, SceneBuilder builder);
  static bool IsInBuildList(std::string_view name);
  static int BuildIndexOf(std::string_view name);  // -1 when absent
  static int sceneCountInBuildSettings();

  // Returns null (and logs which scene) when the scene is not in the build list.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Same as the async form; the scene is there from the end of this frame.
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(int loadedIndex);

  // Loaded scenes in load order; the persistent scene is not among them.
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(std::string_view name);
  static Scene* GetActiveScene();
  // Fails (false) for a scene that is not loaded.
  static bool SetActiveScene(Scene* scene);
  static Scene* DontDestroyOnLoadScene();
  static Scene* SceneByHandle(int handle);

  static Event<Scene*, LoadSceneMode> sceneLoaded;
  static Event<Scene*> sceneUnloaded;
  static Event<Scene*, Scene*> activeSceneChanged;

  // Engine side.
  static Scene* BuildTarget();  // the scene a builder is filling, if any
  static void ProcessOperations();
  static bool HasPendingOperations();
  static void Reset();

 private:
  static Scene* NewScene(const std::string& name, int buildIndex);
  static void Activate(struct PendingOp& op);
  static void UnloadNow(Scene* scene);
};
