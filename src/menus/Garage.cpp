/*
 * Builds the garage screen on first use and runs its two tabs over one shared item list. A tab
 * moves the showroom camera, refills the list with its own item type and gives the focus to the
 * list's current item. The list reports that item back through OnItemChanged, which puts its model
 * in the showroom and decides whether Customise shows. Handlers are held by tokens from OnEnable
 * to OnDisable, and the list has to exist before OnEnable can do its work. ClosePopup undoes the
 * browsing and leaves the choice of the next screen to its caller.
 */
#include "menus/Garage.h"

#include "Base/UIAnim.h"
#include "data/Tallowin/ItemType.h"
#include "menus/GarageCustomize.h"
#include "menus/GarageItems.h"
#include "menus/MainMenuInstance.h"
#include "menus/MainMenuScreens.h"
#include "menus/MenuWidgets.h"
#include "menus/UIInstance.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;
using Garage::Subscribe;
using Garage::Unsubscribe;
using ItemType = Base::Tallowin::ItemType;

namespace {

// The three out pointers must not be null: ChangeBtnImage needs those parts later to recolour the
// tab. The icon ends at 18 + 48 = 66 and the label starts at 300 - 14 - 210 = 76, so the two don't
// overlap.
Button* MakeTab(UiParent parent, const std::string& name, const std::string& text, const std::string& icon, float x,
                Image** bg, Image** iconOut, Text** label) {
  Button* tab = MakeButton(parent, name, text, {UiAnchor::TopLeft, {x, -40}, {300, 96}}, ButtonKind::Plain);
  *bg = tab->GetComponent<Image>();
  *iconOut = UiBuilder::MakeImage(tab, "Icon", icon, {UiAnchor::Left, {18, 0}, {48, 48}});
  *label = UiBuilder::LabelOf(tab);
  UiBuilder::Place(*label, {UiAnchor::Right, {-14, 0}, {210, 80}});
  (*label)->shrinkToFit = true;
  return tab;
}

}  // namespace

// Returns null while there is no interface or safe area to build on; a later call tries again.
GaraController* GaraController::Instance() {
  if (instance_) return instance_;
  UIInstance* ui = UIInstance::instance();
  if (!ui || !ui->safeArea) return nullptr;
  return Build(ui->safeArea);
}

GaraController* GaraController::IfBuilt() { return instance_; }

void GaraController::Open() {
  GaraController* garage = Instance();
  UIInstance* ui = UIInstance::instance();
  // Checked before the menu bar is hidden, so a failure leaves the menu on screen.
  if (!garage || !ui) return;
  if (ui->MainMenuUI) ui->MainMenuUI->Hide();
  garage->anim->Show();
}

GaraController* GaraController::Build(UiParent parent) {
  UIAnim* anim = MakeScreen(parent, "UIGarage", MovePosition::BottomScreenEdge, MovePosition::BottomScreenEdge);
  auto* c = anim->gameObject()->AddComponent<GaraController>();
  instance_ = c;
  c->anim = anim;
  // OnEnable at the end of Build paints the tabs with these two colours, so they are set before
  // it.
  c->selectedBG = UiTheme::kAccent;
  c->unSelectedBG = UiTheme::kPanelRaised;

  c->btnBack = MakeCancelButton(anim, "ButtonBack", Tr("COMMON_BACK"), {UiAnchor::TopLeft, {40, -40}, {220, 96}});
  c->btnCar = MakeTab(anim, "ButtonTabCars", Tr("GARAGE_TAB_CARS"), "ui/hud_speed.png", 290, &c->btnCarBG,
                      &c->btnCarIcon, &c->btnCarTxt);
  c->btnCharacter = MakeTab(anim, "ButtonTabDrivers", Tr("GARAGE_TAB_DRIVERS"), "ui/hud_run.png", 610,
                            &c->btnCharacterBG, &c->btnCharacterIcon, &c->btnCharacterTxt);
  Image* coinPlate = MakeCard(anim, "CoinPlate", {UiAnchor::TopRight, {-40, -40}, {340, 96}}, UiTheme::kPanel);
  UICoinsController::Build(coinPlate, {UiAnchor::Center, {0, 0}, {300, 70}});
  // Built while the menu is up, the read-out takes its label on its next enable.
  coinPlate->gameObject()->SetActive(false);
  coinPlate->gameObject()->SetActive(true);

  Image* row =
      MakeCard(anim, "ItemRow", {UiAnchor::Bottom, {0, 30}, {1840, Garage::kItemRowHeight}}, UiTheme::kHudPlate);
  Image* actions = MakeCard(anim, "ItemPanel", {UiAnchor::BottomRight, {-40, Garage::kItemRowHeight + 40}, {500, 470}},
                            UiTheme::kPanel);
  c->buyController = GaraBuyItemController::Build(row, actions, "GarageItems", false);
  c->btnCustomize = MakeButton(actions, "ButtonCustomize", Tr("GARAGE_CUSTOMIZE"),
                               {UiAnchor::Bottom, {0, 190}, {420, 90}}, ButtonKind::Secondary);
  c->buyController->onUnlockByLevel = [c] {
    // The level that wins the item is played from the mode selection.
    c->ClosePopup();
    UIInstance* ui = UIInstance::instance();
    if (ui && ui->UISelectMode) ui->UISelectMode->Show();
  };
  // Hangs under `parent`, beside the garage and not inside it, because opening it hides the
  // garage.
  c->customize = UICustomizeController::Build(parent, anim);
  c->OnEnable();  // it was enabled before its parts existed
  return c;
}

void GaraController::OnEnable() {
  // The enable that comes before the parts exist finds no list and leaves `subscribed_` false, so
  // Build can call again. Once it is true, a second call adds nothing and keeps the open tab.
  if (!MainMenuInstance::instance() || !buyController || subscribed_) return;
  subscribed_ = true;
  // Added before GotoCar, whose refill already reports the first item; added later, the showroom
  // and Customise would miss that report.
  if (buyController && !itemToken_)
    itemToken_ = buyController->OnItemChanged.Add([this](const BaseItemData* item) { OnItemChanged(item); });
  Subscribe(btnBack, backToken_, [this] {
    ClosePopup();
    UIInstance* ui = UIInstance::instance();
    if (ui && ui->MainMenuUI) ui->MainMenuUI->Show();
  });
  Subscribe(btnCar, carToken_, [this] { GotoCar(); });
  Subscribe(btnCharacter, charToken_, [this] { GoToCharacter(); });
  Subscribe(btnCustomize, customizeToken_, [this] {
    if (customize) customize->Open();
  });
  GotoCar();
}

void GaraController::OnDisable() {
  // During engine teardown the buttons and the list may already be gone, so they are left alone.
  if (Engine::tearingDown() || !subscribed_) return;
  subscribed_ = false;
  if (buyController && itemToken_) buyController->OnItemChanged.Remove(itemToken_);
  itemToken_ = 0;
  Unsubscribe(btnBack, backToken_);
  Unsubscribe(btnCar, carToken_);
  Unsubscribe(btnCharacter, charToken_);
  Unsubscribe(btnCustomize, customizeToken_);
}

void GaraController::OnDestroy() {
  // Cleared only if it still points here, so a garage made later keeps its place.
  if (instance_ == this) instance_ = nullptr;
}

// Refills first and focuses last: FocusCurrentItem looks for the button of the item that
// ChangeBuyType has just picked.
void GaraController::GotoCar() {
  if (MainMenuInstance* room = MainMenuInstance::instance()) room->ChangeCameraView("Car");
  if (buyController) buyController->ChangeBuyType(ItemType::Car, Garage::CatalogueItems(ItemType::Car));
  ChangeBtnImage(btnCarBG, btnCarIcon, btnCarTxt, true);
  ChangeBtnImage(btnCharacterBG, btnCharacterIcon, btnCharacterTxt, false);
  if (buyController) buyController->FocusCurrentItem();
}

void GaraController::GoToCharacter() {
  if (MainMenuInstance* room = MainMenuInstance::instance()) room->ChangeCameraView("Character");
  if (buyController) buyController->ChangeBuyType(ItemType::Character, Garage::CatalogueItems(ItemType::Character));
  ChangeBtnImage(btnCarBG, btnCarIcon, btnCarTxt, false);
  ChangeBtnImage(btnCharacterBG, btnCharacterIcon, btnCharacterTxt, true);
  if (buyController) buyController->FocusCurrentItem();
}

void GaraController::ChangeBtnImage(Image* btnBG, Image* btnIcon, Text* btnTxt, bool isSelected) {
  if (btnBG) btnBG->color = isSelected ? selectedBG : unSelectedBG;
  glm::vec4 ink = isSelected ? glm::vec4(0, 0, 0, 1) : glm::vec4(1, 1, 1, 1);
  if (btnIcon) btnIcon->color = ink;
  if (btnTxt) btnTxt->color = ink;
}

// Runs after a purchase as well as when browsing, because the list reports again whenever its
// buttons refresh. That is how Customise appears as soon as a car is bought.
void GaraController::OnItemChanged(const BaseItemData* item) {
  if (!item) return;
  bool ownedCar = item->itemType == ItemType::Car && Garage::IsUnlocked(item);
  if (btnCustomize) btnCustomize->gameObject()->SetActive(ownedCar);
  if (MainMenuInstance* room = MainMenuInstance::instance()) room->ChangeModels(item);
}

void GaraController::ClosePopup() {
  MainMenuInstance* room = MainMenuInstance::instance();
  // Browsing may have left a locked item's model on show, so the stored choices go back before the
  // panel hides.
  if (room) {
    room->ChangeCameraView("Default");
    room->ShowSelectedItems();
    if (room->containerRotationController) room->containerRotationController->SetEnabled(true);
  }
  if (anim) anim->Hide();
}
