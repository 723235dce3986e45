/*
 * Builds the customise panel with its paint confirmation, and moves the player between the bottom
 * bar, the paint part and the wheel part. Opening a part looks up the colour and wheel controllers
 * of the car on display; browsing then changes that car directly, and Back restores what is stored
 * for it. The paint handlers follow the paint part's animation status, while the wheel handler
 * lasts from opening the part to Back. ActionBtnBack works out where the player is from which part
 * is open, so the parts' states are the only record of the current step.
 */
#include "menus/GarageCustomize.h"

#include "data/Tallowin/ItemType.h"
#include "data/UserDataManager.h"
#include "gameplay/vehicles/CarParts.h"
#include "menus/GarageColorPicker.h"
#include "menus/GarageItems.h"
#include "menus/MainMenuInstance.h"
#include "menus/MainMenuScreens.h"
#include "menus/MenuWidgets.h"
#include "platform/core/Engine.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;
using Garage::Subscribe;
using Garage::Unsubscribe;
using ItemType = Base::Tallowin::ItemType;

namespace {

// A part of the customise panel that slides up from the bottom on its own. The part fills the
// panel (a shown UIAnim rests at its parent's origin); `content` is placed in it.
UIAnim* MakePart(UiParent parent, const std::string& name, UiPlace place, bool withParent, RectTransform** content) {
  RectTransform* rect = UiBuilder::MakeRect(parent, name, UiFill());
  auto* anim = rect->gameObject()->AddComponent<UIAnim>();
  // The bottom bar passes true and comes in with the panel; paint and wheels pass false and wait
  // for their own Show.
  anim->playWithParent = withParent;
  anim->positionStart = MovePosition::BottomScreenEdge;
  anim->positionOut = MovePosition::BottomScreenEdge;
  *content = UiBuilder::MakeRect(rect, "Content", place);
  return anim;
}

// A coin read-out built while its panel is up reads its label only when it is next enabled.
void RefreshCoins(Component* plate) {
  plate->gameObject()->SetActive(false);
  plate->gameObject()->SetActive(true);
}

void ChangeView(const std::string& view) {
  if (MainMenuInstance* room = MainMenuInstance::instance()) room->ChangeCameraView(view);
}

}  // namespace

UICustomizeController* UICustomizeController::Build(UiParent parent, UIAnim* garage) {
  UIAnim* anim = MakeScreen(parent, "UICustomize", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  auto* c = anim->gameObject()->AddComponent<UICustomizeController>();
  c->uiAnim = anim;
  c->uiGara = garage;
  c->btnBack = MakeCancelButton(anim, "ButtonBack", Tr("COMMON_BACK"), {UiAnchor::TopLeft, {40, -40}, {220, 96}});
  MakeTitle(anim, "Title", Tr("GARAGE_CUSTOMIZE"), {UiAnchor::Top, {0, -40}, {800, 96}});
  Image* coinPlate = MakeCard(anim, "CoinPlate", {UiAnchor::TopRight, {-40, -40}, {340, 96}}, UiTheme::kPanel);
  UICoinsController::Build(coinPlate, {UiAnchor::Center, {0, 0}, {300, 70}});
  RefreshCoins(coinPlate);

  // The bottom bar: it goes at once when a part opens.
  RectTransform* bar = nullptr;
  c->uiBot = MakePart(anim, "UIBottom", {UiAnchor::Bottom, {0, 40}, {900, 130}}, true, &bar);
  c->uiBot->timeAnimationOut = 0;
  MakeCard(bar, "Plate", UiFill(), UiTheme::kHudPlate);
  c->btnPaint = MakeButton(bar, "ButtonPaint", Tr("GARAGE_PAINT"), {UiAnchor::Left, {20, 0}, {420, 100}});
  c->btnPaint->isDefault = true;
  c->btnWheel = MakeButton(bar, "ButtonWheels", Tr("GARAGE_WHEELS"), {UiAnchor::Right, {-20, 0}, {420, 100}},
                           ButtonKind::Secondary);

  // Paint: the picker on the left, the car on the rest of the screen.
  RectTransform* paint = nullptr;
  c->uiPaint = MakePart(anim, "UIPaint", {UiAnchor::Left, {40, -50}, {540, 720}}, false, &paint);
  MakeCard(paint, "Plate", UiFill(), UiTheme::kPanel);
  // The picker takes the top 600 of 720 and the Keep button reaches 20 + 90 = 110 from the bottom,
  // which leaves 10 between them.
  c->colorPicker = GaraColorPicker::Build(paint, {UiAnchor::Top, {0, 0}, {540, 600}});
  c->btnApply = MakeButton(paint, "ButtonApply", Tr("GARAGE_PAINT_KEEP", PAINT_PRICE),
                           {UiAnchor::Bottom, {0, 20}, {480, 90}}, ButtonKind::Positive);
  if (Text* label = UiBuilder::LabelOf(c->btnApply)) label->shrinkToFit = true;

  // Wheels: the same list as the garage's, for the car on display.
  RectTransform* wheels = nullptr;
  c->uiWheel = MakePart(anim, "UIWheel", UiFill(), false, &wheels);
  Image* row =
      MakeCard(wheels, "ItemRow", {UiAnchor::Bottom, {0, 30}, {1840, Garage::kItemRowHeight}}, UiTheme::kHudPlate);
  Image* actions = MakeCard(wheels, "ItemPanel", {UiAnchor::BottomRight, {-40, Garage::kItemRowHeight + 40}, {500, 380}},
                            UiTheme::kPanel);
  // The last argument picks the buy buttons that unlock a wheel for one car instead of an item for
  // the player.
  c->buyController = GaraBuyItemController::Build(row, actions, "WheelItems", true);

  // The paint confirmation, with the warning when the coins are short.
  Image* card = nullptr;
  // Made under `parent` and not inside the panel, so it comes and goes only by its own Show and
  // Hide.
  c->uiConfirm = MakePopup(parent, "UIPaintConfirm", {860, 520}, &card);
  MakeTitle(card, "Title", Tr("GARAGE_PAINT_CONFIRM_TITLE"), {UiAnchor::Top, {0, -40}, {780, 80}});
  MakeText(card, "Message", Tr("GARAGE_PAINT_CONFIRM_TEXT", PAINT_PRICE), {UiAnchor::Center, {0, 40}, {760, 120}},
           UiTheme::kBodySize, TextAnchor::MiddleCenter, UiTheme::kTextDim);
  c->txtNotEnoughtCoin = GarageNotice::Build(card, "NotEnoughCoins", {UiAnchor::Center, {0, -50}, {760, 50}});
  c->txtNotEnoughtCoin->text->text = Tr("GARAGE_PAINT_NOT_ENOUGH");
  // No hold: the warning starts to fade at once and is gone after a second, when BtnYesAction will
  // show it again.
  c->txtNotEnoughtCoin->holdSeconds = 0;
  c->txtNotEnoughtCoin->fadeSeconds = 1;
  c->btnNo = MakeCancelButton(card, "ButtonNo", Tr("GARAGE_NO"), {UiAnchor::Bottom, {-200, 40}, UiTheme::kButtonSize});
  c->btnYes = MakeButton(card, "ButtonYes", Tr("GARAGE_YES"), {UiAnchor::Bottom, {200, 40}, UiTheme::kButtonSize},
                         ButtonKind::Positive);
  c->btnYes->isDefault = true;
  c->OnEnable();  // it was enabled before its parts existed
  return c;
}

// A part still sliding in counts as open, so Back pressed during the slide finds it; one sliding
// out doesn't count.
bool UICustomizeController::IsOpen(UIAnim* panel) {
  return panel && panel->gameObject()->activeSelf() &&
         (panel->status() == UIAnimStatus::IsShow || panel->status() == UIAnimStatus::IsShowing);
}

void UICustomizeController::Open() {
  if (uiGara) uiGara->Hide();
  if (uiAnim) uiAnim->Show();  // the bottom bar comes with it
}

// Can be called again without harm to the handlers: a set token or a missing button makes
// Subscribe do nothing. The Keep, Yes and No buttons are left to OnUIPaintAnimChanged.
void UICustomizeController::OnEnable() {
  Subscribe(btnBack, backToken_, [this] { ActionBtnBack(); });
  Subscribe(btnPaint, paintToken_, [this] { ActionBtnPaint(); });
  Subscribe(btnWheel, wheelToken_, [this] { ActionBtnWheel(); });
  if (uiPaint && !paintStatusToken_)
    paintStatusToken_ = uiPaint->OnAnimStatusChanged.Add([this](UIAnimStatus s) { OnUIPaintAnimChanged(s); });
}

void UICustomizeController::OnDisable() {
  if (Engine::tearingDown()) return;
  Unsubscribe(btnBack, backToken_);
  Unsubscribe(btnPaint, paintToken_);
  Unsubscribe(btnWheel, wheelToken_);
  // The token is zeroed after the removal, because OnEnable subscribes again only when it is 0.
  if (uiPaint && paintStatusToken_) uiPaint->OnAnimStatusChanged.Remove(paintStatusToken_);
  paintStatusToken_ = 0;
}

// Looked up again at each opening, since the garage may have put another car in the showroom
// meanwhile. Without a room or a model all three references become empty, and the code that uses
// them tests for that.
void UICustomizeController::TakeCarOnDisplay() {
  MainMenuInstance* room = MainMenuInstance::instance();
  GameObject* model = room ? room->CurrentCarGO() : nullptr;
  carModel = model;
  carColor = model ? model->GetComponentInChildren<CarColorController>(true) : nullptr;
  carWheel = model ? model->GetComponentInChildren<CarWheelChangeController>(true) : nullptr;
}

void UICustomizeController::ActionBtnPaint() {
  TakeCarOnDisplay();
  // The colour on the car is stored before the first preview, so Back has something to return to.
  // SetColor tells no listeners, so the picker takes over the colour without painting the car
  // again.
  if (CarColorController* paint = carColor.get()) {
    glm::vec4 now = paint->GetCarColor();
    colorPicker->SetColor(now);
    paint->SaveUserColor(now);
  }
  ChangeView("FreeLockPaint");
  if (uiBot) uiBot->Hide({}, true);
  if (uiPaint) uiPaint->Show();
  // The bar that held the focused button is hidden now, so the focus moves to the first swatch.
  if (!colorPicker->swatches.empty()) UiSystem::SetFocus(colorPicker->swatches.front());
}

// Handlers go on when the slide-in has finished and come off when the part is fully hidden; the
// states in between change nothing. The tokens keep a repeated IsShow from adding them twice.
void UICustomizeController::OnUIPaintAnimChanged(UIAnimStatus status) {
  if (status == UIAnimStatus::IsShow) {
    if (colorPicker && !colorToken_)
      colorToken_ = colorPicker->onColorChanged.Add([this](glm::vec4 c) { OnColorChanged(c); });
    Subscribe(btnApply, applyToken_, [this] { ApplyPaintCar(); });
    Subscribe(btnNo, noToken_, [this] { BtnNoAction(); });
    Subscribe(btnYes, yesToken_, [this] { BtnYesAction(); });
  } else if (status == UIAnimStatus::IsHide) {
    if (colorPicker && colorToken_) colorPicker->onColorChanged.Remove(colorToken_);
    colorToken_ = 0;
    Unsubscribe(btnApply, applyToken_);
    Unsubscribe(btnNo, noToken_);
    Unsubscribe(btnYes, yesToken_);
  }
}

// Only a preview: nothing is stored until BtnYesAction.
void UICustomizeController::OnColorChanged(glm::vec4 color) {
  if (CarColorController* paint = carColor.get()) paint->SetCarColor(color);
}

void UICustomizeController::ApplyPaintCar() {
  if (uiConfirm) uiConfirm->Show();
  UiSystem::SetFocus(btnYes);
}

// The unsaved colour stays on the car and in the picker, so the player can go on choosing.
void UICustomizeController::BtnNoAction() {
  if (uiConfirm) uiConfirm->Hide();
  UiSystem::SetFocus(btnApply);
}

void UICustomizeController::BtnYesAction() {
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  if (!progress) return;
  // Exactly 500 coins is enough and leaves 0; with 499 the warning shows instead. While that
  // warning is still fading, further presses are ignored and don't restart it.
  if (progress->_userData.coin >= PAINT_PRICE) {
    progress->UpdateUserCoin(-PAINT_PRICE);
    if (CarColorController* paint = carColor.get()) {
      // From here on this is the stored colour, so Back keeps it instead of undoing it.
      paint->SaveUserColor(colorPicker->currentColor());
      Log::Info("[Garage] paint kept #" + ToHexRGB(colorPicker->currentColor()) + " on car " + std::to_string(paint->carID));
    }
    if (uiConfirm) uiConfirm->Hide();
    UiSystem::SetFocus(btnApply);
  } else if (txtNotEnoughtCoin && !txtNotEnoughtCoin->fading()) {
    txtNotEnoughtCoin->Say(Tr("GARAGE_PAINT_NOT_ENOUGH"));
  }
}

// The list is filled before its handler is added, so the report of the wheels already chosen
// doesn't refit them; later changes of the current wheel do reach the showroom.
void UICustomizeController::ActionBtnWheel() {
  if (uiBot) uiBot->Hide({}, true);
  if (uiWheel) uiWheel->Show();
  if (buyController) {
    buyController->ChangeBuyType(ItemType::Wheel, Garage::CatalogueItems(ItemType::Wheel));
    if (!wheelSelectToken_)
      wheelSelectToken_ = buyController->OnItemChanged.Add([this](const BaseItemData* w) { OnWheelSelect(w); });
    buyController->FocusCurrentItem();
  }
  ChangeView("Wheel");
  // Back needs the wheel controller found here to put the chosen wheels back.
  TakeCarOnDisplay();
}

void UICustomizeController::OnWheelSelect(const BaseItemData* wheel) {
  if (MainMenuInstance* room = MainMenuInstance::instance()) room->ChangeModels(wheel);
}

// Goes back one step: from wheels or paint to the bar, and from the bar to the garage. The focus
// lands on the button that opened the part, so keyboard players carry on where they were.
void UICustomizeController::ActionBtnBack() {
  ChangeView("Car");
  if (IsOpen(uiWheel)) {
    // The handler has to come off and its token return to 0, or the next ActionBtnWheel would keep
    // the old one through its refill.
    if (buyController && wheelSelectToken_) buyController->OnItemChanged.Remove(wheelSelectToken_);
    wheelSelectToken_ = 0;
    // Drops wheels that were only browsed; a wheel chosen with Select is already the stored one.
    if (CarWheelChangeController* wheels = carWheel.get()) wheels->SetWheels(wheels->GetUserWheel());
    uiWheel->Hide();
    if (uiBot) uiBot->Show();
    UiSystem::SetFocus(btnWheel);
  } else if (IsOpen(uiPaint)) {
    uiPaint->Hide();
    if (uiBot) uiBot->Show();
    if (CarColorController* paint = carColor.get()) {
      // After Yes this is the newly kept colour, otherwise the one stored when the part opened.
      paint->SetCarColor(paint->GetUserColor());
      Log::Info("[Garage] paint back to #" + ToHexRGB(paint->GetCarColor()) + " on car " + std::to_string(paint->carID));
    }
    UiSystem::SetFocus(btnPaint);
  } else if (IsOpen(uiBot)) {
    if (uiAnim) uiAnim->Hide();
    if (uiGara) uiGara->Show();
  }
}
