#pragma once
// The framework's single-instance component: the first object of the type becomes the instance
// and survives scene loads; a later one destroys its own object. `Instance()` makes one on an
// object named after the type when none exists, and after shutdown logs a warning and returns
// null.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

template <typename T>
class LazySingleton : public Component {
 public:
  static T* Instance() {
    if (instance_) return instance_;
    if (shuttingDown_) {
      Log::Warning(std::string("[Singleton] Instance '") + T::kSingletonName +
                   "' already destroyed. Returning null.");
      return nullptr;
    }
    GameObject* go = GameObject::Create(T::kSingletonName);
    return go->AddComponent<T>();
  }
  static bool HasInstance() { return instance_ != nullptr; }
  // Tests and data resets start from a fresh process state.
  static void ResetShutdown() { shuttingDown_ = false; }

  void Awake() override {
    if (instance_ && instance_ != this) {
      GameObject::Destroy(gameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
    GameObject::DontDestroyOnLoad(gameObject());
    OnSingletonAwake();
  }
  void OnDestroy() override {
    if (instance_ == this) {
      instance_ = nullptr;
      OnSingletonDestroy();
    }
  }
  void OnApplicationQuit() override { shuttingDown_ = true; }

 protected:
  virtual void OnSingletonAwake() {}
  virtual void OnSingletonDestroy() {}

 private:
  static inline T* instance_ = nullptr;
  static inline bool shuttingDown_ = false;
};
