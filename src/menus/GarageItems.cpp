/*
 * Runs the item list used for cars, drivers and wheels, together with the action button for the
 * item in focus. GaraBuyItemController holds `currentItem`; the item buttons report clicks to it,
 * and it shows the one action button that fits the item's state. An action changes the player's
 * progress and then calls UpdateUI, which makes the list read that progress again and report the
 * item through OnItemChanged. The rules in Garage ask the catalogue and the progress afresh at
 * each call, so no ownership is cached there. Wheels are owned per car, so their answers depend on
 * the car standing in the showroom.
 */
#include "menus/GarageItems.h"

#include <algorithm>

#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "menus/MainMenuInstance.h"
#include "menus/MenuWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Tween.h"
#include "platform/sim/Analytics.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"
#include "services/FirebaseEvent.h"
#include "services/FirebaseManager.h"

using namespace MenuWidgets;
using namespace Garage;

namespace {

// Leaves 18 above and below the buttons in the row.
constexpr glm::vec2 kItemSize{190, kItemRowHeight - 36};
// Used to ask for the video and again to recognise its Close, so both places must share this one
// string.
const std::string kVideoPlacement = "UnlockItemByAds";
constexpr float kItemGap = 12;

// Null when there is no instance; callers have to test the result.
UserDataManager* Progress() { return UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr; }
GameDataManager* Catalogue() { return GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr; }

void SetShown(Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

// The pointers lead into the list's own storage, so they hold only as long as `itemDatas` isn't
// resized or replaced. The same addresses serve as identity when `currentItem` is compared.
template <typename List>
void Collect(const std::shared_ptr<List>& list, std::vector<const BaseItemData*>& out) {
  if (!list) return;
  for (const auto& item : list->itemDatas) out.push_back(&item);
}

// The text under an item's name: in use, or what it takes.
std::string PriceLine(const BaseItemData* item) {
  // In use is tested before owned, because an item in use is normally owned too and would
  // otherwise read as just owned.
  if (IsSelected(item)) return Tr("GARAGE_IN_USE");
  if (IsUnlocked(item)) return Tr("GARAGE_OWNED");
  switch (item->unlockType) {
    case UnlockType::Coins: return Tr("GARAGE_PRICE_COINS", item->unlockPrice);
    // Shows what is left and the full price: with a price of 3 and one video counted, 2 and 3.
    case UnlockType::Ads: return Tr("GARAGE_PRICE_VIDEOS", RemainingAmount(item), item->unlockPrice);
    // The text is one above the stored number: a price of 4 reads as level 5.
    case UnlockType::Level: return Tr("GARAGE_PRICE_LEVEL", item->unlockPrice + 1);
    default: return "";
  }
}

// How the record in focus is had, for the line under its name.
std::string InfoLine(const BaseItemData* item) {
  if (IsSelected(item)) return Tr("GARAGE_INFO_SELECTED");
  if (IsUnlocked(item)) return Tr("GARAGE_INFO_OWNED");
  // With no car on display IsUnlocked gets null and answers false, so the wheel reads as belonging
  // to a locked car.
  bool wheelOfLockedCar = item->itemType == ItemType::Wheel && !Garage::IsUnlocked(DisplayCar());
  if (wheelOfLockedCar) return Tr("GARAGE_INFO_CAR_LOCKED");
  switch (item->unlockType) {
    case UnlockType::Coins: return Tr("GARAGE_INFO_COINS", item->unlockPrice);
    case UnlockType::Ads: return Tr("GARAGE_INFO_VIDEOS", item->unlockPrice);
    case UnlockType::Level: return Tr("GARAGE_INFO_LEVEL", item->unlockPrice + 1);
    default: return "";
  }
}

// "remaining/price" of a video unlock.
std::string VideoCount(const BaseItemData* item) {
  return std::to_string(RemainingAmount(item)) + "/" + std::to_string(item->unlockPrice);
}

// The spend event of a coin unlock.
void LogSpend(int price, const std::string& position) {
  FirebaseManager::LogEvent(AnalyticsService::EventSpendVirtualCurrency,
                            {{AnalyticsService::ParameterVirtualCurrencyName, FirebaseEvent::COINS_CURRENCY_VALUE},
                             {AnalyticsService::ParameterValue, price},
                             {FirebaseEvent::CURRENCY_POSITION_PARAM, position}});
}

enum class Mark { None, Coin, Video };

// T needs `btn` and `amountRequires`. The action buttons share one spot on the panel, which works
// because ShowOnly leaves a single one visible.
template <typename T>
T* MakeAction(UiParent parent, const std::string& name, const std::string& text, ButtonKind kind, Mark mark = Mark::None) {
  Button* button = MakeButton(parent, name, text, {UiAnchor::Bottom, {0, 60}, {420, 110}}, kind);
  if (mark == Mark::Video) AddVideoMark(button);
  if (mark == Mark::Coin) UiBuilder::MakeImage(button, "CoinMark", "ui/coin.png", {UiAnchor::Left, {40, 0}, {56, 56}});
  auto* c = button->gameObject()->AddComponent<T>();
  c->btn = button;
  c->amountRequires = UiBuilder::LabelOf(button);
  if (c->amountRequires) c->amountRequires->shrinkToFit = true;
  // Starts hidden; ShowOnly turns on the button that fits the current item.
  button->gameObject()->SetActive(false);
  return c;
}

}  // namespace

// ---- shared rules ------------------------------------------------------------------------------

namespace Garage {

// Empty without a catalogue and for item types other than these three; ChangeBuyType copes with an
// empty list.
std::vector<const BaseItemData*> CatalogueItems(ItemType type) {
  std::vector<const BaseItemData*> out;
  GameDataManager* catalogue = Catalogue();
  if (!catalogue) return out;
  if (type == ItemType::Car) Collect(catalogue->carDatas, out);
  if (type == ItemType::Character) Collect(catalogue->charDatas, out);
  if (type == ItemType::Wheel) Collect(catalogue->wheelDatas, out);
  return out;
}

// Goes by the model standing in the showroom and not by the stored choice, so a car that is only
// being browsed counts. Null if the room, the model, its identifier or the catalogue is absent.
const BaseItemData* DisplayCar() {
  MainMenuInstance* room = MainMenuInstance::instance();
  GameObject* model = room ? room->CurrentCarGO() : nullptr;
  auto* identifier = model ? model->GetComponentInChildren<ItemIdentifier>(true) : nullptr;
  GameDataManager* catalogue = Catalogue();
  if (!identifier || !catalogue) return nullptr;
  return catalogue->GetItemData(ItemType::Car, identifier->id);
}

// A missing item, progress or display car reads as locked. For a wheel the answer changes with the
// car on display, so it must not be kept across a change of car.
bool IsUnlocked(const BaseItemData* item) {
  UserDataManager* progress = Progress();
  if (!item || !progress) return false;
  if (item->itemType != ItemType::Wheel) return progress->IsItemUnlocked(item);
  const BaseItemData* car = DisplayCar();
  return car && progress->IsWheelUnlocked(car, item->id);
}

bool IsSelected(const BaseItemData* item) {
  UserDataManager* progress = Progress();
  if (!item || !progress) return false;
  if (item->itemType != ItemType::Wheel) return progress->IsItemSelected(item);
  const BaseItemData* car = DisplayCar();
  return car && progress->IsWheelSelected(car, item->id);
}

std::string ItemPicture(const BaseItemData* item) {
  if (!item || item->itemAvatar.empty()) return "";
  // A picture that can't be found is treated like none, and FetchData then hides the image.
  return Resources::Locate(item->itemAvatar).empty() ? "" : item->itemAvatar;
}

// Videos or coins still to go. It also returns 0 when there is no progress or no record, so 0
// doesn't prove ownership; ask IsUnlocked for that.
int RemainingAmount(const BaseItemData* item) {
  UserDataManager* progress = Progress();
  if (!item || !progress) return 0;
  if (item->itemType == ItemType::Wheel) {
    const BaseItemData* car = DisplayCar();
    if (!car || !progress->GetUserItemData(ItemType::Car, car->id)) return 0;
    const auto* wheel = progress->GetWheelByCar(car, item->id);
    return wheel ? wheel->currentUnlockAmount : 0;
  }
  const auto* record = progress->GetUserItemData(item->itemType, item->id);
  return record ? record->currentUnlockAmount : 0;
}

// A token other than 0 means a handler is already on; the call then does nothing and the earlier
// action stays.
void Subscribe(Button* button, int& token, std::function<void()> action) {
  if (button && !token) token = button->onClick.Add(std::move(action));
}

// The token goes back to 0 even if the button is missing, so a later Subscribe can start again.
void Unsubscribe(Button* button, int& token) {
  if (button && token) button->onClick.Remove(token);
  token = 0;
}

// An empty answer means the video has not failed, and ShowVideo goes on waiting. Success also
// falls to the default, so ShowVideo tests for it before it asks here.
std::string AdFailureText(AdEvent event) {
  switch (event) {
    case AdEvent::Close:
    case AdEvent::Cancel:
      return Tr("GARAGE_AD_NOT_PAID");
    case AdEvent::LoadNotAvaiable:
    case AdEvent::LoadNoInternet:
    case AdEvent::LoadTimeOut:
    case AdEvent::ShowFailed:
    case AdEvent::ShowNoInternet:
    case AdEvent::ShowNotAvailable:
    case AdEvent::ShowNotTime:
    case AdEvent::Exception:
      return Tr("GARAGE_AD_NOT_AVAILABLE");
    default:
      return "";  // a step on the way (requested, opened, clicked)
  }
}

}  // namespace Garage

// ---- GarageNotice ------------------------------------------------------------------------------

GarageNotice* GarageNotice::Build(UiParent parent, const std::string& name, UiPlace place) {
  Text* text = MakeText(parent, name, "", place, UiTheme::kSmallSize, TextAnchor::MiddleCenter, UiTheme::kText);
  text->shrinkToFit = true;
  auto* notice = text->gameObject()->AddComponent<GarageNotice>();
  notice->text = text;
  text->gameObject()->SetActive(false);
  return notice;
}

void GarageNotice::Say(const std::string& message) {
  if (!text) return;
  Log::Info("[Garage] " + message);
  // Stops the fade of an earlier message, whose end would otherwise hide this new one.
  Tweens::Kill(this);
  text->text = message;
  text->color = glm::vec4(1, 1, 1, 1);
  gameObject()->SetActive(true);
  fading_ = true;
  Text* label = text;
  // Fades the label's alpha from 1 to 0 over `fadeSeconds`, after `holdSeconds` at full strength.
  // `fading_` is already true during the hold, so fading() covers the whole time on screen.
  Tweens::To([label] { return label->color.a; }, [label](const float& a) { label->color.a = a; }, 0.0f, fadeSeconds)
      .SetDelay(holdSeconds)
      .SetUpdate(true)
      .SetTarget(this)
      .SetLink(gameObject())
      .OnComplete([this] {
        // Cleared before the object is switched off, so OnDisable doesn't kill the tween from
        // inside its own completion.
        fading_ = false;
        gameObject()->SetActive(false);
      });
}

// Covers a notice hidden halfway, for instance with its panel. If `fading_` stayed true, the paint
// card would take the warning as still showing and not give it again.
void GarageNotice::OnDisable() {
  if (fading_) Tweens::Kill(this);
  fading_ = false;
}

// ---- ItemBtnController -------------------------------------------------------------------------

ItemBtnController* ItemBtnController::Build(UiParent parent, const std::string& name) {
  Button* button = UiBuilder::MakeButton(parent, name, "", {UiAnchor::Left, {0, 0}, kItemSize}, UiTheme::kPanelRaised);
  auto* c = button->gameObject()->AddComponent<ItemBtnController>();
  c->btn = button;
  c->itemBG = button->GetComponent<Image>();
  if (c->itemBG) c->itemBG->cornerRadius = UiTheme::kButtonRadius;
  // The name on top, the picture under it, what it takes at the bottom.
  c->itemLabel = UiBuilder::LabelOf(button);
  UiBuilder::Place(c->itemLabel, {UiAnchor::Top, {0, -8}, {kItemSize.x - 20, 42}});
  c->itemLabel->fontSize = UiTheme::kSmallSize;
  c->itemLabel->shrinkToFit = true;
  // Starts 42 up, above the price, and ends 50 below the top edge, where the name takes 8 + 42;
  // together that is the 92 taken off the height.
  c->itemAva =
      UiBuilder::MakeImage(button, "Picture", "", {UiAnchor::Bottom, {0, 42}, {kItemSize.x - 30, kItemSize.y - 92}});
  c->itemAva->preserveAspect = true;
  // Keeps the picture from catching clicks meant for the button under it.
  c->itemAva->raycastTarget = false;
  c->itemAva->gameObject()->SetActive(false);
  Text* price = MakeText(button, "Price", "", {UiAnchor::Bottom, {0, 8}, {kItemSize.x - 20, 34}},
                         UiTheme::kSmallSize * 0.85f, TextAnchor::MiddleCenter, UiTheme::kTextDim);
  price->shrinkToFit = true;
  // On the picture's corner, clear of the name.
  c->lockIcon = UiBuilder::MakeImage(button, "Lock", "ui/lock.png", {UiAnchor::TopRight, {-10, -52}, {30, 30}});
  return c;
}

// Can be called again with another item: the click handler is added once and reads `itemData` when
// it runs. A null item clears the name and the picture.
void ItemBtnController::FetchData(const BaseItemData* item, GaraBuyItemController* controller) {
  itemData = item;
  buyController = controller;
  if (itemLabel) itemLabel->text = item ? item->itemName : "";
  if (itemAva) {
    itemAva->sprite = ItemPicture(item);
    SetShown(itemAva, !itemAva->sprite.empty());
  }
  if (btn && !clickToken_) clickToken_ = btn->onClick.Add([this] { OnclickButton(); });
  UpdateItemUI();
}

// Reads ownership, choice and focus again, so it has to run after a change to one of them; the
// list does that through UpdateItemsUI.
void ItemBtnController::UpdateItemUI() {
  if (!itemData) return;
  isUnlocked = IsUnlocked(itemData);
  isSelected = IsSelected(itemData);
  isFocus = buyController && buyController->currentItem == itemData;
  // Where the keyboard focus lands when the screen (or a video over it) hands it back.
  if (btn) btn->isDefault = isFocus;
  SetShown(lockIcon, !isUnlocked);
  // Focus wins over in use, so the button in focus shows the accent colour even when its item is
  // the chosen one.
  if (itemBG) itemBG->color = isFocus ? UiTheme::kAccent : isSelected ? UiTheme::kPositive : UiTheme::kPanelRaised;
  if (itemLabel) itemLabel->color = isFocus ? UiTheme::kTextOnAccent : UiTheme::kText;
  // Found by the name that Build gave it; if the two names differ, the price line silently stops
  // updating.
  if (Transform* t = transform().Find("Price"))
    if (auto* price = t->gameObject()->GetComponent<Text>()) {
      price->text = PriceLine(itemData);
      price->color = isFocus ? UiTheme::kTextOnAccent : isUnlocked ? UiTheme::kText : UiTheme::kCoin;
    }
}

void ItemBtnController::OnclickButton() {
  if (!buyController || !itemData) return;
  // Choosing comes first because it swaps the action button; FocusAction then finds the new one. A
  // click on the current item changes nothing in the list but still moves the focus to its action.
  buyController->OnItemChoosen(itemData);
  buyController->FocusAction();
}

// ---- action buttons ----------------------------------------------------------------------------

void GaraBtnBase::InitBtn(const BaseItemData* item) {
  // Needed each time the button is shown, because OnDisable forgets both the item and the click
  // handler.
  itemData = item;
  if (!btn) return;
  // The same button is set up again at each refresh, so the old handler comes off first or one
  // click would act twice.
  if (clickToken_) btn->onClick.Remove(clickToken_);
  clickToken_ = btn->onClick.Add([this] {
    OnclickAction();
    // The action may have swapped this button for another, so the focus goes back to the item,
    // which is still there.
    if (garaBuyItemController) garaBuyItemController->FocusCurrentItem();
  });
}

// The first call picks the action button again and reports the item; the second redraws locks,
// colours and prices in the row.
void GaraBtnBase::UpdateUI() {
  if (!garaBuyItemController) return;
  garaBuyItemController->UpdateButtonsUI();
  garaBuyItemController->UpdateItemsUI();
}

void GaraBtnBase::OnDisable() {
  // A hidden button keeps no item, so the actions test `itemData` first, and work that outlasts
  // the click has to copy it.
  itemData = nullptr;
  if (btn && clickToken_) btn->onClick.Remove(clickToken_);
  clickToken_ = 0;
}

void GaraBtnBase::Say(const std::string& message) {
  if (garaBuyItemController && garaBuyItemController->notice) garaBuyItemController->notice->Say(message);
}

void GaraBtnSelectController::OnclickAction() {
  UserDataManager* progress = Progress();
  if (!itemData || !progress) return;
  // Wheels are chosen through the model's own controller, because the choice belongs to that car;
  // without it nothing is saved. Cars and drivers are a single id in the progress.
  if (itemData->itemType == ItemType::Wheel) {
    MainMenuInstance* room = MainMenuInstance::instance();
    GameObject* model = room ? room->CurrentCarGO() : nullptr;
    auto* wheels = model ? model->GetComponentInChildren<CarWheelChangeController>(true) : nullptr;
    if (!wheels) return;
    wheels->SetUserWheels(itemData->id);
  } else if (itemData->itemType == ItemType::Character) {
    progress->_userData.currentCharacter = itemData->id;
  } else if (itemData->itemType == ItemType::Car) {
    progress->_userData.currentCar = itemData->id;
  }
  progress->SaveData();
  Log::Info("[Garage] selected " + itemData->itemName);
  UpdateUI();
}

// Nothing to do: this button only shows that the item is in use, and ItemSelectedBehavior doesn't
// bind a click to it.
void GaraBtnSelectedController::OnclickAction() {}

void GaraBtnUnlockCoinController::InitBtn(const BaseItemData* item) {
  GaraBtnBase::InitBtn(item);
  if (amountRequires && item) amountRequires->text = std::to_string(item->unlockPrice);
}

void GaraBtnUnlockCoinController::OnclickAction() {
  UserDataManager* progress = Progress();
  // Guards against paying a second time for an item that is already owned.
  if (!itemData || !progress || progress->IsItemUnlocked(itemData)) return;
  int price = itemData->unlockPrice;
  // Having exactly the price is enough. With a price of 1000 and 700 coins the notice asks for the
  // missing 300.
  if (progress->_userData.coin < price) {
    Say(Tr("GARAGE_NEED_COINS", price - progress->_userData.coin));
    return;
  }
  if (itemData->itemType == ItemType::Car || itemData->itemType == ItemType::Character)
    LogSpend(price, itemData->itemType == ItemType::Car ? FirebaseEvent::CURRENCY_POSITION_UNLOCK_CAR_VALUE
                                                        : FirebaseEvent::CURRENCY_POSITION_UNLOCK_CHARACTER_VALUE);
  // Takes the whole price off the amount still to go in one step, where a video takes off 1. The
  // coins follow, and UpdateUI comes last so that it reads both changes.
  progress->UpdateUserItemCurrentUnlockAmount(itemData, -price);
  progress->UpdateUserCoin(-price);
  Log::Info("[Garage] bought " + itemData->itemName + " for " + std::to_string(price) + " coins");
  UpdateUI();
}

void GaraBtnUnlockAdsController::InitBtn(const BaseItemData* item) {
  GaraBtnBase::InitBtn(item);
  if (amountRequires && item) amountRequires->text = VideoCount(item);
}

// The answer can arrive by two routes, the reward callback or the Close event, and `finished` lets
// the first final one win. `onPaid` runs once at most, and also when this button is gone by then.
void GaraBtnUnlockAdsController::ShowVideo(std::function<void()> onPaid) {
  // The answer may come in steps (the video opened, then paid); a video closed before its end
  // only shows as the ad front's Close.
  struct Watch {
    bool finished = false;
    AdsManager::StateChanged::Token closeToken = 0;
  };
  // Shared by both callbacks, which outlive this call; `self` lets them find out whether the
  // button still exists before they use it.
  auto watch = std::make_shared<Watch>();
  Ref<GaraBtnUnlockAdsController> self(this);
  auto finish = [watch, self](const std::string& reason) {
    // Later answers stop here. The first one takes the Close listener off, and an empty reason
    // ends the watch without a notice.
    if (watch->finished) return;
    watch->finished = true;
    if (watch->closeToken) AdsManager::OnStateChanged.Remove(watch->closeToken);
    if (GaraBtnUnlockAdsController* button = self.get(); button && !reason.empty()) button->Say(reason);
  };
  watch->closeToken = AdsManager::OnStateChanged.Add(
      [finish](AdType type, AdEvent event, const std::string& placement, const std::string&) {
        // Closes of other ad types and other placements don't concern this watch.
        bool video = type == AdType::Reward || type == AdType::RewardInter;
        if (video && event == AdEvent::Close && placement == kVideoPlacement) finish(Tr("GARAGE_AD_NOT_PAID"));
      });
  MenuAds::ShowVideoReward(
      [self, watch, finish, onPaid = std::move(onPaid)](AdEvent event, AdType) {
        if (watch->finished) return;
        if (event == AdEvent::ShowSuccess) {
          // Ends the watch first, so the Close that may follow a paid video doesn't report it as
          // unpaid. The unlock is then counted before UpdateUI reads it.
          finish("");
          onPaid();
          if (GaraBtnUnlockAdsController* button = self.get()) button->UpdateUI();
        } else if (std::string reason = AdFailureText(event); !reason.empty()) {
          finish(reason);
        }
      },
      kVideoPlacement, "default");
}

void GaraBtnUnlockAdsController::OnclickAction() {
  UserDataManager* progress = Progress();
  if (!itemData || !progress || progress->IsItemUnlocked(itemData)) return;
  // Copied because the player may browse on, or the button be hidden, before the video answers;
  // the reward still goes to the item it was asked for.
  const BaseItemData* item = itemData;
  ShowVideo([item] {
    // One video takes off 1: a price of 3 goes 3, 2, 1, 0 over three paid videos.
    if (UserDataManager* user = Progress()) user->UpdateUserItemCurrentUnlockAmount(item, -1);
    Log::Info("[Garage] video counted for " + item->itemName + ": " + std::to_string(RemainingAmount(item)) + " left");
  });
}

void GaraBtnUnlockLevelController::InitBtn(const BaseItemData* item) {
  GaraBtnBase::InitBtn(item);
  if (amountRequires && item) amountRequires->text = Tr("GARAGE_UNLOCK_LEVEL", item->unlockPrice + 1);
}

// The list only passes the request on; whoever set `onUnlockByLevel` decides where to go, and
// without a handler nothing happens.
void GaraBtnUnlockLevelController::OnclickAction() {
  if (garaBuyItemController && garaBuyItemController->onUnlockByLevel) garaBuyItemController->onUnlockByLevel();
}

// Returns the car on display only if this wheel can still be unlocked for it. A locked or missing
// car gives a notice and null; a wheel already owned gives null silently. A result that isn't null
// also means that `itemData` and the progress exist, and the wheel buttons rely on that.
const BaseItemData* GaraBtnBase::CarForWheel() {
  UserDataManager* progress = Progress();
  const BaseItemData* car = DisplayCar();
  if (!itemData || !progress) return nullptr;
  if (!car || !progress->IsItemUnlocked(car)) {
    Say(Tr("GARAGE_INFO_CAR_LOCKED"));
    return nullptr;
  }
  return progress->IsWheelUnlocked(car, itemData->id) ? nullptr : car;
}

void GaraBtnUnlockWheelByCoinController::OnclickAction() {
  UserDataManager* progress = Progress();
  const BaseItemData* car = CarForWheel();
  // This one test also covers `itemData` and `progress`, both used below without a check of their
  // own.
  if (!car) return;
  int price = itemData->unlockPrice;
  if (progress->_userData.coin < price) {
    Say(Tr("GARAGE_NEED_COINS", price - progress->_userData.coin));
    return;
  }
  LogSpend(price, FirebaseEvent::CURRENCY_POSITION_UNLOCK_WHEEL_VALUE);
  // Recorded for this car alone; the same wheel stays locked on the other cars.
  progress->UpdateWheelCurrentUnlockAmount(car, itemData->id, -price);
  progress->UpdateUserCoin(-price);
  Log::Info("[Garage] bought " + itemData->itemName + " for " + car->itemName + " for " + std::to_string(price) + " coins");
  UpdateUI();
}

void GaraBtnUnlockWheelByAdsController::OnclickAction() {
  const BaseItemData* car = CarForWheel();
  if (!car) return;
  // Car and wheel are both fixed at the click, so changing either while the video runs doesn't
  // move the reward.
  const BaseItemData* wheel = itemData;
  ShowVideo([car, wheel] {
    if (UserDataManager* user = Progress()) user->UpdateWheelCurrentUnlockAmount(car, wheel->id, -1);
    Log::Info("[Garage] video counted for " + wheel->itemName + " on " + car->itemName);
  });
}

// ---- GaraBuyItemController ---------------------------------------------------------------------

GaraBuyItemController* GaraBuyItemController::Build(UiParent row, UiParent actions, const std::string& name,
                                                    bool wheels) {
  RectTransform* rowRect = UiBuilder::MakeRect(row, name, UiFill());
  auto* c = rowRect->gameObject()->AddComponent<GaraBuyItemController>();
  // The width of 10 is only a start; GenerateItems sets the real one.
  c->container = UiBuilder::MakeRect(rowRect, "Items", {UiAnchor::Center, {0, 0}, {10, kItemSize.y}});

  RectTransform* area = UiBuilder::MakeRect(actions, name + "Actions", UiFill());
  c->itemName = MakeText(area, "ItemName", "", {UiAnchor::Top, {0, -10}, {460, 70}}, UiTheme::kHeadingSize,
                         TextAnchor::MiddleCenter, UiTheme::kText);
  c->itemName->shrinkToFit = true;
  c->itemInfo = MakeText(area, "ItemInfo", "", {UiAnchor::Top, {0, -84}, {460, 80}}, UiTheme::kSmallSize,
                         TextAnchor::MiddleCenter, UiTheme::kTextDim);
  c->itemInfo->shrinkToFit = true;
  c->notice = GarageNotice::Build(area, "Notice", {UiAnchor::Bottom, {0, 4}, {460, 50}});
  c->notice->text->color = UiTheme::kText;

  c->SelectBtn = MakeAction<GaraBtnSelectController>(area, "ButtonSelect", Tr("GARAGE_SELECT"), ButtonKind::Primary);
  c->SelectedBtn = MakeAction<GaraBtnSelectedController>(area, "ButtonSelected", Tr("GARAGE_SELECTED"), ButtonKind::Plain);
  // Both kinds of buy button go into the same two members, so the rest of the class needn't know
  // which list it is running.
  if (wheels) {
    c->buyCoinBtn = MakeAction<GaraBtnUnlockWheelByCoinController>(area, "ButtonBuyCoins", "", ButtonKind::Positive, Mark::Coin);
    c->buyAdsBtn = MakeAction<GaraBtnUnlockWheelByAdsController>(area, "ButtonBuyAds", "", ButtonKind::Secondary, Mark::Video);
  } else {
    c->buyCoinBtn = MakeAction<GaraBtnUnlockCoinController>(area, "ButtonBuyCoins", "", ButtonKind::Positive, Mark::Coin);
    c->buyAdsBtn = MakeAction<GaraBtnUnlockAdsController>(area, "ButtonBuyAds", "", ButtonKind::Secondary, Mark::Video);
  }
  c->unlockByLevelBtn =
      MakeAction<GaraBtnUnlockLevelController>(area, "ButtonUnlockLevel", "", ButtonKind::Secondary);
  // The buttons refresh the list, give notices and return the focus through this pointer; without
  // it a purchase would go through but not show.
  for (GaraBtnBase* b : std::initializer_list<GaraBtnBase*>{c->SelectBtn, c->SelectedBtn, c->buyCoinBtn, c->buyAdsBtn,
                                                             c->unlockByLevelBtn})
    b->garaBuyItemController = c;
  return c;
}

void GaraBuyItemController::ClearItems() {
  // The pointers are dropped together with the objects, so UpdateItemsUI doesn't reach a destroyed
  // button.
  for (ItemBtnController* b : buttons) GameObject::Destroy(b->gameObject());
  buttons.clear();
}

// Rebuilds the row, then picks the current item. The new buttons first draw themselves while
// `currentItem` is still the old one, so the refresh at the end is needed to mark the right
// button.
void GaraBuyItemController::ChangeBuyType(ItemType type, const std::vector<const BaseItemData*>& itemDatas) {
  buyType = type;
  ClearItems();
  GenerateItems(itemDatas);
  // The first item stands in when the stored id isn't in the list. An empty list leaves null, and
  // UpdateButtonsUI then returns without a report.
  currentItem = itemDatas.empty() ? nullptr : itemDatas.front();
  UserDataManager* progress = Progress();
  int chosen = -1;
  if (progress && type == ItemType::Car) chosen = progress->_userData.currentCar;
  if (progress && type == ItemType::Character) chosen = progress->_userData.currentCharacter;
  if (progress && type == ItemType::Wheel) {
    const BaseItemData* car = DisplayCar();
    if (car && progress->GetUserItemData(ItemType::Car, car->id)) chosen = progress->GetCarWheelID(car->id);
    else chosen = 0;  // a locked car wears the stock wheels
  }
  for (const BaseItemData* item : itemDatas)
    if (item->id == chosen) {
      currentItem = item;
      break;
    }
  UpdateButtonsUI();
  UpdateItemsUI();
}

void GaraBuyItemController::GenerateItems(const std::vector<const BaseItemData*>& itemDatas) {
  // Three items take 3 * 190 + 2 * 12 = 594. The empty case is kept apart because size() - 1 is
  // unsigned and would wrap to a huge number.
  float width = itemDatas.empty() ? 10 : itemDatas.size() * kItemSize.x + (itemDatas.size() - 1) * kItemGap;
  if (container) UiBuilder::Place(container, {UiAnchor::Center, {0, 0}, {width, kItemSize.y}});
  float x = 0;
  for (const BaseItemData* item : itemDatas) {
    ItemBtnController* b = ItemBtnController::Build(container, "Item" + std::to_string(item->id));
    UiBuilder::Place(b, {UiAnchor::Left, {x, 0}, kItemSize});
    x += kItemSize.x + kItemGap;
    b->FetchData(item, this);
    buttons.push_back(b);
  }
}

void GaraBuyItemController::OnItemChoosen(const BaseItemData* item) {
  // Choosing the same item again sends no report, so the showroom model isn't changed for nothing.
  if (!item || item == currentItem) return;
  currentItem = item;
  UpdateButtonsUI();
  UpdateItemsUI();
}

void GaraBuyItemController::ShowOnly(GaraBtnBase* shown) {
  // Hiding the others runs their OnDisable, which drops their item and click. The shown button is
  // left on throughout, so it keeps its state until InitBtn.
  for (GaraBtnBase* b : std::initializer_list<GaraBtnBase*>{SelectBtn, SelectedBtn, buyCoinBtn, buyAdsBtn, unlockByLevelBtn})
    if (b && b != shown) SetShown(b, false);
  if (shown) SetShown(shown, true);
}

void GaraBuyItemController::ItemSelectedBehavior() { ShowOnly(SelectedBtn); }

void GaraBuyItemController::ItemSelectBehavior() {
  // InitBtn has to follow at each switch, because the button lost its item when it was last
  // hidden; the unlock behaviours below work the same way.
  ShowOnly(SelectBtn);
  SelectBtn->InitBtn(currentItem);
}

void GaraBuyItemController::UnlockByCoinsBehavior() {
  ShowOnly(buyCoinBtn);
  buyCoinBtn->InitBtn(currentItem);
}

void GaraBuyItemController::UnlockByAdsBehavior() {
  ShowOnly(buyAdsBtn);
  buyAdsBtn->InitBtn(currentItem);
}

void GaraBuyItemController::UnlockByLevelBehavior() {
  ShowOnly(unlockByLevelBtn);
  unlockByLevelBtn->InitBtn(currentItem);
}

void GaraBuyItemController::UpdateButtonsUI() {
  if (!currentItem) return;
  bool unlocked = IsUnlocked(currentItem);
  bool selected = IsSelected(currentItem);
  // Ownership is settled before the unlock type is looked at, so an owned item doesn't offer a
  // purchase.
  if (unlocked && selected) ItemSelectedBehavior();
  else if (unlocked) ItemSelectBehavior();
  else if (currentItem->unlockType == UnlockType::Coins) UnlockByCoinsBehavior();
  else if (currentItem->unlockType == UnlockType::Ads) UnlockByAdsBehavior();
  else if (currentItem->unlockType == UnlockType::Level) UnlockByLevelBehavior();
  if (itemName) itemName->text = currentItem->itemName;
  if (itemInfo) itemInfo->text = InfoLine(currentItem);
  // Sent at each refresh, even if the item is the same, so listeners also learn that its ownership
  // or choice has changed.
  OnItemChanged(currentItem);
}

void GaraBuyItemController::UpdateItemsUI() {
  for (ItemBtnController* b : buttons) b->UpdateItemUI();
}

// Goes by each button's own active flag, which ShowOnly sets. Null before the first item has been
// shown.
Button* GaraBuyItemController::ActionButton() const {
  for (GaraBtnBase* b : std::initializer_list<GaraBtnBase*>{SelectBtn, SelectedBtn, buyCoinBtn, buyAdsBtn, unlockByLevelBtn})
    if (b && b->gameObject()->activeSelf()) return b->btn;
  return nullptr;
}

Button* GaraBuyItemController::CurrentItemButton() const {
  // Compares addresses, which works because the buttons and `currentItem` are filled from the same
  // list.
  for (ItemBtnController* b : buttons)
    if (b->itemData == currentItem) return b->btn;
  return nullptr;
}

// Without a matching button the focus stays where it is.
void GaraBuyItemController::FocusCurrentItem() const {
  if (Button* b = CurrentItemButton()) UiSystem::SetFocus(b);
}

void GaraBuyItemController::FocusAction() const {
  if (Button* b = ActionButton()) UiSystem::SetFocus(b);
}
