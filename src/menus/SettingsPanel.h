#pragma once
// The settings panel and the pieces it opens, on a canvas of their own over the menu shell
// (kept across scene loads, built on first use), so the keyboard and pad stay inside whichever
// of them is up.
//
//   UISettingControler   graphics quality (one BtnQualityController per level, the chosen one
//                        marked), music and sound volumes (a slider and an on/off toggle each),
//                        full screen or windowed, Language, Controls, Privacy options, and the
//                        version label (ten taps switch the debug mode on, the next one off)
//   BtnQualityController a quality button: its click chooses its level
//
// The quality is stored under "GraphicQualitySetting" (1 Low .. 4 Ultra, default Low) and handed
// to the window at once; the window applies the stored level again at every start. While the
// panel is up the rectangle ad shows at the left, clear of the card. Back closes the panel and,
// when the game is paused, brings the pause panel back.
#include <functional>
#include <vector>

#include "platform/app/DesktopHost.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class PopupSelectLanguageController;
class Slider;
class Text;
class Toggle;
class UIAnim;
class UIControlsController;
class UISettingControler;
class VersionInfo;

enum class EGraphicQuality { None = 0, Low = 1, Medium = 2, High = 3, Ultra = 4 };

class BtnQualityController : public Component {
 public:
  EGraphicQuality _quality = EGraphicQuality::Low;
  GameObject* selectedGO = nullptr;
  UISettingControler* _UISettingControler = nullptr;
  Button* btn = nullptr;

  void BtnAction();
  void BtnSelected(bool isSelected);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "BtnQualityController"; }

 private:
  int clickToken_ = 0;
};

class UISettingControler : public Component {
 public:
  static constexpr const char* kQualityKey = DesktopHost::kQualitySettingKey;

  Button* backBtn = nullptr;
  std::vector<BtnQualityController*> qualityBtns;
  UIAnim* anim = nullptr;
  // The desktop's own settings.
  Slider* musicSlider = nullptr;
  Toggle* musicToggle = nullptr;
  Slider* soundSlider = nullptr;
  Toggle* soundToggle = nullptr;
  Toggle* fullscreenToggle = nullptr;
  Button* languageBtn = nullptr;
  Button* controlsBtn = nullptr;
  Button* privacyBtn = nullptr;
  Text* privacyStatus = nullptr;
  VersionInfo* versionInfo = nullptr;

  // Builds the panel, hidden, under `parent`.
  static UISettingControler* Build(UiParent parent);

  // The stored quality (a value that is no level reads as Low), applied with SetQuality.
  EGraphicQuality GetSavedQuality();
  // Marks the button of `quality`, stores it and hands it to the window.
  void SetQuality(EGraphicQuality quality);
  void ListenerBack();

  void Show();
  void Hide();

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UISettingControler"; }

 private:
  Routine DOBack(bool paused);
  void BindVolumes();
  void ShowPrivacyOptions();
  // Hides this panel while `open` shows another page, and comes back when that page closes.
  void OpenOver(const std::function<void(std::function<void()> onHidden)>& open);
  bool backPending_ = false;
  int backToken_ = 0, languageToken_ = 0, controlsToken_ = 0, privacyToken_ = 0, fullscreenToken_ = 0;
  int musicToken_ = 0, soundToken_ = 0, musicSliderToken_ = 0, soundSliderToken_ = 0;
};

namespace SettingsScreens {
// The panels, built with their canvas on first use (null only when there is nothing to build on).
UISettingControler* Settings();
PopupSelectLanguageController* Language();
UIControlsController* Controls();
// The language popup when it has been built, else null (nothing is built).
PopupSelectLanguageController* LanguageIfBuilt();
// Opens the settings panel.
void OpenSettings();
}  // namespace SettingsScreens
