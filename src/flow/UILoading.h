#pragma once
// The full-screen loading screen that covers every scene change: a background picture, a fill
// bar and a tip text. The last one created is the instance.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

class UIAnim;
class Image;
class Text;

class UILoading : public Component {
 public:
  UIAnim* anim = nullptr;
  Image* imageFill = nullptr;
  Image* imageBackground = nullptr;
  std::vector<std::string> sprites;
  Text* status = nullptr;
  std::vector<std::string> tipTricks;
  static inline int indexSprite = 0;

  static UILoading* instance() { return instance_; }

  // Shows the screen; once it is up, SetProcess(onDone, value, status).
  static void Show(std::function<void()> onDone, float value, const std::string& status);
  // Sets the text and moves the bar to `value` over `value` seconds; onDone when it arrives.
  static void SetProcess(std::function<void()> onDone, float value, const std::string& status);
  // Completes the bar and hides the screen.
  static void Hide();
  static std::string TipTrick();

  void Awake() override;
  void OnDestroy() override;

 private:
  void DoShow(std::function<void()> onDone, float value, std::string status);
  void DoSetProcess(std::function<void()> onDone, float value, std::string status);
  void DoHide();
  void StopBar();

  static inline UILoading* instance_ = nullptr;
  int barTag_ = 0;
};
