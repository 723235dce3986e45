#pragma once
// The hidden debug mode: ten taps on the version label switch it on, the next tap off. Its state
// is kept in the settings store under "DebugModeIsOn" and survives restarts; the tap count does
// not. While on, analytics events are held back, the remote fetch skips its cache, the ad front
// writes its info and warning lines and the jump mode button opens the level list.
//
// The debug-mode object (one, kept across scene loads) carries the debug controls: slow motion,
// auto play, a show-hide toggle for the debug panel and a button that adds 99 nitro.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

class Toggle;
class Button;

class DebugMode : public Component {
 public:
  static constexpr const char* kKey = "DebugModeIsOn";
  static constexpr int kTapsToSwitchOn = 10;

  int count = 0;
  static inline int isOn = -1;  // -1 not read yet, 0 off, 1 on
  Toggle* showHideToggle = nullptr;
  Toggle* autoPlayToggle = nullptr;
  Toggle* slowMotionToggle = nullptr;
  float slowMotion = 0.5f;
  Button* Nitro99 = nullptr;
  static inline Event<bool> OnChanged;

  // Adds nitro to the player's profile; wired by the game setup to the data manager's profile
  // (this framework piece does not know the game's records). Unset: the button does nothing.
  static inline std::function<void(int amount)> addNitro;

  static DebugMode* instance() { return instance_; }

  // Reads "DebugModeIsOn" (default 0) on first use.
  static bool IsOn();
  // Off also resets the tap count; stores 1 or 0, logs "Debug mode is ON/OFF", tells OnChanged.
  static void SetIsOn(bool on);
  static int Count();
  // Only with a debug-mode object: exactly 10 switches on, above 10 resets to 0 and switches off.
  static void SetCount(int value);
  static bool IsAutoPlay();
  static bool IsSlowMotion();
  // Forgets the value read from the store (tests, data resets).
  static void ResetCachedState() { isOn = -1; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::string_view TypeName() const override { return "DebugMode"; }

 private:
  void BindControls();
  void ShowHide(bool on);

  static inline DebugMode* instance_ = nullptr;
  Ref<Toggle> boundSlowMotion_, boundShowHide_;
  Ref<Button> boundNitro_;
  Event<bool>::Token slowMotionToken_ = 0, showHideToken_ = 0;
  Event<>::Token nitroToken_ = 0;
};
