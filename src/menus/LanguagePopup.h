#pragma once
// The language choice: one button per language with its tick, the popup that holds them, and
// the first start's opening of that popup.
//
//   PopupSelectLanguageController  on its first update selects the button of the current
//                                  language (when there is one); SetLanguage switches when the
//                                  string table has that language and refreshes the ticks,
//                                  anything else is ignored
//   SelectLanguageBtn              a click selects its language; its tick shows tickOn when its
//                                  language is the current one, tickOff otherwise
//   ShowLocallizationFirstTime     on its first update opens the popup when
//                                  "FIRST_TIME_LOCALIZATION" is 0, then stores 1
//
// The language chosen is kept under "Language" and applied at the next start
// (LanguageSetting::ApplyStored), so a player who picked Japanese keeps it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"

class Button;
class Image;
class UIAnim;
class PopupSelectLanguageController;

enum class ELanguage { None = 0, English = 1, French = 2, Japanese = 3, Spanish = 4 };

// "English", "French", "Japanese", "Spanish" ("None" for None).
const char* LanguageName(ELanguage language);

namespace LanguageSetting {
inline constexpr const char* kKey = "Language";
// Applies the kept language when the string table has it (nothing otherwise).
void ApplyStored();
}  // namespace LanguageSetting

class SelectLanguageBtn : public Component {
 public:
  Image* tickIcon = nullptr;
  ELanguage language = ELanguage::None;
  std::string tickOn = "ui/tick_on.png", tickOff = "ui/tick_off.png";
  PopupSelectLanguageController* popup = nullptr;
  Button* btn = nullptr;

  void SelectLanguage();
  void SetTickIcon(bool isLanguageSelected);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "SelectLanguageBtn"; }

 private:
  int clickToken_ = 0;
};

class PopupSelectLanguageController : public Component {
 public:
  std::vector<SelectLanguageBtn*> buttons;
  UIAnim* anim = nullptr;
  Button* closeBtn = nullptr;

  // Builds the popup, hidden, under `parent`: the four languages and Close.
  static PopupSelectLanguageController* Build(UiParent parent);

  // The button of the current language, or null.
  SelectLanguageBtn* GetBtnCurrentLanguage() const;
  void SetLanguage(ELanguage language);
  void ActiveTick();

  // Opens the popup; `onHidden` runs once when it has closed.
  void Show(std::function<void()> onHidden = {});
  void Hide();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "PopupSelectLanguageController"; }

 private:
  int closeToken_ = 0;
};

class ShowLocallizationFirstTime : public Component {
 public:
  static constexpr const char* kKey = "FIRST_TIME_LOCALIZATION";
  // The language panel to open; asked for on the first update when not set.
  std::function<PopupSelectLanguageController*()> settingLocalizationTf;

  static bool IsFirstTime();

  void Start() override;
  std::string_view TypeName() const override { return "ShowLocallizationFirstTime"; }
};
