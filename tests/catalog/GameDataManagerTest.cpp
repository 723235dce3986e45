/*
 * Checks the game catalogue, both as shipped and with faults put in, through the one
 * GameDataManager that Instance() creates and loads. The fixture points Resources back at the
 * shipped content before and after a test, so a redirected folder does not leak into the next one.
 * Tests then read the shipped tables, assign small tables built in memory to the manager, or break
 * files in a ContentCopy. In that last case the copy has to exist before Instance() or
 * CheckContent() is called, because that is when the files are read.
 */
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog/ContentCopy.h"
#include "data/GameDataManager.h"
#include "platform/core/GameObject.h"
#include "support/EngineTest.h"

using namespace Base::Tallowin;
using ::testing::ElementsAre;

namespace {

class GameDataManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The folder is set before a test body can call Instance(), which loads from whatever folder
    // is current at that moment.
    Resources::SetContentDir({});
    GameDataManager::ResetShutdown();
  }
  void TearDown() override {
    Resources::SetContentDir({});
    EngineTest::TearDown();
  }

  static CarItemData Car(int id, const char* name, UnlockType unlock = UnlockType::None, int price = 0) {
    CarItemData car;
    car.id = id;
    car.itemName = name;
    car.unlockType = unlock;
    car.unlockPrice = price;
    return car;
  }
  // Levels get the ids 0 to levels - 1, so Season(4, 2) holds levels 0 and 1. The number of levels
  // is also what tells two seasons with the same id apart.
  static RampData Season(int id, int levels) {
    RampData season;
    season.seasonID = id;
    for (int i = 0; i < levels; ++i) {
      LevelData level;
      level.levelID = i;
      season.levelDatas.push_back(level);
    }
    return season;
  }
};

TEST_F(GameDataManagerTest, InstanceLoadsTheShippedCatalogueOnCreation) {
  GameDataManager* data = GameDataManager::Instance();
  ASSERT_NE(data, nullptr);
  // No frame has run yet, so the load has to finish inside Instance() itself.
  EXPECT_TRUE(data->IsLoaded());
  EXPECT_TRUE(data->LoadErrors().empty());
  EXPECT_EQ(data->gameObject()->name(), "GameDataManager");
  EXPECT_EQ(GameDataManager::Instance(), data);
  EXPECT_FALSE(data->GetCarData().itemDatas.empty());
}

TEST_F(GameDataManagerTest, LooksUpShippedContentById) {
  GameDataManager* data = GameDataManager::Instance();
  // The expected values below are those of the shipped tables, so a change to a name, price or
  // path in the content has to be repeated here.
  const BaseItemData* car = data->GetItemData(ItemType::Car, 3);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->itemName, "Muscle V8");
  EXPECT_EQ(car->itemType, ItemType::Car);
  EXPECT_EQ(data->GetItemUnlockType(ItemType::Car, 3), UnlockType::Ads);
  EXPECT_EQ(data->GetItemUnlockPrice(ItemType::Car, 3), 3);
  EXPECT_EQ(data->GetItemAvatar(ItemType::Character, 4), "Textures/Garage/char_4.png");
  EXPECT_EQ(data->GetItemData(ItemType::Wheel, 1)->itemName, "Sport Alloy");
  EXPECT_EQ(data->GetWheel(1), "Wheel/wheel_1");

  EXPECT_EQ(data->GetGameModeData(ModeData::ModeType::CarJump)->unlockType, ModeData::UnlockType::Free);
  EXPECT_EQ(data->GetGameModeUnlockType(ModeData::ModeType::FreeCity), ModeData::UnlockType::Level);
  EXPECT_EQ(data->GetGameModeUnlockPrice(ModeData::ModeType::SpecialCity), 5);

  EXPECT_EQ(data->GetRampSeasonUnlockType(1), RampData::UnlockType::HasStar);
  EXPECT_EQ(data->GetRampSeasonUnlockPrice(1), 20);
  EXPECT_EQ(data->GetRampSeasonAvatar(0), "Textures/Seasons/season_0.png");
  EXPECT_EQ(data->GetRampSeasonLevels(0).size(), 12u);
  EXPECT_EQ(data->GetRampSeasonTotalStar(0), 60) << "a season of 12 levels";
  EXPECT_EQ(data->GetRampLevelData(0, 3)->name, "Twin Jumps");
  EXPECT_EQ(data->GetRampLevelMainMission(0, 2), MainMissionGameData::EMainMissionType::Point);
  EXPECT_THAT(data->GetRampLevelMainMissionValues(0, 0), ElementsAre(45.0f, 60.0f, 80.0f));
  ASSERT_EQ(data->GetRampLevelSubMission(0, 1).size(), 2u);
  EXPECT_EQ(data->GetRampLevelSubMission(0, 1)[0].missionType, SubMissionGameData::ESubMissionType::AirTime);
  EXPECT_EQ(data->GetRampLevelUnlockType(0, 8), LevelUnlockGameData::LevelUnlockType::HasCar);
  EXPECT_EQ(data->GetRampLevelUnlockValue(0, 8), 1);

  EXPECT_EQ(data->GetJumpModeLevelData(2)->name, "Harbour Hop");
  EXPECT_EQ(data->GetLevelData(1)->name, "Training Ramps");
  EXPECT_EQ(data->GetTotalLevel(), 3);
  EXPECT_FLOAT_EQ(data->GetCarTuning(7)->topSpeed, 260.0f);
  EXPECT_FLOAT_EQ(data->GetWheelTuning(5)->radius, 0.45f);
}

TEST_F(GameDataManagerTest, RecordLookupsGiveNothingForUnknownIds) {
  GameDataManager* data = GameDataManager::Instance();
  // An item type without a table gives null even for an id that exists among the cars.
  EXPECT_EQ(data->GetItemData(ItemType::None, 3), nullptr);
  EXPECT_EQ(data->GetItemData(ItemType::Car, 99), nullptr);
  EXPECT_EQ(data->GetLevelData(99), nullptr);
  EXPECT_EQ(data->GetGameModeData(ModeData::ModeType::None), nullptr);
  EXPECT_EQ(data->GetRampSeasonData(7), nullptr);
  EXPECT_EQ(data->GetRampLevelData(0, 99), nullptr);
  EXPECT_EQ(data->GetRampLevelData(7, 0), nullptr) << "no such season";
  EXPECT_EQ(data->GetCarTuning(99), nullptr);
}

// A lookup that returns a field of a record has no null to hand on, so it falls back to an empty
// string, 0 or an empty list and logs its own name with the id. GetJumpModeLevelData logs too,
// although it returns a record pointer and can give null.
TEST_F(GameDataManagerTest, DerivedLookupsOfUnknownIdsLogAndGiveEmptyValues) {
  GameDataManager* data = GameDataManager::Instance();
  LogCapture log;
  EXPECT_EQ(data->GetItemAvatar(ItemType::Car, 42), "");
  EXPECT_EQ(data->GetItemUnlockPrice(ItemType::Wheel, 42), 0);
  EXPECT_EQ(data->GetWheel(42), "");
  EXPECT_EQ(data->GetRampSeasonTotalStar(9), 0);
  EXPECT_TRUE(data->GetRampLevelSubMission(0, 42).empty());
  EXPECT_EQ(data->GetJumpModeLevelData(42), nullptr);
  EXPECT_TRUE(log.Contains("[GameDataManager] GetItemAvatar: no Car with id 42"));
  EXPECT_TRUE(log.Contains("[GameDataManager] GetWheel: no Wheel with id 42"));
  EXPECT_TRUE(log.Contains("[GameDataManager] GetRampLevelSubMission: no level 42 in ramp season 0"));
  EXPECT_TRUE(log.Contains("[GameDataManager] GetJumpModeLevelData: no jump level 42"));
}

TEST_F(GameDataManagerTest, FirstRecordWinsForDuplicateIds) {
  GameDataManager* data = GameDataManager::Instance();
  auto cars = std::make_shared<CarGameData>();
  // Assigning the table directly bypasses the load, which would reject a repeated id; this is how
  // duplicates reach the lookup here.
  cars->itemDatas = {Car(1, "one"), Car(2, "first two"), Car(2, "second two")};
  data->carDatas = cars;
  EXPECT_EQ(data->GetItemData(ItemType::Car, 2)->itemName, "first two");

  auto seasons = std::make_shared<RampGameData>();
  seasons->rampDatas = {Season(4, 2), Season(4, 7)};
  data->rampDatas = seasons;
  // Two levels, not 7 or 9: the first season is used and the seasons are not merged.
  EXPECT_EQ(data->GetRampSeasonLevels(4).size(), 2u);
}

TEST_F(GameDataManagerTest, SeasonStarsAreFivePerLevelAndTotalLevelCountsTheGenericList) {
  GameDataManager* data = GameDataManager::Instance();
  auto seasons = std::make_shared<RampGameData>();
  seasons->rampDatas = {Season(0, 12), Season(1, 3)};
  data->rampDatas = seasons;
  auto levels = std::make_shared<LevelGameData>();
  // Default records are enough, as just their number is read. Four matches neither the 2 seasons
  // nor their 15 levels, so counting the wrong list would show.
  levels->itemDatas.resize(4);
  data->levelRampDatas = levels;
  EXPECT_EQ(data->GetRampSeasonTotalStar(0), 60);
  EXPECT_EQ(data->GetRampSeasonTotalStar(1), 15);
  EXPECT_EQ(data->GetTotalLevel(), 4) << "the generic level list, not the seasons";
}

TEST_F(GameDataManagerTest, BrokenContentLeavesTheCatalogueEmptyAndLogsEachError) {
  // Made before Instance(), so the very first load already reads the copy.
  ContentCopy content;
  // Two separate faults: the record at index 3 loses a required field, and the one at index 4
  // takes id 2, which another car holds. Both must be reported, so loading may not stop at the
  // first error.
  content.Edit("catalog/cars.json", [](nlohmann::json& j) {
    j["itemDatas"][3].erase("unlockPrice");
    j["itemDatas"][4]["id"] = 2;
  });
  LogCapture log;
  GameDataManager* data = GameDataManager::Instance();
  EXPECT_FALSE(data->IsLoaded());
  ASSERT_EQ(data->LoadErrors().size(), 2u) << ::testing::PrintToString(data->LoadErrors());
  // An error is logged exactly once, with the manager's prefix in front of the text that
  // LoadErrors() returns.
  for (const std::string& error : data->LoadErrors())
    EXPECT_EQ(log.Count("[GameDataManager] " + error), 1) << error;
  EXPECT_TRUE(data->GetCarData().itemDatas.empty());
  EXPECT_TRUE(data->GetRampData().rampDatas.empty()) << "no table is used from a broken catalogue";
  EXPECT_EQ(data->GetItemData(ItemType::Car, 0), nullptr);

  // Puts the removed price and the changed id back, so the copy is valid again.
  content.Edit("catalog/cars.json", [](nlohmann::json& j) {
    j["itemDatas"][3]["unlockPrice"] = 3;
    j["itemDatas"][4]["id"] = 4;
  });
  // Load() can be called again on a living manager: it rereads the files and an empty result
  // replaces the earlier failure.
  EXPECT_TRUE(data->Load().empty());
  EXPECT_TRUE(data->IsLoaded());
  EXPECT_NE(data->GetItemData(ItemType::Car, 4), nullptr);
}

TEST_F(GameDataManagerTest, CheckContentReportsWithoutMakingAnInstance) {
  ContentCopy content;
  content.Remove("catalog/modes.json");
  LogCapture log;
  std::vector<std::string> errors = GameDataManager::CheckContent();
  // The path in the message starts at "content/" although the file was removed from a temporary
  // folder, so the text does not depend on where the content lies.
  EXPECT_THAT(errors, ElementsAre("content/catalog/modes.json: file not found"));
  EXPECT_TRUE(log.Contains("[GameDataManager] content/catalog/modes.json: file not found"));
  // Holds because this test does not call Instance(), which would create the manager.
  EXPECT_FALSE(GameDataManager::HasInstance());
}

TEST_F(GameDataManagerTest, ASecondManagerGivesWayToTheFirst) {
  GameDataManager* first = GameDataManager::Instance();
  GameObject* second = GameObject::Create("Another");
  second->AddComponent<GameDataManager>();
  // The duplicate's whole object goes within this frame, not just its component, so `second` must
  // not be used afterwards.
  Frames(1);
  EXPECT_EQ(GameObject::Find("Another"), nullptr);
  EXPECT_EQ(GameDataManager::Instance(), first);
}

TEST_F(GameDataManagerTest, EnumerationNamesAreTheStoredOnes) {
  EXPECT_STREQ(ToString(ItemType::Character), "Character");
  EXPECT_STREQ(ToString(UnlockType::Ads), "Ads");
  EXPECT_STREQ(ToString(ModeData::ModeType::SpecialCity), "SpecialCity");
  EXPECT_STREQ(ToString(ModeData::UnlockType::Free), "Free");
  EXPECT_STREQ(ToString(RampData::UnlockType::HasStar), "HasStar");
  EXPECT_STREQ(ToString(LevelUnlockGameData::LevelUnlockType::HasChar), "HasChar");
  EXPECT_STREQ(ToString(MainMissionGameData::EMainMissionType::Point), "Point");
  EXPECT_STREQ(ToString(SubMissionGameData::ESubMissionType::ObstacleCrash), "ObstacleCrash");
  // The numbers are pinned as well as the names: inserting an enumerator before one of these would
  // shift its value.
  EXPECT_EQ(static_cast<int>(SubMissionGameData::ESubMissionType::Drift), 7);
  EXPECT_EQ(static_cast<int>(ModeData::ModeType::CarJump), 3);
}

}  // namespace
