/*
 * Checks the player's saved progress from first creation to reload: starting items, repair of bad
 * records, coins, cars, drivers, wheels, modes, seasons and level results. Tests change a
 * UserDataManager, then read the JSON record it keeps in an in-memory store, or drop all objects
 * with Restart and look at what a new manager loads. The store has to be open before the first
 * Instance call, because that call loads the record or saves a new one. Restart also makes
 * pointers from the old manager stale, so tests fetch them again. The last group covers loading
 * the main menu, a second manager and shutdown.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "flow/SceneHelper.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"
#include "support/EngineTest.h"

using namespace Base::Tallowin;
using ::testing::ElementsAre;
using json = nlohmann::ordered_json;

namespace {

// Must match the key the manager uses, since tests write raw text under it to stage the record
// that the next manager loads.
constexpr const char* kKey = "user_data";

class UserDataManagerTest : public EngineTest {
 protected:
  // The empty store makes a test a first start unless it saves a record itself. ResetShutdown is
  // needed because Instance returns null after a quit, and that state outlasts Engine::Reset.
  void SetUp() override {
    EngineTest::SetUp();
    Resources::SetContentDir({});
    Storage::OpenInMemory();
    UserDataManager::ResetShutdown();
    GameDataManager::ResetShutdown();
  }
  // The engine goes down while the store is still open, so a save made during teardown still has
  // somewhere to go.
  void TearDown() override {
    EngineTest::TearDown();
    Storage::Close();
  }

  static UserDataManager* Manager() { return UserDataManager::Instance(); }
  // Drops every object, as a restart would, and makes a new manager from the store.
  static UserDataManager* Restart() {
    // The store is left alone, so what comes back is what was saved. Catalogue items come from an
    // object too, which is why tests call Item again after this.
    Engine::Reset();
    return UserDataManager::Instance();
  }
  static const BaseItemData* Item(ItemType type, int id) { return GameDataManager::Instance()->GetItemData(type, id); }
  // A missing record reads as empty text, which json::parse rejects, so a test that expects a
  // record fails visibly. Comparing this text before and after a call shows whether the stored
  // progress changed.
  static std::string Stored() { return RecordStore::Load(kKey).value_or(""); }
  static std::vector<std::string> CorruptCopies() {
    std::vector<std::string> copies;
    // rfind with position 0 can match only at the start of the key, so this is a test for the
    // prefix.
    for (const std::string& key : RecordStore::Keys())
      if (key.rfind(UserDataManager::kCorruptKeyPrefix, 0) == 0) copies.push_back(key);
    return copies;
  }

  // Builds a level result with sub-mission types given by position. Result(2, 2, {1, 0}) is level
  // 2 with two main stars, AirTime won and NitroMeter not: three stars in all. A fourth
  // sub-mission would start again at AirTime.
  static UserLevelData Result(int levelID, int mainStars, std::vector<int> subStars) {
    UserLevelData data;
    data.levelID = levelID;
    data.mainMission = {"Time", mainStars};
    const char* kinds[] = {"AirTime", "NitroMeter", "Drift"};
    for (std::size_t i = 0; i < subStars.size(); ++i) data.subMissions.push_back({kinds[i % 3], subStars[i]});
    return data;
  }
  static std::vector<int> SubStars(const UserLevelData& level) {
    std::vector<int> out;
    for (const auto& sub : level.subMissions) out.push_back(sub.missionStar);
    return out;
  }
};

// ---- first start and the stored record ------------------------------------------------------

TEST_F(UserDataManagerTest, FirstStartOwnsTheStartingItemsAndIsSavedAtOnce) {
  // Has to come before the first Instance call, because that call already writes the record.
  ASSERT_FALSE(RecordStore::Exists(kKey));
  UserDataManager* m = Manager();
  const UserData& d = m->_userData;
  EXPECT_EQ(d.coin, 0);
  ASSERT_EQ(d.cars.size(), 1u);
  EXPECT_EQ(d.cars[0].id, 0);
  EXPECT_TRUE(d.cars[0].isUnlocked);
  ASSERT_EQ(d.cars[0].wheels.size(), 1u);
  EXPECT_EQ(d.cars[0].wheels[0].id, 0);
  EXPECT_TRUE(d.cars[0].wheels[0].isUnlocked);
  ASSERT_EQ(d.characters.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.characters[i].id, i);
    EXPECT_TRUE(d.characters[i].isUnlocked);
    // The amount is what remains to be paid, so an item owned from the start has 0 left.
    EXPECT_EQ(d.characters[i].currentUnlockAmount, 0);
  }
  ASSERT_EQ(d.modes.size(), 1u);
  EXPECT_EQ(d.modes[0].id, 1) << "DodaRamp";
  EXPECT_TRUE(m->IsGameModeUnlocked(ModeData::ModeType::DodaRamp));
  ASSERT_EQ(d.rampSeason.size(), 1u);
  EXPECT_TRUE(m->IsRampSeasonUnlocked(0));
  EXPECT_TRUE(d.rampSeason[0].levels.empty());
  EXPECT_TRUE(RecordStore::Exists(kKey));
}

TEST_F(UserDataManagerTest, StoredRecordUsesTheFieldNamesInDeclarationOrder) {
  Manager();
  // The alias json is ordered_json, which keeps keys in the order of the text. The library's
  // default type sorts them by name and would hide a changed field order.
  json stored = json::parse(Stored());
  std::vector<std::string> keys;
  for (auto& [key, value] : stored.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("coin", "highestLevel", "currentLevel", "currentCar", "currentCharacter",
                                "currentRampSeason", "cars", "characters", "modes", "rampSeason", "jumpMode"));
  std::vector<std::string> carKeys;
  for (auto& [key, value] : stored["cars"][0].items()) carKeys.push_back(key);
  EXPECT_THAT(carKeys, ElementsAre("id", "currentUnlockAmount", "isUnlocked", "carColor", "wheelID", "wheels"));
  EXPECT_EQ(stored["rampSeason"][0]["totalStar"], 0);
  EXPECT_EQ(stored["jumpMode"]["highestLevel"], 0);
}

TEST_F(UserDataManagerTest, RecordRoundTripsThroughJson) {
  // A new UserData already holds one car and one season. That is why cars[0] can be written to at
  // once, and why the season pushed below is found at rampSeason[1].
  UserData d;
  d.coin = 1234;
  d.cars[0].carColor = "#FF0000";
  d.cars[0].wheels.push_back(UserWheelData{{4, 0, true}});
  UserRampSeasonData city;
  city.id = 1;
  city.totalStar = 7;
  city.levels.push_back(UserLevelData{2, {"Point", 3}, {{"Drift", 1}, {"RaceTime", 0}}});
  d.rampSeason.push_back(city);
  d.jumpMode = {4, 2};
  UserData back = UserData::FromJson(d.ToJson());
  EXPECT_EQ(back.ToJson(), d.ToJson());
  EXPECT_EQ(back.rampSeason[1].levels[0].subMissions[0].missionType, "Drift");
}

TEST_F(UserDataManagerTest, AbsentMembersKeepANewRecordsValues) {
  // Two members are given and the rest are absent. An absent member is filled from a new record,
  // so the three drivers and the starter car must be there beside the 750 coins.
  RecordStore::Save(kKey, R"({"coin": 750, "jumpMode": {"highestLevel": 3}})");
  UserDataManager* m = Manager();
  EXPECT_EQ(m->GetUserCoin(), 750);
  EXPECT_EQ(m->GetHighestJumpModeLevel(), 3);
  EXPECT_EQ(m->_userData.characters.size(), 3u);
  EXPECT_TRUE(m->IsItemUnlocked(Item(ItemType::Car, 0)));
}

// ---- an unreadable stored record ------------------------------------------------------------

TEST_F(UserDataManagerTest, UnreadableRecordIsKeptAsideAndANewOneStarted) {
  // The first text breaks off in the middle of an object. The other two are valid JSON of the
  // wrong kind, so they pass the parser and must be caught by the check on the top level.
  const std::pair<const char*, const char*> kBad[] = {
      {"{\"coin\": 5", "not JSON text"},
      {"[1, 2, 3]", "expected an object at the top"},
      {"\"coin\"", "expected an object at the top"},
  };
  for (auto [text, why] : kBad) {
    SCOPED_TRACE(text);
    // A new store for each case keeps the copy made by the case before out of the count below. The
    // bad text must be stored before Restart, since the manager reads it while being made.
    Storage::OpenInMemory();
    RecordStore::Save(kKey, text);
    LogCapture log;
    UserDataManager* m = Restart();
    EXPECT_EQ(m->GetUserCoin(), 0);
    EXPECT_EQ(m->_userData.characters.size(), 3u);
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(RecordStore::Load(copies[0]).value(), text);
    EXPECT_TRUE(log.Contains(std::string("[UserDataManager] the stored progress record cannot be read (") + why));
    EXPECT_TRUE(log.Contains("kept the unreadable progress record as \"" + copies[0] + "\""));
    EXPECT_NO_THROW(UserData::FromJson(Stored())) << "the new record replaced the bad one";
  }
}

// One bad field costs that field only: it takes a new record's value with a warning naming it,
// ids the shipped catalogue does not know go, and everything else the player earned stays.
TEST_F(UserDataManagerTest, OneBadFieldIsRepairedAloneAndTheRestIsKept) {
  // Apart from the field a case spoils, nothing here may need repair, or the count of one warning
  // below fails. characters and modes are left out on purpose of no warning: absent members are
  // filled in silently. The stars agree as well: 3 + 1 in level 0 and 1 in level 1 make the
  // totalStar of 5.
  const json good = json::parse(R"({
    "coin": 130, "highestLevel": 2, "currentLevel": 1, "currentCar": 1, "currentCharacter": 2,
    "currentRampSeason": 0,
    "cars": [{"id": 0, "currentUnlockAmount": 0, "isUnlocked": true, "carColor": "", "wheelID": 0,
              "wheels": [{"id": 0, "currentUnlockAmount": 0, "isUnlocked": true}]},
             {"id": 1, "currentUnlockAmount": 0, "isUnlocked": true, "carColor": "#FF0000", "wheelID": 1,
              "wheels": [{"id": 0, "currentUnlockAmount": 0, "isUnlocked": true},
                         {"id": 1, "currentUnlockAmount": 0, "isUnlocked": true}]}],
    "rampSeason": [{"id": 0, "currentUnlockAmount": 0, "isUnlocked": true, "totalStar": 5, "highestLevel": 2,
                    "currentLevel": 1,
                    "levels": [{"levelID": 0, "mainMission": {"missionType": "Time", "missionStar": 3},
                                "subMissions": [{"missionType": "Drift", "missionStar": 1}]},
                               {"levelID": 1, "mainMission": {"missionType": "Time", "missionStar": 1},
                                "subMissions": []}]}],
    "jumpMode": {"highestLevel": 2, "currentLevel": 1}})");
  struct Case {
    const char* pointer;  // the field spoiled
    json value;
    const char* warning;  // what the warning says about it
    std::function<void(const UserData&)> check;
  };
  // A bad value falls back to a new record's value, but a bad entry in a list is dropped. So
  // currentCar 77 becomes 0, while a car whose own id is 99 disappears, as does a level that is
  // not an object. A main mission holds 0 to 3 stars and a sub-mission 0 to 1, so a 2 is already
  // too many there. The number 1 does not pass for true.
  const Case kCases[] = {
      {"/coin", "130", "coin: expected a whole number, found \"130\"; using 0",
       [](const UserData& d) { EXPECT_EQ(d.coin, 0); }},
      {"/coin", -50, "coin: out of range", [](const UserData& d) { EXPECT_EQ(d.coin, 0); }},
      {"/rampSeason/0/levels/0/mainMission/missionStar", 99,
       "rampSeason[0].levels[0].mainMission.missionStar: out of range (0 to 3)",
       [](const UserData& d) { EXPECT_EQ(d.rampSeason[0].levels[0].mainMission.missionStar, 0); }},
      {"/rampSeason/0/levels/0/subMissions/0/missionStar", 2,
       "rampSeason[0].levels[0].subMissions[0].missionStar: out of range (0 to 1)",
       [](const UserData& d) { EXPECT_EQ(d.rampSeason[0].levels[0].subMissions[0].missionStar, 0); }},
      {"/rampSeason/0/totalStar", -3, "rampSeason[0].totalStar: out of range",
       [](const UserData& d) { EXPECT_EQ(d.rampSeason[0].totalStar, 0); }},
      {"/currentCar", 77, "currentCar: 77 is not in the catalogue; using 0",
       [](const UserData& d) { EXPECT_EQ(d.currentCar, 0); }},
      {"/cars/1/id", 99, "cars[1].id: 99 is not in the catalogue; record left out",
       [](const UserData& d) { EXPECT_EQ(d.cars.size(), 1u); }},
      {"/cars/1/wheelID", 40, "cars[1].wheelID: 40 is not in the catalogue; using 0",
       [](const UserData& d) { EXPECT_EQ(d.cars[1].wheelID, 0); }},
      {"/cars/1/isUnlocked", 1, "cars[1].isUnlocked: expected true or false",
       [](const UserData& d) { EXPECT_FALSE(d.cars[1].isUnlocked); }},
      {"/currentRampSeason", 12, "currentRampSeason: 12 is not in the catalogue",
       [](const UserData& d) { EXPECT_EQ(d.currentRampSeason, 0); }},
      {"/jumpMode", json::array(), "jumpMode: expected an object",
       [](const UserData& d) { EXPECT_EQ(d.jumpMode.highestLevel, 0); }},
      {"/rampSeason/0/levels/1", "level", "rampSeason[0].levels[1]: expected an object, found \"level\"",
       [](const UserData& d) { EXPECT_EQ(d.rampSeason[0].levels.size(), 1u); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pointer);
    json bad = good;
    // Writing through a JSON pointer creates a missing key instead of failing, so a case's path
    // has to exist in good, or it would add a field and spoil none.
    bad[json::json_pointer(c.pointer)] = c.value;
    Storage::OpenInMemory();
    RecordStore::Save(kKey, bad.dump());
    LogCapture log;
    UserDataManager* m = Restart();
    const UserData& d = m->_userData;
    c.check(d);
    EXPECT_TRUE(log.Contains(std::string("[UserDataManager] progress record: ") + c.warning)) << ::testing::PrintToString(log.Texts());
    // Exactly one warning: a parent object complaining along with its field would make two.
    EXPECT_EQ(log.Count("[UserDataManager] progress record: "), 1) << "only the spoiled field";
    // The rest as it was.
    json kept = json::parse(Stored());
    json expected = good;
    // These three are spoiled by no case, so they are compared each time. The coin balance and the
    // seasons are compared only when the case left them alone.
    for (const char* field : {"highestLevel", "currentCharacter", "currentLevel"}) EXPECT_EQ(kept[field], expected[field]);
    if (std::string(c.pointer) != "/coin") {
      EXPECT_EQ(d.coin, 130);
    }
    // Leaves out the cases that spoil something inside the season list. The pointer
    // /currentRampSeason does not start with /rampSeason, so the list is still compared for it.
    if (std::string(c.pointer).rfind("/rampSeason", 0) != 0) {
      EXPECT_EQ(kept["rampSeason"], good["rampSeason"]);
    }
    // The record as stored stays at hand.
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 1u);
    // The copy is the text as it was before the repair, character for character.
    EXPECT_EQ(RecordStore::Load(copies[0]).value(), bad.dump());
  }
}

TEST_F(UserDataManagerTest, AGoodRecordLoadsWithoutRepairsOrCopies) {
  UserDataManager* m = Manager();
  m->UpdateUserCoin(40);
  m->SetCarWheel(0, -1);  // stored for a car that is not unlocked
  // SetCarWheel changes memory only; without this save the -1 would not reach the store and the
  // reload would prove nothing about it.
  m->SaveData();
  LogCapture log;
  Restart();
  EXPECT_EQ(log.Count("progress record: "), 0) << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(CorruptCopies().empty());
}

TEST_F(UserDataManagerTest, TwoUnreadableRecordsInOneSecondKeepBothCopies) {
  // Each Restart sets the bad text aside and stores a new record in its place, which the second
  // bad text then overwrites. The two copies need different keys even when both are made within
  // the same second, or the later one would replace the earlier.
  RecordStore::Save(kKey, "first bad");
  Restart();
  RecordStore::Save(kKey, "second bad");
  Restart();
  std::vector<std::string> texts;
  for (const std::string& key : RecordStore::Keys())
    if (key.rfind(UserDataManager::kCorruptKeyPrefix, 0) == 0) texts.push_back(RecordStore::Load(key).value());
  EXPECT_THAT(texts, ::testing::UnorderedElementsAre("first bad", "second bad"));
}

// ---- coins ----------------------------------------------------------------------------------

TEST_F(UserDataManagerTest, CoinChangesRaiseOldAndNewBalanceAndAreSaved) {
  UserDataManager* m = Manager();
  std::vector<std::pair<int, int>> seen;
  // Listeners get the balance before and after the change, not the difference.
  m->OnCoinChanged.Add([&](int before, int after) { seen.emplace_back(before, after); });
  m->UpdateUserCoin(500);
  m->UpdateUserCoin(-700);  // no lower bound: callers check first
  EXPECT_THAT(seen, ElementsAre(std::pair(0, 500), std::pair(500, -200)));
  EXPECT_FALSE(m->IsEnoughCoin(1));
  // A price equal to the balance can be paid.
  EXPECT_TRUE(m->IsEnoughCoin(-200));
  EXPECT_EQ(json::parse(Stored())["coin"], -200);
  // A stored balance below zero is not one the game can mean: the next start repairs it.
  LogCapture log;
  EXPECT_EQ(Restart()->GetUserCoin(), 0);
  EXPECT_TRUE(log.Contains("progress record: coin: out of range"));
}

TEST_F(UserDataManagerTest, CoinBalanceSaturatesInsteadOfWrapping) {
  UserDataManager* m = Manager();
  // Twice this amount is 4,000,000,000, past the largest 32-bit int. Wrapping would leave a
  // balance of -294,967,296; the sum must stop at 2,147,483,647.
  m->UpdateUserCoin(2'000'000'000);
  m->UpdateUserCoin(2'000'000'000);
  EXPECT_EQ(m->GetUserCoin(), 2'147'483'647);
}

// ---- cars and drivers -----------------------------------------------------------------------

TEST_F(UserDataManagerTest, AnAdPricedCarUnlocksOnTheThirdVideo) {
  UserDataManager* m = Manager();
  const BaseItemData* car = Item(ItemType::Car, 3);  // 3 ads
  ASSERT_EQ(car->unlockType, UnlockType::Ads);
  std::vector<int> amounts;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(m->IsItemUnlocked(car));
    // The first call creates the record with the catalogue price of 3 and takes 1 off, leaving 2.
    // The third call reaches 0, and that unlocks the car.
    m->UpdateUserItemCurrentUnlockAmount(car, -1);
    amounts.push_back(m->GetUserItemData(ItemType::Car, 3)->currentUnlockAmount);
  }
  EXPECT_THAT(amounts, ElementsAre(2, 1, 0));
  EXPECT_TRUE(m->IsItemUnlocked(car));
  // GetUserItemData returns the record type shared by cars and drivers. The cast holds because a
  // car was asked for.
  auto* record = static_cast<UserCarData*>(m->GetUserItemData(ItemType::Car, 3));
  ASSERT_EQ(record->wheels.size(), 1u) << "a new car brings its stock wheel";
  EXPECT_TRUE(record->wheels[0].isUnlocked);
  EXPECT_TRUE(Restart()->IsItemUnlocked(Item(ItemType::Car, 3)));
}

TEST_F(UserDataManagerTest, PayingTheCoinPriceUnlocksADriverInOneCall) {
  UserDataManager* m = Manager();
  const BaseItemData* rosa = Item(ItemType::Character, 3);
  // Coins and videos count down the same field, so taking off the full price reaches 0 at once.
  // The balance is 0 here and the driver still unlocks: checking and charging coins is left to the
  // caller.
  m->UpdateUserItemCurrentUnlockAmount(rosa, -rosa->unlockPrice);
  EXPECT_TRUE(m->IsItemUnlocked(rosa));
  // The new record is appended after the three starting drivers, so it is the last one.
  EXPECT_EQ(m->_userData.characters.back().currentUnlockAmount, 0);
  EXPECT_EQ(m->GetUserItemData(ItemType::Wheel, 0), nullptr) << "only cars and drivers";
}

TEST_F(UserDataManagerTest, SetUserItemUnlockCreatesOrCompletesTheRecord) {
  UserDataManager* m = Manager();
  const BaseItemData* reward = Item(ItemType::Car, 7);
  // Car 7 has no record yet, so one is made, already unlocked.
  m->SetUserItemUnlock(reward);
  EXPECT_TRUE(m->IsItemUnlocked(reward));
  EXPECT_EQ(m->_userData.cars.size(), 2u);
  const BaseItemData* ads = Item(ItemType::Car, 6);
  // Car 6 is left partly paid. The unlock must then finish that record and not add another, which
  // gives three cars: the starter, 7 and 6.
  m->UpdateUserItemCurrentUnlockAmount(ads, -1);
  m->SetUserItemUnlock(ads);
  EXPECT_TRUE(m->IsItemUnlocked(ads));
  EXPECT_EQ(m->GetUserItemData(ItemType::Car, 6)->currentUnlockAmount, 0);
  EXPECT_EQ(m->_userData.cars.size(), 3u);
}

TEST_F(UserDataManagerTest, SelectionsPersistAcrossARestart) {
  UserDataManager* m = Manager();
  // Car 3 has no record at this point; selecting a car does not ask whether the player owns it.
  m->SetCurrentCar(3);
  m->SetCurrentCharacter(2);
  m->SetCurrentRampSeasonLevel(0, 4);
  m->SetCurrentJumpModeLevel(2);
  m->SetCurrentLevel(1);
  EXPECT_TRUE(m->IsItemSelected(Item(ItemType::Car, 3)));
  EXPECT_FALSE(m->IsItemSelected(Item(ItemType::Car, 0)));
  EXPECT_TRUE(m->IsItemSelected(Item(ItemType::Character, 2)));
  // Id 3 is the current car's, but the item type decides: a wheel does not count as selected here.
  EXPECT_FALSE(m->IsItemSelected(Item(ItemType::Wheel, 3)));
  // SaveData was not called, so the setters must have brought these values to the store
  // themselves.
  m = Restart();
  EXPECT_EQ(m->GetCurrentCar(), 3);
  EXPECT_EQ(m->GetCurrentCharacter(), 2);
  EXPECT_EQ(m->GetCurrentRampSeasonLevel(0), 4);
  EXPECT_EQ(m->GetCurrenJumpModeLevel(), 2);
  EXPECT_EQ(m->GetCurrentLevel(), 1);
}

TEST_F(UserDataManagerTest, TheCurrentSeasonIsNotSavedByItself) {
  UserDataManager* m = Manager();
  // Unlike the selections above, this one stays in memory until something else saves the record.
  m->SetCurrentRampSeason(1);
  EXPECT_EQ(m->GetCurrentRampSeason(), 1);
  EXPECT_EQ(Restart()->GetCurrentRampSeason(), 0);
}

// ---- paint and wheels -----------------------------------------------------------------------

TEST_F(UserDataManagerTest, PaintIsStoredWithAHashForUnlockedCarsOnly) {
  UserDataManager* m = Manager();
  const BaseItemData* starter = Item(ItemType::Car, 0);
  EXPECT_EQ(m->GetCarColor(starter), "");
  m->SetCarColor(starter, "FF0000");
  EXPECT_EQ(m->GetCarColor(starter), "#FF0000");

  const BaseItemData* locked = Item(ItemType::Car, 3);
  // One video paid gives car 3 a record that is still locked. This tests the lock itself, apart
  // from car 5 below, which has no record at all.
  m->UpdateUserItemCurrentUnlockAmount(locked, -1);
  std::string before = Stored();
  m->SetCarColor(locked, "00FF00");
  EXPECT_EQ(Stored(), before) << "nothing changes and nothing is saved";
  EXPECT_EQ(m->GetCarColor(locked), "");
  EXPECT_EQ(m->GetCarColor(Item(ItemType::Car, 5)), "") << "no record";
  EXPECT_EQ(Restart()->GetCarColor(Item(ItemType::Car, 0)), "#FF0000");
}

TEST_F(UserDataManagerTest, AWheelBoughtWithCoinsUnlocksInOneCallForThatCarOnly) {
  UserDataManager* m = Manager();
  const BaseItemData* car = Item(ItemType::Car, 0);
  // The payment below is written out as 500, so the catalogue price is checked first.
  ASSERT_EQ(Item(ItemType::Wheel, 1)->unlockPrice, 500);
  EXPECT_FALSE(m->IsWheelUnlocked(car, 1));
  m->UpdateWheelCurrentUnlockAmount(car, 1, -500);
  ASSERT_NE(m->GetWheelByCar(car, 1), nullptr);
  EXPECT_EQ(m->GetWheelByCar(car, 1)->currentUnlockAmount, 0);
  EXPECT_TRUE(m->IsWheelUnlocked(car, 1));
  m->SetUserItemUnlock(Item(ItemType::Car, 2));
  EXPECT_FALSE(m->IsWheelUnlocked(Item(ItemType::Car, 2), 1)) << "wheels are bought per car";

  const BaseItemData* other = Item(ItemType::Car, 2);
  // The first video leaves 1 of 2 to go and the wheel stays locked; the second brings it to 0.
  m->UpdateWheelCurrentUnlockAmount(other, 3, -1);  // 2 ads
  EXPECT_FALSE(m->IsWheelUnlocked(other, 3));
  m->UpdateWheelCurrentUnlockAmount(other, 3, -1);
  EXPECT_TRUE(m->IsWheelUnlocked(other, 3));
}

TEST_F(UserDataManagerTest, WheelOperationsNeedTheCarsRecord) {
  UserDataManager* m = Manager();
  const BaseItemData* noRecord = Item(ItemType::Car, 5);
  LogCapture log;
  std::string before = Stored();
  m->UpdateWheelCurrentUnlockAmount(noRecord, 1, -500);
  EXPECT_EQ(Stored(), before);
  EXPECT_FALSE(m->IsWheelUnlocked(noRecord, 0));
  EXPECT_FALSE(m->IsWheelSelected(noRecord, 0));
  EXPECT_EQ(m->GetWheelByCar(noRecord, 0), nullptr);
  // Without a record the answer is 0, the same as for a car on its stock wheel. Only the log tells
  // the two apart.
  EXPECT_EQ(m->GetCarWheelID(5), 0);
  EXPECT_TRUE(log.Contains("[UserDataManager] UpdateWheelCurrentUnlockAmount: the car has no record"));
  EXPECT_TRUE(log.Contains("[UserDataManager] GetCarWheelID: car 5 has no record"));
}

TEST_F(UserDataManagerTest, SetCarWheelStoresMinusOneForALockedCarAndDoesNotSave) {
  UserDataManager* m = Manager();
  m->SetCarWheel(0, 2);
  EXPECT_EQ(m->GetCarWheelID(0), 2);
  EXPECT_TRUE(m->IsWheelSelected(Item(ItemType::Car, 0), 2));
  EXPECT_EQ(Restart()->GetCarWheelID(0), 0) << "SetCarWheel itself does not save";

  // Restart dropped the manager that m pointed to, so it is fetched again.
  m = Manager();
  m->UpdateUserItemCurrentUnlockAmount(Item(ItemType::Car, 3), -1);
  std::string before = Stored();
  // Car 3 has a record from the one video but is still locked, so the wheel asked for, 2, is
  // replaced by -1.
  m->SetCarWheel(3, 2);
  EXPECT_EQ(m->GetCarWheelID(3), -1);
  EXPECT_EQ(Stored(), before);
}

// ---- modes and seasons ----------------------------------------------------------------------

TEST_F(UserDataManagerTest, FreeCityUnlocksAfterThreeFinishedLevels) {
  UserDataManager* m = Manager();
  std::vector<int> amounts;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(m->IsGameModeUnlocked(ModeData::ModeType::FreeCity));
    // Modes count down like items: the first call adds the record with 3 levels to go and takes 1
    // off. Being new, that record is the last in the list.
    m->UpdateGameModeCurrentUnlockAmount(ModeData::ModeType::FreeCity, -1);
    amounts.push_back(m->_userData.modes.back().currentUnlockAmount);
  }
  EXPECT_THAT(amounts, ElementsAre(2, 1, 0));
  EXPECT_TRUE(Restart()->IsGameModeUnlocked(ModeData::ModeType::FreeCity));
}

TEST_F(UserDataManagerTest, ASeasonBoughtWithStarsStaysUnlockedWhenPaidAgain) {
  UserDataManager* m = Manager();
  EXPECT_FALSE(m->IsRampSeasonUnlocked(1));
  m->UpdateUserRampSeasonUnlockAmount(1, -20);
  EXPECT_TRUE(m->IsRampSeasonUnlocked(1));
  // The first payment brought the amount from 20 to 0; this one takes it to -20, since nothing
  // stops it at zero. A season must therefore count as unlocked below zero too.
  m->UpdateUserRampSeasonUnlockAmount(1, -20);
  EXPECT_EQ(m->GetUserRampSeason(1)->currentUnlockAmount, -20);
  EXPECT_TRUE(m->IsRampSeasonUnlocked(1));
  EXPECT_EQ(m->GetUserLastestRampSeason()->id, 1);
}

TEST_F(UserDataManagerTest, SetHighestRampSeasonLevelCreatesAMissingSeasonUnlocked) {
  UserDataManager* m = Manager();
  // Season 2 is added although season 1 has no record, so a place in the list is not a season id.
  // Look seasons up by id, as GetUserRampSeason does.
  m->SetHighestRampSeasonLevel(2, 4);
  UserRampSeasonData* season = m->GetUserRampSeason(2);
  ASSERT_NE(season, nullptr);
  EXPECT_TRUE(season->isUnlocked);
  EXPECT_EQ(season->currentUnlockAmount, 0);
  EXPECT_EQ(season->highestLevel, 4);
  m->SetHighestRampSeasonLevel(0, 3);
  EXPECT_EQ(m->_userData.rampSeason.size(), 2u);
  EXPECT_EQ(m->GetHighestRampSeasonLevel(0), 3);
  // The highest level is itself open: with 3 stored, level 3 can be played and level 4 cannot.
  EXPECT_TRUE(m->IsLevelUnlocked(0, 3));
  EXPECT_FALSE(m->IsLevelUnlocked(0, 4));
  EXPECT_FALSE(m->IsLevelUnlocked(1, 0)) << "no record for the City";
}

TEST_F(UserDataManagerTest, StarsOfAllSeasonsAddUp) {
  UserDataManager* m = Manager();
  // Used here to create the record for season 1, because adding stars to a season without a record
  // does nothing.
  m->SetHighestRampSeasonLevel(1, 0);
  m->UpdateUserRampSeasonTotalStar(0, 7);
  m->UpdateUserRampSeasonTotalStar(1, 5);
  m->UpdateUserRampSeasonTotalStar(9, 5);  // no record: nothing added
  EXPECT_EQ(m->GetTotalAllRampSeasonStar(), 12);
  EXPECT_EQ(m->GetUserRampSeasonTotalStar(9), 0);
}

TEST_F(UserDataManagerTest, SeasonFieldsWithoutARecordLogAndChangeNothing) {
  UserDataManager* m = Manager();
  LogCapture log;
  EXPECT_EQ(m->GetHighestRampSeasonLevel(5), 0);
  // Neither this setter nor the level update makes a missing season, unlike
  // SetHighestRampSeasonLevel. They log and leave the list as it is.
  m->SetCurrentRampSeasonLevel(5, 2);
  m->UpdateUserRampLevelData(5, 0, Result(0, 3, {1, 1}));
  EXPECT_EQ(m->GetUserRampSeason(5), nullptr);
  EXPECT_TRUE(log.Contains("[UserDataManager] SetCurrentRampSeasonLevel: ramp season 5 has no record"));
  EXPECT_TRUE(log.Contains("[UserDataManager] UpdateUserRampLevelData: ramp season 5 has no record"));
}

// ---- level results --------------------------------------------------------------------------

TEST_F(UserDataManagerTest, LevelResultsKeepTheBestAndStarsOnlyGrow) {
  UserDataManager* m = Manager();
  m->UpdateUserRampLevelData(0, 2, Result(2, 2, {1, 0}));
  EXPECT_EQ(m->GetUserRampSeasonTotalStar(0), 3);

  // Gains are counted place by place: main 2 to 3 adds one, the second sub-mission 0 to 1 adds
  // one, and the star lost in the first takes nothing off. That makes 3 + 2 = 5.
  m->UpdateUserRampLevelData(0, 2, Result(2, 3, {0, 1}));
  EXPECT_EQ(m->GetUserRampSeasonTotalStar(0), 5) << "+1 main, +1 second sub-mission";
  UserLevelData* stored = m->GetUserRampLevelData(0, 2);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->mainMission.missionStar, 3);
  EXPECT_THAT(SubStars(*stored), ElementsAre(0, 1)) << "the whole list is replaced";

  std::string before = m->_userData.ToJson();
  // No star is gained in any place, so the stored list must stay too. Replacing it would turn {0,
  // 1} into {0, 0}.
  m->UpdateUserRampLevelData(0, 2, Result(2, 1, {0, 0}));
  EXPECT_EQ(m->_userData.ToJson(), before) << "a worse replay changes nothing";

  // The first sub-mission goes from 0 to 1 and counts again, though its star was already counted
  // in the first result. The total is now 6 while the stored level shows 3 + 1 + 0 = 4, so the
  // season total cannot be worked out again from its levels.
  m->UpdateUserRampLevelData(0, 2, Result(2, 3, {1, 0}));
  EXPECT_EQ(m->GetUserRampSeasonTotalStar(0), 6) << "the won star counts, the lost one is not taken back";
  EXPECT_THAT(SubStars(*m->GetUserRampLevelData(0, 2)), ElementsAre(1, 0));
  EXPECT_EQ(m->GetUserRampSeason(0)->levels.size(), 1u);
  EXPECT_EQ(Restart()->GetUserRampSeasonTotalStar(0), 6);
}

TEST_F(UserDataManagerTest, AStoredResultWithFewerSubMissionsCountsTheNewOnesFromZero) {
  UserDataManager* m = Manager();
  m->UpdateUserRampLevelData(0, 1, Result(1, 1, {1}));
  // The first result gave 1 + 1 = 2 stars. The second sub-mission has no stored partner to compare
  // with, so it is measured against 0 and adds one, making 3.
  m->UpdateUserRampLevelData(0, 1, Result(1, 1, {1, 1}));
  EXPECT_EQ(m->GetUserRampSeasonTotalStar(0), 3);
  EXPECT_THAT(SubStars(*m->GetUserRampLevelData(0, 1)), ElementsAre(1, 1));
}

TEST_F(UserDataManagerTest, JumpProgressUnlocksUpToTheHighestLevel) {
  UserDataManager* m = Manager();
  m->SetHighestJumpModeLevel(2);
  EXPECT_TRUE(m->IsLevelJumpUnlocked(2));
  EXPECT_FALSE(m->IsLevelJumpUnlocked(3));
  // A separate counter from the jump mode's: after the restart both values, 4 and 2, must still be
  // there side by side.
  m->SetHighestLevel(4);
  EXPECT_TRUE(m->IsLevelUnlocked(4));
  EXPECT_FALSE(m->IsLevelUnlocked(5));
  m = Restart();
  EXPECT_EQ(m->GetHighestJumpModeLevel(), 2);
  EXPECT_EQ(m->GetHighestLevel(), 4);
}

// ---- lifecycle ------------------------------------------------------------------------------

// The persistent scene loader, as the start scene has it.
SceneHelper* MakeSceneLoader() {
  // The manager needs this object to bring in the menu; the test without a loader shows that
  // nothing is loaded when it is absent.
  GameObject* go = GameObject::Create("SceneHelper");
  return go->AddComponent<SceneHelper>();
}

TEST_F(UserDataManagerTest, AMainMenuThatFailsToLoadIsLogged) {
  // The exception comes from the scene's builder while frames are running. It has to end as a log
  // line, since one escaping from Seconds would fail the test.
  SceneManager::AddToBuildList("MainMenu", [](Scene&) { throw std::runtime_error("MainMenu: broken scene"); });
  MakeSceneLoader();
  LogCapture log;
  Manager();
  Seconds(1);
  EXPECT_TRUE(log.Contains("[UserDataManager] the scene \"MainMenu\" could not be loaded"));
  // The build list outlasts the test, so the throwing builder is replaced by one that does
  // nothing.
  SceneManager::AddToBuildList("MainMenu", [](Scene&) {});
}

TEST_F(UserDataManagerTest, WithoutASceneLoaderTheFirstUpdateLoadsNothing) {
  int built = 0;
  SceneManager::AddToBuildList("MainMenu", [&](Scene&) { ++built; });
  Manager();
  // Well past the quarter second a loader would wait, so a count of 0 does not merely mean it is
  // too early.
  Seconds(2);
  EXPECT_EQ(built, 0);
  EXPECT_EQ(SceneManager::GetSceneByName("MainMenu"), nullptr);
  // The builder above refers to the local variable built, which ends with this test, so it must
  // not stay registered.
  SceneManager::AddToBuildList("MainMenu", [](Scene&) {});
}

TEST_F(UserDataManagerTest, FirstUpdateHasTheSceneLoaderAddTheMainMenuOnce) {
  MakeSceneLoader();
  int built = 0;
  SceneManager::AddToBuildList("MainMenu", [&](Scene&) {
    ++built;
    GameObject::Create("MenuMarker");
  });
  UserDataManager* m = Manager();
  EXPECT_EQ(built, 0) << "not on creation";
  Frames(3);
  EXPECT_EQ(built, 0) << "the loader waits a quarter second first";
  Seconds(2);
  EXPECT_EQ(built, 1);
  EXPECT_NE(GameObject::Find("MenuMarker"), nullptr);
  Scene* menu = SceneManager::GetSceneByName("MainMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene(), menu) << "the added menu becomes the active scene";
  EXPECT_EQ(UserDataManager::Instance(), m) << "the manager survives the menu's arrival";
  // Gives later updates the chance to ask for the menu again; the count must stay at 1.
  Seconds(2);
  EXPECT_EQ(built, 1);
  SceneManager::AddToBuildList("MainMenu", [](Scene&) {});
}

TEST_F(UserDataManagerTest, ASecondManagerGivesWayAndLoadsNothing) {
  UserDataManager* first = Manager();
  first->UpdateUserCoin(10);
  // Adding the component directly goes round Instance, which would have returned the first
  // manager. One frame later the whole object must be gone, not just its component, with the first
  // manager and its 10 coins untouched.
  GameObject::Create("Duplicate")->AddComponent<UserDataManager>();
  Frames(1);
  EXPECT_EQ(GameObject::Find("Duplicate"), nullptr);
  EXPECT_EQ(UserDataManager::Instance(), first);
  EXPECT_EQ(first->GetUserCoin(), 10);
}

TEST_F(UserDataManagerTest, AfterShutdownInstanceGivesNothing) {
  Manager();
  Engine::Quit();
  // Reset removes the objects but not the mark left by Quit, so Instance logs and returns null
  // where it would otherwise make a new manager. Code that runs during shutdown has to expect that
  // null.
  Engine::Reset();
  LogCapture log;
  EXPECT_EQ(UserDataManager::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("UserDataManager"));
  UserDataManager::ResetShutdown();
  GameDataManager::ResetShutdown();
}

}  // namespace
