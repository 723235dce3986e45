#pragma once
// A 300x250 rectangle presented as a full-screen interstitial: a panel fades in over the game,
// the rectangle loads (or is shown at once when ready), a countdown runs on real time and then
// offers a close button. Closing answers ShowSuccess when the countdown had completed, else
// Close. The game is paused from the show until the close.
#include <string>

#include "ads/AdmobMrec.h"

class CanvasGroup;
class Text;
class Button;

class AdmobMrecInter : public AdmobMrec {
 public:
  CanvasGroup* content = nullptr;
  int timeEnableClose = 5;
  Text* timeEnableCloseStatus = nullptr;
  Button* closeButton = nullptr;
  AdResult onShowSuccess;

  AdmobMrecInter() { adType = AdType::MrecInter; }

  void CheckToShow(AdResult onSuccess, std::string placementName, std::string itemName, int timeClose);
  void Close();
  bool isShowing() const { return showing_; }

  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdmobMrecInter"; }

 private:
  Routine IEShow();
  Routine IECountdown(int seconds);
  Routine IEFade(float to, float seconds);
  Routine IEClose(bool success);
  void SetText(const std::string& text);
  void ShowCloseButton(bool show);

  RoutineHandle fade_;
  RoutineHandle countdown_;
  bool showing_ = false;
  bool closing_ = false;
};
