#pragma once
// Loads the start scenes behind the splash: the persistent scene in place of the splash, then
// the interface scene on top of it, made active.
#include "platform/core/Component.h"

class StartupBoot : public Component {
 public:
  int loadSceneMainIndex = 1;
  int loadSceneGameIndex = 3;

  void Awake() override;
  void Start() override;

 private:
  Routine DOLoadScenes();
};
