#pragma once
// The customise panel of an owned car: a bottom bar with Paint and Wheels, and Back.
//
// Paint: the picker paints the car on the showroom at once; Keep asks to confirm, and Yes takes
// PAINT_PRICE coins and stores the colour for that car. Back without keeping puts the stored
// colour back. Too few coins: a warning on the confirm card fades out and nothing changes.
// Wheels: the item list of wheels for the car on display (owned per car), each fitted on the
// showroom car as it is browsed; Back puts the car's chosen wheels back.
#include "Base/UIAnim.h"
#include "data/Tallowin/BaseItemData.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"

class Button;
class CarColorController;
class CarWheelChangeController;
class GaraBuyItemController;
class GaraColorPicker;
class GarageNotice;
class Text;

class UICustomizeController : public Component {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;
  static constexpr int PAINT_PRICE = 500;

  UIAnim* uiAnim = nullptr;  // this panel
  UIAnim* uiGara = nullptr;  // the garage panel it came from
  UIAnim* uiBot = nullptr;
  UIAnim* uiPaint = nullptr;
  UIAnim* uiWheel = nullptr;
  UIAnim* uiConfirm = nullptr;
  GaraColorPicker* colorPicker = nullptr;
  Ref<GameObject> carModel;
  Ref<CarColorController> carColor;
  Ref<CarWheelChangeController> carWheel;
  Button* btnApply = nullptr;
  Button* btnNo = nullptr;
  Button* btnYes = nullptr;
  Button* btnBack = nullptr;
  Button* btnPaint = nullptr;
  Button* btnWheel = nullptr;
  GarageNotice* txtNotEnoughtCoin = nullptr;
  GaraBuyItemController* buyController = nullptr;

  static UICustomizeController* Build(UiParent parent, UIAnim* garage);

  // Hides the garage and shows this panel with its bottom bar.
  void Open();
  void ActionBtnPaint();
  void OnColorChanged(glm::vec4 color);
  void ApplyPaintCar();
  void BtnYesAction();
  void BtnNoAction();
  void ActionBtnWheel();
  void OnWheelSelect(const BaseItemData* wheel);
  void ActionBtnBack();
  void OnUIPaintAnimChanged(UIAnimStatus status);

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "UICustomizeController"; }

 private:
  void TakeCarOnDisplay();
  static bool IsOpen(UIAnim* panel);
  int backToken_ = 0, paintToken_ = 0, wheelToken_ = 0, paintStatusToken_ = 0, wheelSelectToken_ = 0;
  int colorToken_ = 0, applyToken_ = 0, noToken_ = 0, yesToken_ = 0;
};
