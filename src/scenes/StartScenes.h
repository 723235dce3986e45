#pragma once
// The scenes the game starts with: the splash, the persistent managers, the interface scene and
// the main menu.
class Scene;

namespace StartScenes {
void BuildSplash(Scene& scene);
void BuildPersistent(Scene& scene);
void BuildInterface(Scene& scene);
void BuildMainMenu(Scene& scene);
}  // namespace StartScenes
