#pragma once
// The screens that end a special-city run.
//
//   UIWaitCompleteSPCityController  the wait screen of a run that ended with an interstitial
//                                   due: "Ads shows in 3s...", then the interstitial
//                                   "EndSessionSPCity" (fire and forget) and Complete.
//   UIExtraBonusController          the coin offers after the completion popups, one with a
//                                   double and one with a triple: Yes plays the rewarded video
//                                   "ExtraAdsSPCity" and pays 4000 / 6000 coins on a fully
//                                   watched video; No (or 15 s without an answer) pays the base
//                                   2000. Either way the popup closes and the next run starts.
//
// Every wait ends: the wait screen completes on its own clock whatever the interstitial does,
// and a video that never answers gives the offer back after `kAdAnswerSeconds`, whose own
// time-out then declines it.
#include <functional>
#include <memory>
#include <string>

#include "Base/GameStateManager.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Text;
class UIAnim;

class UIWaitCompleteSPCityController : public Component {
 public:
  Ref<UIAnim> uiAnim;
  Ref<Text> txtTimeShowAds;
  float counterTime = 0;

  static UIWaitCompleteSPCityController* Build(UiParent parent);
  void ResetTime();
  void UpDateCounterTime(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::string_view TypeName() const override { return "UIWaitCompleteSPCityController"; }

 private:
  int stateToken_ = 0;
};

class UIRewardsBase : public Component {
 public:
  // Seconds a video may take to answer before the offer is given back.
  static constexpr float kAdAnswerSeconds = 45;

  Ref<UIAnim> uiAnim;
  Ref<Button> btnYes, btnNo;
  Ref<Text> txtTimeRemain;
  float timeRemain = 0;

  virtual void YesAction() { ClosePopup(); }
  virtual void NoAction() { ClosePopup(); }
  // Hides the popup and starts the next run (state Play, the countdown on, a fresh clock).
  void ClosePopup();
  bool isWaitingForAd() const { return adWait_ > 0; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::string_view TypeName() const override { return "UIRewardsBase"; }

 protected:
  // Marks a video asked for; its answer is honoured only while the popup is still open.
  std::shared_ptr<int> AskForAd();
  bool closed_ = false;
  float adWait_ = 0;

 private:
  int yesToken_ = 0, noToken_ = 0;
  std::shared_ptr<int> pendingAd_;
};

class UIExtraBonusController : public UIRewardsBase {
 public:
  enum class MultipleType { None = 0, X2 = 1, X3 = 2 };
  static constexpr const char* kPlacement = "ExtraAdsSPCity";

  MultipleType _multipleType = MultipleType::None;
  Ref<Text> txtReward;

  static UIExtraBonusController* Build(UiParent parent, const std::string& name, MultipleType type);
  // Coins a fully watched video pays: 6000 for the triple, 4000 for the double.
  static int VideoReward(MultipleType type);
  void FetchData();
  void YesAction() override;
  void NoAction() override;
  void OnEnable() override;
  std::string_view TypeName() const override { return "UIExtraBonusController"; }
};

struct CityEndScreens {
  UIAnim* wait = nullptr;
  UIAnim* x2 = nullptr;
  UIAnim* x3 = nullptr;
};

// Builds the three screens hidden under `parent` and wires the city HUD's coin offer to them.
CityEndScreens BuildCityEndScreens(UiParent parent);
