#pragma once
// The garage panel: two tabs (cars, drivers), the item list with the one action button for the
// item in focus, the coins, Back, and Customise for a car the player owns. Browsing shows each
// item on the showroom (locked ones too); Back puts the stored choices back on it.
//
// The panel is made once, on the menu's interface, the first time the Garage button asks for
// it (Open). Keyboard and pad: the arrows move along the tabs and the item row, Return / A
// chooses, Esc / B goes back.
#include <string>

#include "data/Tallowin/BaseItemData.h"
#include "platform/core/Component.h"
#include "platform/ui/UiBuilder.h"

class Button;
class GaraBuyItemController;
class Image;
class Text;
class UIAnim;
class UICustomizeController;

class GaraController : public Component {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;

  UIAnim* anim = nullptr;
  Button* btnCar = nullptr;
  Button* btnCharacter = nullptr;
  Image* btnCarBG = nullptr;
  Image* btnCarIcon = nullptr;
  Text* btnCarTxt = nullptr;
  Image* btnCharacterBG = nullptr;
  Image* btnCharacterIcon = nullptr;
  Text* btnCharacterTxt = nullptr;
  Button* btnBack = nullptr;
  glm::vec4 selectedBG{1};
  glm::vec4 unSelectedBG{1};
  GaraBuyItemController* buyController = nullptr;
  Button* btnCustomize = nullptr;
  UICustomizeController* customize = nullptr;

  // The garage of the menu interface, made on first use (null without the menu shell).
  static GaraController* Instance();
  // The garage if it has been made, without making it.
  static GaraController* IfBuilt();
  // Hides the menu bar and shows the garage.
  static void Open();

  static GaraController* Build(UiParent parent);

  void GotoCar();
  void GoToCharacter();
  void ClosePopup();
  void OnItemChanged(const BaseItemData* item);
  void ChangeBtnImage(Image* btnBG, Image* btnIcon, Text* btnTxt, bool isSelected);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "GaraController"; }

 private:
  int itemToken_ = 0, backToken_ = 0, carToken_ = 0, charToken_ = 0, customizeToken_ = 0;
  bool subscribed_ = false;
  static inline GaraController* instance_ = nullptr;
};
