#pragma once
// The persistent loader that adds level scenes on top of a mode scene and removes them.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

class Scene;

class SceneHelper : public Component {
 public:
  static SceneHelper* instance() { return instance_; }
  // False from the moment a scene finishes loading or unloading until one frame after a load.
  static bool isLoaded() { return isLoaded_; }

  // Adds the named scene; callback(true) once it is loaded and active, callback(false) when it
  // fails. Nothing happens (and the callback never runs) without an instance.
  static void LoadScene(const std::string& sceneName, std::function<void(bool)> callback);
  // Removes the scene at `index` of the loaded-scene list, then makes scene 0 active.
  static void Unload(int index);

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine DOLoadScene(std::string sceneName, std::function<void(bool)> callback);
  Routine DOUnload(int index);
  Routine MarkLoadedNextFrame();
  void OnSceneLoaded(Scene* scene);
  void OnSceneUnloaded(Scene* scene);

  static inline SceneHelper* instance_ = nullptr;
  static inline bool isLoaded_ = true;
  int loadedToken_ = 0;
  int unloadedToken_ = 0;
};
