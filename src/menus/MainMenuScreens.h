#pragma once
// The main menu's own pieces and the small popups of the completion chain:
//   UIMainMenuController   the button bar: Play, Garage, Settings, +1000 coins by a rewarded
//                          video, No ads (a placeholder until the store comes)
//   UICoinsController      the coin read-out that counts to each new balance
//   UIRate                 "do you like the game?": Rate stores "isRate" = 1 and asks the store
//                          for its review card, Later closes
//   UIRewardUnlockCarController / UIRewardUnlockModeController   "you won a car / a mode"
//   UIComingSoon           says a screen is not there yet
// Each Build() makes the panel, hidden, under `parent` and returns its controller. Buttons are
// subscribed while their panel is enabled (shown) and unsubscribed when it is hidden.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "Base/UIAnim.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class Text;
class UIAnim;

class AdmobNativeUI;

class UIMainMenuController : public Component {
 public:
  Button* btnPlay = nullptr;
  Button* btnGarage = nullptr;
  Button* btnAddCoin = nullptr;
  Button* btnSettings = nullptr;
  Button* btnNoAds = nullptr;
  UIAnim* anim = nullptr;
  // The sponsored card under the title: loaded when the menu opens, let go when it closes.
  AdmobNativeUI* nativeAds = nullptr;

  static UIMainMenuController* Build(UiParent parent);

  void OnPlay();
  void OnGarage();
  void OnAddCoin();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIMainMenuController"; }

 private:
  int playToken_ = 0, garageToken_ = 0, coinToken_ = 0, settingsToken_ = 0, noAdsToken_ = 0, stateToken_ = 0;
};

class UICoinsController : public Component {
 public:
  Text* coinsTxt = nullptr;

  // A coin read-out at `place` under `parent`.
  static UICoinsController* Build(UiParent parent, UiPlace place);

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UICoinsController"; }

 private:
  bool subscribed_ = false;
  int token_ = 0;
};

// The base of the one-button popups: the panel, its OK/Close button.
class UIPopupBase : public Component {
 public:
  UIAnim* anim = nullptr;
  Button* closeButton = nullptr;
  Text* message = nullptr;

  // Shows the popup; `onHidden` runs once when it has been closed.
  void Show(std::function<void()> onHidden);
  void Close();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  int closeToken_ = 0;
};

class UIRate : public UIPopupBase {
 public:
  Button* submitButton = nullptr;
  std::string iphoneAppId;   // a setting of the build
  std::string androidAppId;  // the app's own package identifier

  static UIRate* Build(UiParent parent);
  // "isRate" = 1 at once, then the store's review flow; a flow that cannot be had or does not
  // succeed opens the game's store page instead. The popup closes in both cases.
  void Submit();
  // One frame, a review flow from the store, then its launch; `onDone(success)`.
  Routine RequestReview(std::function<void(bool)> onDone);
  // The rectangle ad goes once the popup is fully up.
  void DisableMrecBanner(UIAnimStatus status);
  // The store's page of the game (the web details link of its package identifier).
  std::string StorePageUrl() const;

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UIRate"; }

 private:
  int submitToken_ = 0;
  int statusToken_ = 0;
  bool reviewing_ = false;
};

class UIRewardUnlockCarController : public UIPopupBase {
 public:
  Image* carImage = nullptr;
  Text* carName = nullptr;
  static UIRewardUnlockCarController* Build(UiParent parent);
  std::string_view TypeName() const override { return "UIRewardUnlockCarController"; }
};

class UIRewardUnlockModeController : public UIPopupBase {
 public:
  Image* modeImage = nullptr;
  static UIRewardUnlockModeController* Build(UiParent parent);
  // The mode the current "RateCount" unlocks: Free City at 3, Special City at 5.
  void FetchData();
  std::string_view TypeName() const override { return "UIRewardUnlockModeController"; }
};

class UIComingSoon : public UIPopupBase {
 public:
  static UIComingSoon* Build(UiParent parent);
  std::string_view TypeName() const override { return "UIComingSoon"; }
};
