#pragma once
// The car-jump HUD: the base HUD plus the countdown (shown between the start and end gates,
// "mm:ss:fff"), the flight read-outs (distance "x123.45m" and time in the air "6.50s", shown
// from the end gate on) and the rating picture of the landing (Fail, Not bad, Great,
// Excellent), which pops in from nothing over 0.5 s.
#include "gameplay/hud/UIGamePlayManager.h"

class UIJumpGamePlayManager : public UIGamePlayManager {
 public:
  static constexpr float kPopSeconds = 0.5f;

  Ref<Text> counterTimerTxt;
  Ref<Text> distanceTxt;
  Ref<Text> timeOnAirTxt;
  Ref<GameObject> notBadImg, greatImg, excellentImg, failImg;

  void ActiveCounterTimer(bool isActive) override;
  void ActiveReward(bool isActive) override;
  void UpdateCounterTimer(float seconds) override;
  void UpdateReward(float distance, float timeOnAir) override;
  void ShowCompleteImg(FinishType type) override;
  void ShowTextFinish(GameObject* target) override;

  // "mm:ss:fff" of a duration in seconds (29.5 -> "00:29:500"); negative reads as 0.
  static std::string FormatCounter(float seconds);
  // "x" + distance "0.00" + "m" and air time "0.00" + "s".
  static std::string FormatDistance(float distance);
  static std::string FormatTimeOnAir(float seconds);

  std::string_view TypeName() const override { return "UIJumpGamePlayManager"; }

 protected:
  void Build() override;

 private:
  GameObject* MakeRating(RectTransform* area, const std::string& name, const char* textId, glm::vec4 color);
};
