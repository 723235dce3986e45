#pragma once
// The overlay that shows short notices ("Thanks for watching video...!") and a loading bar while
// an ad is fetched or the start-up works. One object, registered as the single instance; the ad
// front reaches it through AdsNotice.
//
// The bar doubles as the auto-hide timer: a notice drives it to 1 on game time and hides when
// it gets there, so a notice shown while the game is paused stays until the game runs again (or
// until Hide, which finishes on unscaled time). SetUpdate drives the bar to a given value and
// never hides by itself.
#include <string>
#include <vector>

#include "platform/core/Component.h"

class AspectRatioFitter;
class Image;
class Slider;
class Text;

class AdsToast : public Component {
 public:
  static inline const std::string messageDefault = "We apologize for any inconvenience the advertisement may cause!";

  Image* loadingImage = nullptr;
  AspectRatioFitter* aspectRatioFitter = nullptr;
  std::vector<std::string> loadingSpriteInReoucesFolder;  // pictures under content/, used in turn
  int loadingSpriteIndex = 0;
  Text* message = nullptr;
  bool isToUpperCase = false;
  std::vector<std::string> messages;  // fallback texts, used in turn
  int messageIndex = 0;
  GameObject* content = nullptr;
  GameObject* loadingObject = nullptr;
  Slider* loadingSlider = nullptr;

  static AdsToast* instance() { return instance_; }

  // Each logs "AdsToast NULL" and does nothing without a toast.
  static void ShowNotice(const std::string& message, float durationAutoHide);
  static void ShowLoading(const std::string& message, float durationAutoHide);
  static void HideLoading();
  static void SetUpdate(const std::string& message, float process, float durationTime, bool showLoadingImage);

  void DOShow(const std::string& text, float durationAutoHide, bool showLoadingImage);
  void Hide(float durationTime);

  bool IsShown() const;
  float BarValue() const;
  std::string MessageText() const;

  // A persistent toast object with its own canvas on top of the game's screens.
  static AdsToast* Create();

  void Awake() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdsToast"; }

 private:
  void SetText(const std::string& text);
  void TweenBar(float to, float duration, bool unscaled, std::function<void()> onComplete);
  void StopBar();
  void HideNow();

  static inline AdsToast* instance_ = nullptr;
};
