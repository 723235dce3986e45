/*
 * Runs a pause panel from its enabling to its closing. OnEnable hooks up the three buttons if the
 * game is in Pause, and Update adds the keyboard and pad route to the same resume handler.
 * OnDisable undoes the hooks. Home and Restart share LeavePlay, which needs the running game
 * manager and so comes before the scene loads. A mode changes only RestartLevel, usually by naming
 * its scenes to ReloadLevel.
 */
#include "menus/UIPauseBase.h"

#include "Base/GameStateManager.h"
#include "Base/UIAnim.h"
#include "flow/SceneHelper.h"
#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "gameplay/GameplayManagerBase.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"

namespace {

// Time back to normal and the player's car parked with its engine off.
void LeavePlay() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->ResumeGame();
  if (CarController* car = gm->ActivePlayerCar()) {
    car->SetCanControl(false);
    car->KillEngine();
  }
}

}  // namespace

void UIPauseBase::OnEnable() {
  // Update compares against this frame to ignore the key press that opened the panel.
  enabledFrame_ = static_cast<long long>(Time::frameCount());
  // A panel enabled in another state, for instance while the interface is being built, stays
  // without listeners.
  if (GameStateManager::CurrentState() == GameState::Pause) Subscribe(true);
}

void UIPauseBase::OnDisable() {
  // A resume still waiting for the Submit press must not fire when the panel opens the next time.
  resumePending_ = false;
  Subscribe(false);
}

void UIPauseBase::Subscribe(bool on) {
  // Repeated calls with the same value do nothing; a second Add would overwrite the tokens needed
  // to remove the first listeners.
  if (on == subscribed_) return;
  subscribed_ = on;
  // Holds references to the panel's own fields, so writing b.token in the loop changes the member
  // even though b is a copy.
  struct Binding {
    Ref<Button>& button;
    int& token;
    void (UIPauseBase::*handler)();
  };
  for (Binding b : {Binding{btnHome, homeToken_, &UIPauseBase::ListenerHome},
                    Binding{btnResume, resumeToken_, &UIPauseBase::ResumeWhenSubmitIsSpent},
                    Binding{btnRestart, restartToken_, &UIPauseBase::ListenerRestart}}) {
    Button* button = b.button.get();
    if (!button) continue;
    if (on) {
      // Copied out of the loop variable, which is gone by the time of a click. The call through
      // the member pointer is still virtual, so a subclass's override runs.
      auto handler = b.handler;
      b.token = button->onClick.Add([this, handler] { (this->*handler)(); });
    } else {
      button->onClick.Remove(b.token);
      b.token = 0;
    }
  }
}

void UIPauseBase::Update() {
  if (!subscribed_ || GameStateManager::CurrentState() != GameState::Pause) return;
  // Waits for the first frame in which Submit no longer counts as pressed down, then resumes.
  if (resumePending_ && !Input::GetButtonDown("Submit")) {
    resumePending_ = false;
    ListenerResume();
    return;
  }
  if (static_cast<long long>(Time::frameCount()) == enabledFrame_) return;
  if (Input::GetButtonDown("Pause")) ListenerResume();
}

void UIPauseBase::ResumeWhenSubmitIsSpent() {
  // The press reached the button before the frame ran; resuming now would let the same press
  // work the HUD's get-in or get-out button in that frame.
  if (Input::GetButtonDown("Submit")) resumePending_ = true;
  else ListenerResume();
}

void UIPauseBase::HidePanel() {
  if (UIAnim* anim = uiAnim.get()) anim->Hide();
}

void UIPauseBase::ListenerResume() {
  GameStateManager::Play();
  HidePanel();
}

void UIPauseBase::ListenerHome() {
  LeavePlay();
  HidePanel();
  // One action for both routes: the loading screen runs it when there is one, otherwise it is
  // called directly.
  auto load = [] { SceneManager::LoadScene(SceneNames::MainMenu, LoadSceneMode::Single); };
  if (UILoading::instance())
    UILoading::Show(load, 1, "");
  else
    load();
}

void UIPauseBase::ListenerRestart() {
  GameStateManager::Restart();
  HidePanel();
  // Must come before RestartLevel, whose Single load replaces the scene that holds the car.
  LeavePlay();
  RestartLevel();
}

void UIPauseBase::ReloadLevel(const std::string& modeScene, const std::string& levelScene) {
  // The empty action means the loading screen only covers the view; the two loads are started
  // below.
  UILoading::Show({}, 3, "");
  SceneManager::LoadScene(modeScene, LoadSceneMode::Single);
  // The name is captured by value, because the callback can run after the caller's string is gone.
  SceneHelper::LoadScene(levelScene, [levelScene](bool ok) {
    if (ok)
      UILoading::Hide();
    else
      Log::Error("[UIPause] level " + levelScene + " failed to load");
  });
}
