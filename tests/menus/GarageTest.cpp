// The garage on the shipped catalogue, pressed as a player presses it: the one action button of
// the item in focus, every unlock a decrement of the remaining amount, paint kept and dropped,
// wheels per car, the showroom following the browsing and the camera views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include <stb/stb_image.h>

#include "data/CatalogLoader.h"
#include "gameplay/vehicles/CameraControllers.h"
#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/ItemIdentifier.h"
#include "menus/Garage.h"
#include "menus/GarageColorPicker.h"
#include "menus/GarageCustomize.h"
#include "menus/GarageItems.h"
#include "menus/MainMenuInstance.h"
#include "menus/MenuTestSupport.h"
#include "platform/app/DesktopHost.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/sim/Analytics.h"
#include "platform/ui/UiImGui.h"
#include "support/DisplayTests.h"
#include "support/InterfaceWindow.h"

namespace {

using namespace menutest;
using Base::Tallowin::BaseItemData;
using Base::Tallowin::ItemType;
using Base::Tallowin::UnlockType;

// Drives the garage by pressing its buttons by name, lets frames run, then reads the outcome from
// the progress, the button labels, the showroom model and the camera. SetUp installs the shipped
// catalogue, builds the showroom and opens the garage from the main menu, so a test begins with
// the car list in front. The garage, room and catalogue pointers set there are shared with the
// helpers, which look up the displayed car and its parts again on each call because browsing swaps
// them. GarageWindowTest builds on the same set-up to draw the lists in a real window, while the
// picture lookup and colour conversion are tested without the fixture.
class GarageTest : public MenuFixture {
 protected:
  GaraController* garage = nullptr;
  MainMenuInstance* room = nullptr;
  GameDataManager* catalogue = nullptr;

  void SetUp() override {
    MenuFixture::SetUp();
    CatalogLoadResult shipped = CatalogLoader::Load();
    ASSERT_TRUE(shipped.ok());
    catalogue = GameDataManager::Instance();
    // The catalogue goes in before the showroom is built and the garage opened, so whatever those
    // two read from it is the shipped data.
    catalogue->SetCatalog(shipped.catalog);
    room = MainMenuInstance::Build();
    Seconds(0.5f);
    ui->MainMenuUI->Show();
    Seconds(0.5f);
    ASSERT_TRUE(Press("ButtonGarage"));
    Seconds(1);
    garage = GaraController::Instance();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
    // garage without a null check.
    ASSERT_NE(garage, nullptr);
    ASSERT_TRUE(Shown(garage->anim));
  }

  const BaseItemData* Item(ItemType type, int id) { return catalogue->GetItemData(type, id); }
  GaraBuyItemController* list() { return garage->buyController; }
  // Reads the id from the model standing in the showroom, not from the progress, so it tells a
  // browsed car from the selected one. A missing model or identifier gives -1.
  int DisplayedCarId() {
    GameObject* model = room->CurrentCarGO();
    auto* id = model ? model->GetComponentInChildren<ItemIdentifier>(true) : nullptr;
    return id ? id->id : -1;
  }
  // The names of the action buttons shown (exactly one is expected).
  std::vector<std::string> ActionsShown(GaraBuyItemController* items) {
    std::vector<std::string> names;
    // Looks at each button's own active flag, in this fixed order. Comparing the result with a
    // one-name vector therefore fails both when no button is on and when two are.
    for (GaraBtnBase* b : std::initializer_list<GaraBtnBase*>{items->SelectBtn, items->SelectedBtn, items->buyCoinBtn,
                                                               items->buyAdsBtn, items->unlockByLevelBtn})
      if (b->gameObject()->activeSelf()) names.push_back(b->gameObject()->name());
    return names;
  }
  // Empty for a button that has no amount text, so a comparison fails instead of crashing.
  std::string Label(GaraBtnBase* b) { return b->amountRequires ? b->amountRequires->text : ""; }
  // A hidden notice reads as empty, so text left over from an earlier message is not taken for a
  // new one.
  std::string Notice(GaraBuyItemController* items) {
    return Visible(items->notice) ? items->notice->text->text : "";
  }
  // Items are pressed by catalogue id within the list now open: "Item3" is a car on the cars tab
  // and a driver on the drivers tab. A failed ASSERT here leaves only this helper; the calling
  // test goes on.
  void Choose(int id) {
    ASSERT_TRUE(Press("Item" + std::to_string(id)));
    Frames(2);
  }
  // Null as long as the progress holds no record of the item, which is how the tests tell that
  // nothing was paid. Check it before reading its fields.
  const Base::Tallowin::UserItemBaseData* Record(ItemType type, int id) { return progress->GetUserItemData(type, id); }
  // Needs a car in the showroom, and is looked up anew each time because a kept pointer could
  // belong to a car no longer displayed.
  CarColorController* Paint() { return room->CurrentCarGO()->GetComponentInChildren<CarColorController>(true); }
  CarWheelChangeController* Wheels() {
    return room->CurrentCarGO()->GetComponentInChildren<CarWheelChangeController>(true);
  }
  // Works only for an owned car on the open car list, and leaves that car selected.
  void OpenCustomise(int carId) {
    Choose(carId);
    // The second press is tried only if the first finds no button. Car 0 is selected from the
    // start, so it takes the second; a locked car offers neither and the check fails.
    ASSERT_TRUE(Press("ButtonSelect") || Press("ButtonSelected"));
    Frames(1);
    ASSERT_TRUE(Press("ButtonCustomize"));
    Seconds(1);
    ASSERT_TRUE(Shown(garage->customize->uiAnim));
  }
  glm::vec3 CameraPosition() { return Camera::main()->transform().position(); }
  void OpenWheels() {
    OpenCustomise(0);
    ASSERT_TRUE(Press("ButtonWheels"));
    Seconds(1);
  }
  // The three lists with their kinds, each opened as a player opens it.
  template <typename Check>
  void ForEachList(Check check) {
    check(list(), ItemType::Car);
    ASSERT_TRUE(Press("ButtonTabDrivers"));
    Frames(2);
    check(list(), ItemType::Character);
    // OpenWheels chooses "Item0", which must be the car, so the cars tab has to be back before it
    // is called.
    ASSERT_TRUE(Press("ButtonTabCars"));
    Frames(2);
    OpenWheels();
    // Cars and drivers share one list controller that the tabs refill, while the wheels have their
    // own. The check must be done with list() before the next tab is pressed.
    check(garage->customize->buyController, ItemType::Wheel);
  }
};

// ---- one action button per item ---------------------------------------------------------------

TEST_F(GarageTest, EveryShippedCarAndDriverShowsExactlyTheActionButtonOfHowItIsHad) {
  for (ItemType type : {ItemType::Car, ItemType::Character}) {
    if (type == ItemType::Character) {
      ASSERT_TRUE(Press("ButtonTabDrivers"));
    }
    Frames(2);
    for (const BaseItemData* item : Garage::CatalogueItems(type)) {
      Choose(item->id);
      // Compares addresses: the list holds the catalogue's own records, not copies of them.
      ASSERT_EQ(list()->currentItem, item);
      // The order of the cases matters. Selected comes before owned and owned before the way of
      // unlocking, so a coin car already bought is expected to show "ButtonSelect" and not its
      // price.
      std::string expected = progress->IsItemSelected(item)   ? "ButtonSelected"
                             : progress->IsItemUnlocked(item) ? "ButtonSelect"
                             : item->unlockType == UnlockType::Coins ? "ButtonBuyCoins"
                             : item->unlockType == UnlockType::Ads   ? "ButtonBuyAds"
                                                                     : "ButtonUnlockLevel";
      EXPECT_EQ(ActionsShown(list()), std::vector<std::string>{expected}) << item->itemName;
      if (type == ItemType::Car) {
        EXPECT_EQ(DisplayedCarId(), item->id) << "browsing shows " << item->itemName << " on the showroom";
        EXPECT_EQ(Visible(garage->btnCustomize), progress->IsItemUnlocked(item)) << item->itemName;
      }
    }
  }
}

// ---- coins ------------------------------------------------------------------------------------

TEST_F(GarageTest, ACoinCarCostingExactlyTheCoinsIsBoughtAndOneCoinShortNothingChanges) {
  const BaseItemData* buggy = Item(ItemType::Car, 2);
  ASSERT_EQ(buggy->unlockType, UnlockType::Coins);
  const int price = buggy->unlockPrice;
  // The argument is added to the purse. Starting from 0, price - 1 and later 1 more make exactly
  // the price, so the purchase must end at 0.
  progress->UpdateUserCoin(price - 1);
  Choose(2);
  EXPECT_EQ(Label(list()->buyCoinBtn), std::to_string(price));
  ASSERT_TRUE(Press("ButtonBuyCoins"));
  Frames(1);
  EXPECT_EQ(progress->GetUserCoin(), price - 1);
  EXPECT_EQ(Record(ItemType::Car, 2), nullptr) << "nothing was paid";
  EXPECT_EQ(Notice(list()), "Not enough coins: 1 more needed.");
  EXPECT_EQ(ActionsShown(list()), std::vector<std::string>{"ButtonBuyCoins"});

  progress->UpdateUserCoin(1);
  // Drops what was recorded so far, so the single spend event counted below belongs to this
  // purchase.
  AnalyticsService::ClearRecords();
  ASSERT_TRUE(Press("ButtonBuyCoins"));
  Frames(1);
  EXPECT_EQ(progress->GetUserCoin(), 0);
  ASSERT_NE(Record(ItemType::Car, 2), nullptr);
  // The remaining amount goes to 0 at once for coins, whereas videos take it down one by one.
  EXPECT_EQ(Record(ItemType::Car, 2)->currentUnlockAmount, 0);
  EXPECT_TRUE(Record(ItemType::Car, 2)->isUnlocked);
  EXPECT_EQ(ActionsShown(list()), std::vector<std::string>{"ButtonSelect"});
  EXPECT_TRUE(Visible(garage->btnCustomize)) << "an owned car can be customised";
  auto spends = AnalyticsService::Events(AnalyticsService::EventSpendVirtualCurrency);
  ASSERT_EQ(spends.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*spends[0].Param("possition_currency")), "unlock_car");

  // Buying does not select: the car becomes the current one only with this second press.
  ASSERT_TRUE(Press("ButtonSelect"));
  Frames(1);
  EXPECT_EQ(progress->_userData.currentCar, 2);
  EXPECT_EQ(ActionsShown(list()), std::vector<std::string>{"ButtonSelected"});
}

TEST_F(GarageTest, ACoinDriverIsBoughtAndSelected) {
  ASSERT_TRUE(Press("ButtonTabDrivers"));
  Frames(2);
  const BaseItemData* rosa = Item(ItemType::Character, 3);
  // The 10 coins on top must be left afterwards, which shows that exactly the price was taken.
  progress->UpdateUserCoin(rosa->unlockPrice + 10);
  Choose(3);
  ASSERT_TRUE(Press("ButtonBuyCoins"));
  Frames(1);
  EXPECT_EQ(progress->GetUserCoin(), 10);
  ASSERT_TRUE(Press("ButtonSelect"));
  Frames(1);
  EXPECT_EQ(progress->_userData.currentCharacter, 3);
  ASSERT_EQ(room->currentChar, rosa);
}

// ---- videos -----------------------------------------------------------------------------------

TEST_F(GarageTest, AnAdCarCountsDownOneVideoAtATimeAndAVideoThatDoesNotPayChangesNothing) {
  const BaseItemData* muscle = Item(ItemType::Car, 3);
  ASSERT_EQ(muscle->unlockType, UnlockType::Ads);
  ASSERT_EQ(muscle->unlockPrice, 3);
  Choose(3);
  EXPECT_EQ(Label(list()->buyAdsBtn), "0/3") << "no record yet";

  // videoAnswer decides how the next requested video ends. Only ShowSuccess counts towards the
  // unlock; the other two answers leave the item without a record.
  videoAnswer = AdEvent::Close;  // closed before the end
  ASSERT_TRUE(Press("ButtonBuyAds"));
  Frames(1);
  EXPECT_EQ(Record(ItemType::Car, 3), nullptr);
  EXPECT_EQ(Label(list()->buyAdsBtn), "0/3");
  EXPECT_EQ(Notice(list()), "The video was not watched to the end, so it does not count.");
  videoAnswer = AdEvent::ShowNotAvailable;
  ASSERT_TRUE(Press("ButtonBuyAds"));
  Frames(1);
  EXPECT_EQ(Notice(list()), "No video is ready right now. Try again in a moment.");
  EXPECT_EQ(Record(ItemType::Car, 3), nullptr);

  videoAnswer = AdEvent::ShowSuccess;
  // With a record, the first number is the videos still to watch: 3 - 1 = 2 gives "2/3", then
  // "1/3". The earlier "0/3" is the label of an item without a record.
  for (const char* label : {"2/3", "1/3"}) {
    ASSERT_TRUE(Press("ButtonBuyAds"));
    Frames(1);
    EXPECT_EQ(Label(list()->buyAdsBtn), label);
    EXPECT_FALSE(progress->IsItemUnlocked(muscle));
  }
  ASSERT_TRUE(Press("ButtonBuyAds"));
  Frames(1);
  EXPECT_TRUE(progress->IsItemUnlocked(muscle));
  EXPECT_EQ(ActionsShown(list()), std::vector<std::string>{"ButtonSelect"});
  // Requests are counted whether or not they paid: one closed, one not available and three watched
  // make five.
  EXPECT_EQ(videos, (std::vector<std::string>(5, "UnlockItemByAds")));
}

// ---- levels -----------------------------------------------------------------------------------

TEST_F(GarageTest, ALevelCarReadsItsLevelAndLeadsToTheModeSelection) {
  const BaseItemData* racer = Item(ItemType::Car, 1);
  ASSERT_EQ(racer->unlockType, UnlockType::Level);
  ASSERT_EQ(racer->unlockPrice, 1);
  Choose(1);
  // Levels count from 0 in the catalogue and from 1 on screen, so an unlockPrice of 1 reads as
  // level 2.
  EXPECT_EQ(Label(list()->unlockByLevelBtn), "Unlock level 2");
  EXPECT_EQ(list()->itemInfo->text, "Finish level 2 to win it.");
  ASSERT_TRUE(Press("ButtonUnlockLevel"));
  Seconds(1);
  EXPECT_TRUE(Hidden(garage->anim));
  EXPECT_TRUE(Shown(ui->UISelectMode));
  // The button only leads to the mode selection. The car has to be won there, so leaving the
  // garage this way must not unlock it.
  EXPECT_FALSE(progress->IsItemUnlocked(racer));
  EXPECT_EQ(DisplayedCarId(), 0) << "the showroom is back on the selected car";
}

// ---- browsing and Back --------------------------------------------------------------------------

TEST_F(GarageTest, BrowsingALockedCarShowsItWithoutCustomiseAndBackRestoresTheSelection) {
  Choose(5);
  EXPECT_EQ(DisplayedCarId(), 5);
  EXPECT_FALSE(Visible(garage->btnCustomize));
  ASSERT_TRUE(Press("ButtonTabDrivers"));
  Frames(2);
  // Car and driver are both browsed away from the selection before Back, so the checks below cover
  // the two of them being restored.
  Choose(4);
  EXPECT_EQ(room->currentChar, Item(ItemType::Character, 4));
  ASSERT_TRUE(Press("ButtonBack"));
  Seconds(1);
  EXPECT_TRUE(Hidden(garage->anim));
  EXPECT_TRUE(Shown(ui->MainMenuUI));
  EXPECT_EQ(DisplayedCarId(), 0);
  EXPECT_EQ(room->currentChar, Item(ItemType::Character, 0));
  EXPECT_TRUE(room->containerRotationController->enabled()) << "the turntable turns again";
}

// ---- paint ------------------------------------------------------------------------------------

TEST_F(GarageTest, APaintPreviewDroppedByBackCostsNothingAndAKeptOneCostsFiveHundred) {
  progress->UpdateUserCoin(700);
  OpenCustomise(0);
  UICustomizeController* custom = garage->customize;
  ASSERT_TRUE(Press("ButtonPaint"));
  Seconds(1);
  // Taken after the paint screen has opened and before a colour is picked, so it is the colour
  // Back has to bring again.
  glm::vec4 before = Paint()->GetCarColor();
  custom->colorPicker->PickColor({0, 1, 0, 1});
  EXPECT_EQ(Paint()->GetCarColor(), glm::vec4(0, 1, 0, 1)) << "the preview paints the car at once";
  ASSERT_TRUE(Press("ButtonBack"));
  Seconds(1);
  // The stored colour is the one on the car when the paint screen opened, to 8 bits a channel.
  EXPECT_LT(glm::distance(Paint()->GetCarColor(), before), 1.0f / 255) << "an unconfirmed colour is dropped";
  EXPECT_EQ(progress->GetUserCoin(), 700);

  ASSERT_TRUE(Press("ButtonPaint"));
  Seconds(1);
  custom->colorPicker->PickColor({1, 0, 0, 1});
  // Apply only opens the question; the 500 coins are taken and the colour stored on Yes, here 700
  // - 500 = 200.
  ASSERT_TRUE(Press("ButtonApply"));
  Seconds(0.5f);
  ASSERT_TRUE(Press("ButtonYes"));
  Seconds(0.5f);
  EXPECT_EQ(progress->GetUserCoin(), 200);
  // The colour is stored as hex text with 8 bits a channel, so red 1, 0, 0 becomes FF, 00, 00.
  EXPECT_EQ(progress->GetCarColor(Item(ItemType::Car, 0)), "#FF0000");

  // 200 coins: the warning, nothing taken, nothing stored.
  custom->colorPicker->PickColor({0, 0, 1, 1});
  ASSERT_TRUE(Press("ButtonApply"));
  Seconds(0.5f);
  ASSERT_TRUE(Press("ButtonYes"));
  // A single frame, because the warning fades by itself and has to be read before it goes.
  Frames(1);
  EXPECT_TRUE(Visible(custom->txtNotEnoughtCoin));
  EXPECT_EQ(custom->txtNotEnoughtCoin->text->text, "Not enough coins");
  EXPECT_EQ(progress->GetUserCoin(), 200);
  EXPECT_EQ(progress->GetCarColor(Item(ItemType::Car, 0)), "#FF0000");
  Seconds(1.5f);
  EXPECT_FALSE(Visible(custom->txtNotEnoughtCoin)) << "the warning fades out";
  // The refused payment leaves the question open, so it is closed with No before Back can leave
  // the paint screen.
  ASSERT_TRUE(Press("ButtonNo"));
  Seconds(0.5f);
  ASSERT_TRUE(Press("ButtonBack"));
  Seconds(1);
  // Exact equality holds here because 0 and 1 survive the 8-bit text unchanged, unlike the
  // arbitrary starting colour compared with a tolerance above.
  EXPECT_EQ(Paint()->GetCarColor(), glm::vec4(1, 0, 0, 1)) << "back on the kept colour";
}

// ---- wheels -----------------------------------------------------------------------------------

TEST_F(GarageTest, WheelsAreBoughtPerCarTriedOnTheShowroomAndBackPutsTheChosenOnesBack) {
  progress->UpdateUserCoin(600);
  OpenCustomise(0);
  ASSERT_TRUE(Press("ButtonWheels"));
  Seconds(1);
  // The wheel list has its own action buttons, so its state must be read through this controller;
  // list() would still give the buttons of the cars.
  GaraBuyItemController* wheels = garage->customize->buyController;
  EXPECT_EQ(ActionsShown(wheels), std::vector<std::string>{"ButtonSelected"}) << "the stock wheels are on";
  Choose(1);
  EXPECT_EQ(Wheels()->currentWheel(), 1) << "tried on the showroom car";
  ASSERT_TRUE(Press("ButtonBuyCoins"));
  Frames(1);
  // The wheels cost 500, so 600 leaves 100, the purse that the refusal further down is worked out
  // from.
  EXPECT_EQ(progress->GetUserCoin(), 100);
  EXPECT_TRUE(progress->IsWheelUnlocked(Item(ItemType::Car, 0), 1));
  ASSERT_TRUE(Press("ButtonSelect"));
  Frames(1);
  EXPECT_EQ(progress->GetCarWheelID(0), 1);

  Choose(3);  // two videos
  EXPECT_EQ(Label(wheels->buyAdsBtn), "0/2");
  ASSERT_TRUE(Press("ButtonBuyAds"));
  Frames(1);
  // One of two videos watched leaves 1 to go.
  EXPECT_EQ(Label(wheels->buyAdsBtn), "1/2");
  Choose(2);  // 1500 coins
  ASSERT_TRUE(Press("ButtonBuyCoins"));
  Frames(1);
  // 1500 - 100 = 1400 coins are missing.
  EXPECT_EQ(Notice(wheels), "Not enough coins: 1400 more needed.");
  EXPECT_FALSE(progress->IsWheelUnlocked(Item(ItemType::Car, 0), 2));
  // Wheels that could not be paid for stay on the showroom car while they are in focus; only Back
  // removes them.
  EXPECT_EQ(Wheels()->currentWheel(), 2);
  ASSERT_TRUE(Press("ButtonBack"));
  Seconds(1);
  EXPECT_EQ(Wheels()->currentWheel(), 1) << "the chosen wheels go back on";
  // Ownership is looked up by car and wheel together, so the set bought for car 0 says nothing
  // about car 1.
  EXPECT_FALSE(progress->IsWheelUnlocked(Item(ItemType::Car, 1), 1)) << "wheels belong to one car";
}

TEST_F(GarageTest, CustomiseOpensOnlyForAnOwnedCar) {
  Choose(8);
  EXPECT_FALSE(Visible(garage->btnCustomize));
  // Press returns false when the button cannot be pressed, so the return value itself is what is
  // tested.
  EXPECT_FALSE(Press("ButtonCustomize"));
  Choose(0);
  EXPECT_TRUE(Visible(garage->btnCustomize));
}

// ---- camera views -------------------------------------------------------------------------------

TEST_F(GarageTest, TheCameraBlendsToEachViewAndStandsAtTheFixedPoses) {
  EXPECT_NEAR(glm::distance(CameraPosition(), StateDrivenCameraController::kCarView), 0, 0.05f);
  ASSERT_TRUE(Press("ButtonTabDrivers"));
  Frames(2);
  glm::vec3 start = CameraPosition();
  Frames(3);
  // Both positions are taken after the tab was pressed, three frames apart. A cut would already
  // have arrived at the first and the two would be equal.
  EXPECT_GT(glm::distance(CameraPosition(), start), 0.001f) << "the view blends, not cuts";
  ASSERT_TRUE(Press("ButtonTabCars"));
  Seconds(1.5f);
  OpenCustomise(0);
  ASSERT_TRUE(Press("ButtonPaint"));
  Seconds(1.5f);
  EXPECT_NEAR(glm::distance(CameraPosition(), StateDrivenCameraController::kPaintView), 0, 0.05f)
      << "the paint view stands above the turntable where it was put";
  // Back from the paint screen leads to the customise screen, which uses the car view again, so no
  // second Back is needed for this pose.
  ASSERT_TRUE(Press("ButtonBack"));
  Seconds(1.5f);
  EXPECT_NEAR(glm::distance(CameraPosition(), StateDrivenCameraController::kCarView), 0, 0.05f);
}

// ---- item pictures ----------------------------------------------------------------------------

TEST_F(GarageTest, EveryItemButtonOfTheCarDriverAndWheelListsShowsItsPictureWithItsName) {
  // Counts the lists visited. A failed step inside ForEachList ends it early, and the count then
  // shows that lists were left out.
  int lists = 0;
  ForEachList([&](GaraBuyItemController* items, ItemType type) {
    ++lists;
    std::vector<const BaseItemData*> records = Garage::CatalogueItems(type);
    ASSERT_EQ(items->buttons.size(), records.size());
    for (ItemBtnController* b : items->buttons) {
      // Adds the item's name to any failure in this round of the loop, which would otherwise not
      // say which button it was.
      SCOPED_TRACE(b->itemData->itemName);
      ASSERT_NE(b->itemAva, nullptr);
      EXPECT_TRUE(Visible(b->itemAva)) << "the picture is shown";
      EXPECT_EQ(b->itemAva->sprite, b->itemData->itemAvatar);
      EXPECT_FALSE(Resources::Locate(b->itemAva->sprite).empty()) << "the build drew " << b->itemAva->sprite;
      EXPECT_TRUE(Visible(b->itemLabel));
      EXPECT_EQ(b->itemLabel->text, b->itemData->itemName) << "the name stays for the reader";
    }
  });
  EXPECT_EQ(lists, 3);
}

TEST(GaragePictures, AnItemWhosePictureIsNotThereShowsItsNameAlone) {
  struct Case {
    const char* picture;
    bool shown;
  };
  // Only a picture that can be found is returned. A missing file, an empty path and a path that
  // climbs out through ".." each give an empty string, which leaves the name alone on the button.
  for (Case c : {Case{"Textures/Garage/car_0.png", true}, Case{"Textures/Garage/no_such_car.png", false}, Case{"", false},
                 Case{"../content/Textures/Garage/car_0.png", false}}) {
    BaseItemData item;
    item.itemType = ItemType::Car;
    item.itemAvatar = c.picture;
    EXPECT_EQ(Garage::ItemPicture(&item), c.shown ? std::string(c.picture) : "") << c.picture;
  }
  EXPECT_EQ(Garage::ItemPicture(nullptr), "");
}

TEST_F(GarageTest, BrowsingTheGarageWithoutDrawingReadsNoPicture) {
  int uploads = 0;
  // Replaces the real texture upload with a counter. The handle is the count after the increment,
  // so the first texture gets 1 and not 0.
  UiSystem::SetTextureBackend([&](const unsigned char*, int w, int h) { return UiTexture{std::uintptr_t(++uploads), w, h}; },
                              [](const UiTexture&) {});
  ForEachList([&](GaraBuyItemController* items, ItemType) {
    for (ItemBtnController* b : items->buttons) {
      ASSERT_TRUE(Press("Item" + std::to_string(b->itemData->id)));
      Frames(2);
    }
  });
  EXPECT_EQ(uploads, 0) << "pictures are read only when the interface is drawn";
  // What drawing would do: the first picture read once.
  EXPECT_NE(uiimgui::Texture(list()->buttons.front()->itemAva->sprite), nullptr);
  EXPECT_EQ(uploads, 1);
  // The backend is shared by the whole process and holds a reference to the local counter, so it
  // must be reset before the test returns. A failed ASSERT above leaves only its lambda or
  // ForEachList, so this line is still reached.
  UiSystem::SetTextureBackend({}, {});
}

TEST_F(GarageTest, TheRewardCarPopupShowsTheCarsPicture) {
  SettingsStore::SetInt("RateCount", 1);  // the first reward: the Level car priced 1
  ui->ShowCompletePopup({});
  // Gives the popup time to finish opening before it is tested as shown.
  Seconds(0.7f);
  UIRewardUnlockCarController* popup = ui->uiRewardUnlockCar;
  ASSERT_TRUE(Shown(popup->anim));
  const BaseItemData* car = Item(ItemType::Car, 1);
  ASSERT_EQ(car->unlockType, UnlockType::Level);
  EXPECT_TRUE(Visible(popup->carImage));
  EXPECT_EQ(popup->carImage->sprite, car->itemAvatar);
  EXPECT_NE(popup->message->text.find(car->itemName), std::string::npos) << "the message names the car";
}

// In a real window: each list drawn, saved (AIRTIME_SCREENSHOT_DIR keeps the pictures, /tmp
// otherwise) and every item button's picture area checked for a drawn picture, not the plain
// button.
class GarageWindowTest : public GarageTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so without a display neither the garage nor the
    // window is set up.
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    GarageTest::SetUp();
    std::string error;
    ASSERT_TRUE(OpenInterfaceWindow(1280, 720, "Airtime garage", error)) << error;
  }
  void TearDown() override {
    // TearDown runs even for a skipped test, so it repeats the condition to avoid tearing down
    // what SetUp never built. Otherwise the menus go first and the window they are drawn in last.
    if (!DisplayTestsWanted()) return;
    GarageTest::TearDown();
    CloseInterfaceWindow();
  }
  // Runs 60 ticks for each second asked for, rounded down, so 0.5 gives 30. Window events are
  // pumped before each tick.
  static void Draw(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      DesktopHost::PumpEvents();
      Engine::Tick(kFrame);
    }
  }
  static std::vector<Image*> Pictures(GaraBuyItemController* items) {
    std::vector<Image*> out;
    for (ItemBtnController* b : items->buttons) out.push_back(b->itemAva);
    return out;
  }
  // Saves the window as garage-<name>.png and expects many colours (in steps of 8) in the middle
  // of each picture's area: a picture drawn there, not a plain plate.
  void ExpectDrawn(const std::vector<Image*>& pictures, const std::string& name) {
    std::string dir = std::getenv("AIRTIME_SCREENSHOT_DIR") ? std::getenv("AIRTIME_SCREENSHOT_DIR") : "/tmp";
    std::string path = dir + "/garage-" + name + ".png";
    std::string error;
    ASSERT_TRUE(DesktopHost::SaveScreenshot(path, error)) << error;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels fixes the pixel size at 4 bytes whatever the file holds, which the
    // index below relies on.
    unsigned char* shot = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(shot, nullptr) << path;
    for (Image* picture : pictures) {
      auto* root = picture->GetComponent<RectTransform>();
      while (root->parentRect()) root = root->parentRect();
      // Layout units are turned into pixels by the width of the outermost rectangle: if that were
      // 1920 wide in a 1280 pixel picture, the factor would be about 0.67.
      float scale = static_cast<float>(w) / root->WorldRect().width;
      UiRect r = picture->GetComponent<RectTransform>()->WorldRect();
      std::set<int> colours;
      // Samples roughly 21 by 21 points in the middle of the area, which keeps the frame and the
      // edges of the button out of the count.
      for (float fy = 0.3f; fy <= 0.7f; fy += 0.02f)
        for (float fx = 0.3f; fx <= 0.7f; fx += 0.02f) {
          int x = static_cast<int>((r.x + r.width * fx) * scale);
          // The interface counts y upwards and the picture counts rows downwards, so at a height
          // of 720 the bottom line, 0, is row 719.
          int y = h - 1 - static_cast<int>((r.y + r.height * fy) * scale);
          // Points outside the window are left out. A picture wholly outside collects no colours
          // and so fails the check below.
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const unsigned char* p = shot + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
          // Keeps the top 5 bits of each channel and packs them into one number, so 255 becomes 31
          // and tiny differences in shade do not count as new colours.
          colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
      // EXPECT and not ASSERT, so the remaining pictures are still checked and the image is freed
      // afterwards.
      EXPECT_GT(colours.size(), 12u) << picture->sprite << " is drawn in " << path;
    }
    stbi_image_free(shot);
  }
};

TEST_F(GarageWindowTest, TheCarDriverAndWheelListsDrawEachItemsPicture) {
  Draw(1);
  ExpectDrawn(Pictures(list()), "cars");
  ASSERT_TRUE(Press("ButtonTabDrivers"));
  Draw(1);
  ExpectDrawn(Pictures(list()), "drivers");
  ASSERT_TRUE(Press("ButtonTabCars"));
  Draw(0.5f);
  OpenWheels();
  // OpenWheels lets its time pass through the plain helpers, so the window is given another second
  // of drawing before the picture is saved.
  Draw(1);
  ExpectDrawn(Pictures(garage->customize->buyController), "wheels");
}

TEST_F(GarageWindowTest, TheRewardCarPopupDrawsTheCarsPicture) {
  SettingsStore::SetInt("RateCount", 1);
  ui->ShowCompletePopup({});
  Draw(1);
  ASSERT_TRUE(Shown(ui->uiRewardUnlockCar->anim));
  ExpectDrawn({ui->uiRewardUnlockCar->carImage}, "reward-car");
}

// ---- colour picker ------------------------------------------------------------------------------

TEST(GarageColorMath, HsvRoundTripsThePaletteColours) {
  // White and black are included because they have no hue; the conversion must still bring them
  // back.
  for (glm::vec3 rgb : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(1, 1, 1),
                        glm::vec3(0.2f, 0.5f, 0.8f), glm::vec3(0, 0, 0), glm::vec3(0.9f, 0.3f, 0.3f)}) {
    glm::vec3 back = ColorMath::HsvToRgb(ColorMath::RgbToHsv(rgb));
    EXPECT_NEAR(glm::distance(back, rgb), 0, 1e-4f) << rgb.r << " " << rgb.g << " " << rgb.b;
  }
}

}  // namespace
