#pragma once
// Builds the loading screen: a full-screen canvas above everything with a background picture,
// a fill bar and a tip text, driven by UILoading.
class GameObject;

namespace LoadingScreen {
// Creates it as a root object of the scene being built; it starts hidden.
GameObject* Create();
}
