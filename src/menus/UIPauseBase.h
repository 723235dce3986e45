#pragma once
// The pause panel of a mode: Home, Resume and Restart. The menu shell shows the panel of the
// current mode on the Pause state; its buttons are live only while it is enabled in Pause.
//
//   Resume   state Play (the mode manager restores the time) and the panel hides. Esc and the
//            pad's Start do the same while the panel is up (not in the frame it opened, so the
//            key that paused does not also resume); Resume is the panel's cancel button and
//            where the focus opens. Return or pad A on it resumes once that press is spent, so
//            it does not also press the HUD's buttons.
//   Home     time back to 1, the panel hides, the player's car stops, and the loading screen
//            (value 1) brings in the main menu.
//   Restart  state Restart, the panel hides, time back to 1, the car stops; then the mode's own
//            reload (`RestartLevel`).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Button;
class UIAnim;

class UIPauseBase : public Component {
 public:
  Ref<Button> btnHome, btnResume, btnRestart;
  Ref<UIAnim> uiAnim;

  virtual void ListenerHome();
  virtual void ListenerResume();
  virtual void ListenerRestart();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::string_view TypeName() const override { return "UIPauseBase"; }

 protected:
  // The mode's reload after the common restart steps; nothing in the base.
  virtual void RestartLevel() {}
  void HidePanel();
  // The mode scene in place of the running one and the level scene on top, behind the loading
  // screen (value 3), which goes once the level is in.
  static void ReloadLevel(const std::string& modeScene, const std::string& levelScene);

 private:
  void Subscribe(bool on);
  void ResumeWhenSubmitIsSpent();
  bool resumePending_ = false;
  int homeToken_ = 0, resumeToken_ = 0, restartToken_ = 0;
  bool subscribed_ = false;
  long long enabledFrame_ = -1;
};
