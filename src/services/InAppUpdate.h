#pragma once
// The update prompt: a panel with Update and Later buttons, shown at start-up when a newer
// version is available or the update is forced. Every outcome is reported through
// `OnUpdateError`: a store error text, "not_available", "later", "Not support platform", or an
// empty text for success. Events "iau_show", "iau_click_update" and "iau_click_later" go to
// analytics.
//
// The panel is hidden, shown waiting for a choice, or busy (buttons disabled) during a check or
// an update. When no panel is given before the object wakes, it builds its own under a canvas.
// The store's update service is not wired: the check answers nothing on Android and "not
// available" elsewhere (derived prompts may override the two store routines).
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Button;
class GameObject;
class Text;

class InAppUpdate : public Component {
 public:
  static inline const std::string TAG = "IN_APP_UPDATE ";
  static inline const std::string kWaitingText = "It's take a few seconds...";
  static inline const std::string kGettingText = "Getting Update info...";

  GameObject* content = nullptr;  // the prompt panel
  Button* updateButton = nullptr;
  Button* laterButton = nullptr;
  Text* updateStatus = nullptr;
  std::function<void(const std::string&)> OnUpdateError;

  // Answers whether the store has a newer version (may never answer).
  virtual Routine CheckForUpdate(std::function<void(bool)> isAvaiable);
  // Shows the prompt and ends when the panel is hidden again.
  Routine DOShow(std::function<void(const std::string&)> onUpdateError, bool forceUpdate);
  // Runs the store's update flow; reports its outcome.
  virtual Routine UpdateApp(std::function<void(const std::string&)> onUpdateError);

  void OnClickUpdate();
  void OnClickLater();
  bool IsShown() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "InAppUpdate"; }

 private:
  void BuildPanel();
  void SetButtonsInteractable(bool interactable);
  void Hide();
  void Report(const std::string& outcome);
};
