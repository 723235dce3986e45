/*
 * Requests the main menu scene once, from an object that survives scene changes.
 */
#include "scenes/MainMenuLoader.h"

#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "platform/core/GameObject.h"

void MainMenuLoader::Awake() { GameObject::DontDestroyOnLoad(gameObject()); }

void MainMenuLoader::Update() {
  if (asked_) return;
  asked_ = true;
  UILoading::Show({}, 3, "");
  SceneHelper::LoadScene(SceneNames::MainMenu, [](bool ok) {
    // After a failed load the loading screen stays up.
    if (ok) UILoading::Hide();
  });
}
