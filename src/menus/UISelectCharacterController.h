#pragma once
// The driver choice inside a level (the mode scene's panel `uiSelectCharacter`): the unlocked
// drivers one at a time with Previous and Next (wrapping), Play to start the run with the one
// shown, Back to leave for the menu. The mouse, the keyboard and the pad all work it (the panel
// sits on a canvas of its own that takes the focus, Play first).
//
// The level preview asks the HUD to show it (GameplayHud::SetSelectCharacterActive); it hides
// itself once the run is in Play, however the driver was chosen.
#include <string>

#include "Base/GameStateManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Button;
class Text;
class VirtualCamera;

class UISelectCharacterController : public Component {
 public:
  UISelectCharacterController();
  ~UISelectCharacterController() override;
  // The newest panel, or null.
  static UISelectCharacterController* Instance();

  Ref<VirtualCamera> playerCamera;  // faces the driver on show, then watches it walk from behind
  Ref<Button> nextBtn, prevBtn, playBtn, backBtn;
  Ref<Text> nameText;
  Ref<GameObject> panel;  // what Show switches; the controller stays awake beside it
  int currentChar = 0;    // index into the playable drivers

  void Show(bool active);
  bool IsShown() const;

  void NextCharacter();
  void PreviousCharacter();
  // Makes the driver at `currentChar` the selected one, turns the camera to it and binds Play.
  void SelectChar();
  // Starts the run with this driver: its controls on, camera on it, state Play.
  void Play(GameObject* player);
  void BackToHome();
  // Next, Previous and Back to their operations (Play is bound by SelectChar).
  void BindButtons();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "UISelectCharacterController"; }

  // Builds the panel on a canvas of its own (name "UISelectCharacter").
  static UISelectCharacterController* Create(int sortingOrder);

 private:
  void Step(int delta);
  void StartOnChosenDriver();
  GameStateManager::Listeners::Token stateToken_ = 0;
  Ref<GameObject> bound_;  // the driver Play starts with
  static inline Ref<UISelectCharacterController> instance_;
};
