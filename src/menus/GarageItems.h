#pragma once
// The garage's item list and its action buttons, shared by the car and driver tabs and by the
// wheel list of the customise panel.
//
//   GaraBuyItemController  one button per catalogue record (in catalogue order), the record in
//                          focus and, for it, exactly one of the five action buttons: Select,
//                          Selected, unlock by coins, by videos or by level
//   ItemBtnController      one item button: name, picture, what it takes, lock, selected
//                          background
//   GaraBtnBase + kinds    the action buttons
//
// Nothing here unlocks an item directly: every unlock lowers the item's remaining unlock amount
// in the progress record (coins by the price, videos by one each), and the record unlocks the
// item once that amount reaches 0. Wheels are owned per car: their tests and unlocks are taken
// against the car on display in the showroom.
//
// When an action cannot be done (too few coins, a video that did not pay, a level not reached)
// the list's notice line says why and nothing changes.
//
// Keyboard and pad: choosing an item (Return / A) moves the focus to its action button; using
// the action button brings the focus back to the item.
#include <functional>
#include <string>
#include <vector>

#include "Base/AdsEnums.h"
#include "data/Tallowin/BaseItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"

class Button;
class GaraBuyItemController;
class Image;
class RectTransform;
class Text;

namespace Garage {
using BaseItemData = Base::Tallowin::BaseItemData;
using ItemType = Base::Tallowin::ItemType;
using UnlockType = Base::Tallowin::UnlockType;

// Every catalogue record of a kind, in catalogue order (empty without a catalogue).
std::vector<const BaseItemData*> CatalogueItems(ItemType type);
// The car record of the model on display in the showroom (its ItemIdentifier), or null.
const BaseItemData* DisplayCar();
// Owned and chosen, as the garage tells them: a wheel against the car on display, a car or
// driver against the progress record.
bool IsUnlocked(const BaseItemData* item);
bool IsSelected(const BaseItemData* item);
// The picture of `item` (its catalogue picture name) when the content or the build has that
// file, else empty: the button then shows the name alone. Finding it reads no pixels; the
// picture is read only when drawn, so headless runs read none.
std::string ItemPicture(const BaseItemData* item);
// The height of a row of item buttons, the buttons with their margin.
constexpr float kItemRowHeight = 240;
// What remains to be paid or watched for `item` (0 while the progress record has none of it).
int RemainingAmount(const BaseItemData* item);
// The on-screen reason for a rewarded video's answer that ends it without pay (closed early,
// none ready); empty for ShowSuccess and for the steps on the way.
std::string AdFailureText(AdEvent event);
// A button's click handler, once (token 0 = none), and its removal.
void Subscribe(Button* button, int& token, std::function<void()> action);
void Unsubscribe(Button* button, int& token);
}  // namespace Garage

// A line that says why something did not happen: shown in opaque white, then faded out over
// `fadeSeconds` after `holdSeconds`, then hidden.
class GarageNotice : public Component {
 public:
  Text* text = nullptr;
  float holdSeconds = 1.5f;
  float fadeSeconds = 1;

  static GarageNotice* Build(UiParent parent, const std::string& name, UiPlace place);
  void Say(const std::string& message);
  bool fading() const { return fading_; }
  void OnDisable() override;
  std::string_view TypeName() const override { return "GarageNotice"; }

 private:
  bool fading_ = false;
};

class ItemBtnController : public Component {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;
  Button* btn = nullptr;
  Image* itemAva = nullptr;
  Image* itemBG = nullptr;
  Text* itemLabel = nullptr;
  Image* lockIcon = nullptr;
  bool isUnlocked = false;
  bool isSelected = false;
  bool isFocus = false;  // the list's record in focus
  GaraBuyItemController* buyController = nullptr;
  const BaseItemData* itemData = nullptr;

  static ItemBtnController* Build(UiParent parent, const std::string& name);
  void FetchData(const BaseItemData* item, GaraBuyItemController* controller);
  void UpdateItemUI();
  void OnclickButton();
  std::string_view TypeName() const override { return "ItemBtnController"; }

 private:
  int clickToken_ = 0;
};

class GaraBtnBase : public Component {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;
  Button* btn = nullptr;
  const BaseItemData* itemData = nullptr;
  GaraBuyItemController* garaBuyItemController = nullptr;
  Text* amountRequires = nullptr;  // the price or count shown on the coin, video and level kinds

  virtual void InitBtn(const BaseItemData* item);
  virtual void OnclickAction() {}
  // Refreshes the list's action button and items.
  void UpdateUI();
  void OnDisable() override;

 protected:
  // Says why nothing happened, on the list's notice line.
  void Say(const std::string& message);
  // The car on display when the wheel in hand can be bought for it; otherwise null (and, for a
  // locked car, the reason said).
  const BaseItemData* CarForWheel();
  int clickToken_ = 0;
};

class GaraBtnSelectController : public GaraBtnBase {
 public:
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnSelectController"; }
};

class GaraBtnSelectedController : public GaraBtnBase {
 public:
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnSelectedController"; }
};

class GaraBtnUnlockCoinController : public GaraBtnBase {
 public:
  void InitBtn(const BaseItemData* item) override;
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnUnlockCoinController"; }
};

class GaraBtnUnlockAdsController : public GaraBtnBase {
 public:
  void InitBtn(const BaseItemData* item) override;
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnUnlockAdsController"; }

 protected:
  // A rewarded video; `onPaid` only when it ends in ShowSuccess, otherwise the reason is said.
  void ShowVideo(std::function<void()> onPaid);
};

class GaraBtnUnlockLevelController : public GaraBtnBase {
 public:
  void InitBtn(const BaseItemData* item) override;
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnUnlockLevelController"; }
};

class GaraBtnUnlockWheelByCoinController : public GaraBtnUnlockCoinController {
 public:
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnUnlockWheelByCoinController"; }
};

class GaraBtnUnlockWheelByAdsController : public GaraBtnUnlockAdsController {
 public:
  void OnclickAction() override;
  std::string_view TypeName() const override { return "GaraBtnUnlockWheelByAdsController"; }
};

class GaraBuyItemController : public Component {
 public:
  using BaseItemData = Base::Tallowin::BaseItemData;
  using ItemType = Base::Tallowin::ItemType;

  RectTransform* container = nullptr;  // the row the item buttons go in
  std::vector<ItemBtnController*> buttons;
  GaraBtnSelectController* SelectBtn = nullptr;
  GaraBtnSelectedController* SelectedBtn = nullptr;
  GaraBtnBase* buyCoinBtn = nullptr;
  GaraBtnBase* buyAdsBtn = nullptr;
  GaraBtnUnlockLevelController* unlockByLevelBtn = nullptr;
  Text* itemName = nullptr;  // the record in focus
  Text* itemInfo = nullptr;  // how it is had
  GarageNotice* notice = nullptr;
  ItemType buyType = ItemType::None;
  const BaseItemData* currentItem = nullptr;
  Event<const BaseItemData*> OnItemChanged;
  // What the level-unlock button does once it has closed the garage (opens the mode selection).
  std::function<void()> onUnlockByLevel;

  // The list on `parent`: the item row along the bottom of `row`, the name, info, notice and
  // action buttons in `actions`. `wheels` makes the coin and video buttons the wheel kinds.
  static GaraBuyItemController* Build(UiParent row, UiParent actions, const std::string& name, bool wheels);

  void ChangeBuyType(ItemType type, const std::vector<const BaseItemData*>& itemDatas);
  void GenerateItems(const std::vector<const BaseItemData*>& itemDatas);
  void OnItemChoosen(const BaseItemData* item);
  void UpdateButtonsUI();
  void UpdateItemsUI();

  void ItemSelectedBehavior();
  void ItemSelectBehavior();
  void UnlockByCoinsBehavior();
  void UnlockByAdsBehavior();
  void UnlockByLevelBehavior();

  // The visible action button, and the item button of the record in focus.
  Button* ActionButton() const;
  Button* CurrentItemButton() const;
  // Keyboard focus to the record in focus (after an action) or to its action button.
  void FocusCurrentItem() const;
  void FocusAction() const;

  std::string_view TypeName() const override { return "GaraBuyItemController"; }

 private:
  void ShowOnly(GaraBtnBase* shown);
  void ClearItems();
};
