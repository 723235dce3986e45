/*
 * Checks that the shipped catalogue tables load cleanly and keep the game's balance rules, and
 * that damaged tables are refused with a message naming file and field. Tests of the shipped data
 * call CatalogLoader::Load on the default content folder. Tests of damage first create a
 * ContentCopy, which points the resources at an editable copy, change a table there and then load,
 * so the order copy, edit, load matters. Single faults are listed in kBroken and run through one
 * parameterised test. The last group covers ValidateContent, which takes the folder as an argument
 * and returns the problems as one string.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog/ContentCopy.h"
#include "data/CatalogLoader.h"
#include "platform/core/Log.h"

using namespace Base::Tallowin;
using ::testing::Contains;
using ::testing::HasSubstr;
using json = nlohmann::json;

namespace {

// The content folder is global state that a ContentCopy redirects, so it is reset after each test;
// otherwise a later test could read a damaged copy.
class CatalogLoaderTest : public ::testing::Test {
 protected:
  // Broken tables are expected here, so their log output is kept off the console.
  void SetUp() override { Log::SetConsoleEnabled(false); }
  // An empty path selects the default content folder again.
  void TearDown() override { Resources::SetContentDir({}); }
};

// ---- the shipped catalogue ----------------------------------------------------------------

TEST_F(CatalogLoaderTest, ShippedCatalogueLoadsWithoutErrors) {
  CatalogLoadResult result = CatalogLoader::Load();
  EXPECT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
}

TEST_F(CatalogLoaderTest, ShippedGarageHasStartingItemsRewardCarsAndPaidItems) {
  CatalogLoadResult result = CatalogLoader::Load();
  // ASSERT, not EXPECT: the lines below dereference the loaded tables, so a failed load must end
  // the test here.
  ASSERT_TRUE(result.ok());
  const auto& cars = result.catalog.carDatas->itemDatas;
  ASSERT_GE(cars.size(), 6u);
  // Id 0 is the starting car, which the loader also insists on; here it must come first in the
  // list as well.
  EXPECT_EQ(cars.front().id, 0);
  auto count = [&](UnlockType type) {
    return std::count_if(cars.begin(), cars.end(), [&](const CarItemData& c) { return c.unlockType == type; });
  };
  EXPECT_GE(count(UnlockType::Coins), 2);
  EXPECT_GE(count(UnlockType::Ads), 1);
  // For Level cars the price works as a key from 1 to 3, and each key must occur exactly once. A
  // multiset shows a repeat: prices 1, 2, 3, 3 differ from {1, 2, 3}, while a plain set would hide
  // the second 3.
  std::multiset<int> rewardPrices;
  for (const CarItemData& car : cars)
    if (car.unlockType == UnlockType::Level) rewardPrices.insert(car.unlockPrice);
  EXPECT_EQ(rewardPrices, (std::multiset<int>{1, 2, 3}));

  const auto& drivers = result.catalog.charDatas->itemDatas;
  ASSERT_GE(drivers.size(), 4u);
  for (int id : {0, 1, 2})
    EXPECT_TRUE(std::any_of(drivers.begin(), drivers.end(), [&](const CharacterItemData& d) { return d.id == id; }));
  EXPECT_GE(result.catalog.wheelDatas->itemDatas.size(), 4u);
  for (const WheelItemData& wheel : result.catalog.wheelDatas->itemDatas) EXPECT_FALSE(wheel.wheelGO.empty());
}

TEST_F(CatalogLoaderTest, ShippedModesLockFreeCityAndSpecialCityAsTheirButtonsSay) {
  CatalogLoadResult result = CatalogLoader::Load();
  ASSERT_TRUE(result.ok());
  // Returns a copy of the record and dereferences the search result without a check. That relies
  // on the ASSERT above, because the loader reports an error when a mode has no record.
  auto find = [&](ModeData::ModeType type) {
    const auto& modes = result.catalog.modeDatas->modeDatas;
    return *std::find_if(modes.begin(), modes.end(), [&](const ModeData& m) { return m.modeType == type; });
  };
  EXPECT_EQ(find(ModeData::ModeType::FreeCity).unlockType, ModeData::UnlockType::Level);
  EXPECT_EQ(find(ModeData::ModeType::FreeCity).unlockPrice, 3);
  EXPECT_EQ(find(ModeData::ModeType::SpecialCity).unlockType, ModeData::UnlockType::Level);
  EXPECT_EQ(find(ModeData::ModeType::SpecialCity).unlockPrice, 5);
  EXPECT_EQ(result.catalog.modeDatas->modeDatas.size(), 4u);
}

TEST_F(CatalogLoaderTest, ShippedSeasonsAndLevelsArePlayable) {
  CatalogLoadResult result = CatalogLoader::Load();
  ASSERT_TRUE(result.ok());
  const auto& seasons = result.catalog.rampDatas->rampDatas;
  ASSERT_GE(seasons.size(), 2u);
  EXPECT_EQ(seasons[0].seasonID, 0);
  EXPECT_GE(seasons[0].levelDatas.size(), 10u);
  EXPECT_EQ(seasons[1].seasonID, 1);
  EXPECT_GE(seasons[1].levelDatas.size(), 5u);
  EXPECT_EQ(seasons[1].unlockType, RampData::UnlockType::HasStar);
  // The City must be reachable from the first season's stars.
  EXPECT_GT(seasons[1].unlockPrice, 0);
  // Five per level, halved, is the highest price allowed. Ten levels give 5 * 10 / 2 = 25; eleven
  // give 27, since the integer division drops the half.
  EXPECT_LE(seasons[1].unlockPrice, 5 * static_cast<int>(seasons[0].levelDatas.size()) / 2);

  // Collected over both seasons' levels, so a single level or season need not use every kind.
  std::set<SubMissionGameData::ESubMissionType> kinds;
  for (const RampData& season : seasons) {
    for (const LevelData& level : season.levelDatas) {
      SCOPED_TRACE("season " + std::to_string(season.seasonID) + " level " + std::to_string(level.levelID));
      EXPECT_FALSE(level.name.empty());
      // Bounds rise from the 3-star bound at index 0 to the 1-star bound at index 2. The size is
      // asserted first because bounds[2] is read below.
      const auto& bounds = level.mainMission.missionValue;
      ASSERT_EQ(bounds.size(), 3u);
      if (level.mainMission.missionType == MainMissionGameData::EMainMissionType::Time) {
        // Levels run about 60 to 120 s: the 1-star bound sits in that span.
        EXPECT_GE(bounds[2], 60.0f);
        EXPECT_LE(bounds[2], 120.0f);
      }
      for (const SubMissionGameData& sub : level.subMission) {
        kinds.insert(sub.missionType);
        if (sub.missionType == SubMissionGameData::ESubMissionType::RaceTime) {
          EXPECT_GE(sub.missionValue, 60.0f);
          EXPECT_LE(sub.missionValue, 120.0f);
        }
      }
    }
  }
  EXPECT_EQ(kinds.size(), 7u) << "the ramp levels together use every sub-mission kind";
  EXPECT_GE(result.catalog.jumpModeDatas->levelDatas.size(), 5u);
}

TEST_F(CatalogLoaderTest, ShippedTuningCoversEveryCarAndWheelWithCarLikeValues) {
  CatalogLoadResult result = CatalogLoader::Load();
  ASSERT_TRUE(result.ok());
  // The loader reports a car that has no tuning; comparing the sizes also catches a tuning entry
  // left behind for a car that was removed.
  EXPECT_EQ(result.catalog.carTuning->cars.size(), result.catalog.carDatas->itemDatas.size());
  EXPECT_EQ(result.catalog.carTuning->wheels.size(), result.catalog.wheelDatas->itemDatas.size());
  for (const CarTuningData& car : result.catalog.carTuning->cars) {
    SCOPED_TRACE("car " + std::to_string(car.id));
    // Wide bands rather than exact numbers, so a car can be retuned within them without touching
    // this test.
    EXPECT_GE(car.topSpeed, 100.0f);
    EXPECT_LE(car.topSpeed, 300.0f);
    EXPECT_GE(car.mass, 500.0f);
    EXPECT_LE(car.mass, 4000.0f);
  }
}

TEST_F(CatalogLoaderTest, EnumerationsMayBeWrittenByNumber) {
  ContentCopy content;
  content.Edit("catalog/cars.json", [](json& j) {
    // The number is the position in the enumeration: None is 0, so 1 reads as Coins. Coins also
    // demands a price above 0, which this entry has to carry already.
    j["itemDatas"][2]["unlockType"] = 1;
    j["itemDatas"][2]["itemType"] = 1;
  });
  CatalogLoadResult result = CatalogLoader::Load();
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.catalog.carDatas->itemDatas[2].unlockType, UnlockType::Coins);
}

// ---- broken tables --------------------------------------------------------------------------

struct BrokenCase {
  const char* name;
  // Receives a const copy and can still break it, because the edits go to the files of the copy
  // and not to the object.
  std::function<void(const ContentCopy&)> breakIt;
  const char* expected;  // one of the errors contains this
};

// GoogleTest finds this through the argument's namespace, so it must stay next to BrokenCase.
// Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Returns a reference, so an assignment through it changes the document being edited. The season
// and level must exist: on a mutable document, operator[] creates what it does not find instead of
// failing.
json& Level(json& ramp, int season, int level) { return ramp["rampDatas"][season]["levelDatas"][level]; }

// Each case changes one thing in otherwise shipped tables, and its expected text holds the path to
// the field, such as itemDatas[3].unlockPrice. The indexes therefore depend on the order of the
// shipped lists; reordering those can move the fault to another path or make the edit harmless.
const BrokenCase kBroken[] = {
    {"not JSON", [](const ContentCopy& c) { c.WriteText("catalog/cars.json", "{ \"itemDatas\": [ {"); },
     "content/catalog/cars.json: does not parse: "},
    {"file absent", [](const ContentCopy& c) { c.Remove("catalog/wheels.json"); },
     "content/catalog/wheels.json: file not found"},
    {"top is not an object", [](const ContentCopy& c) { c.WriteText("catalog/jump.json", "[]"); },
     "content/catalog/jump.json: expected an object at the top"},
    {"table list missing", [](const ContentCopy& c) { c.WriteText("catalog/jump.json", "{}"); },
     "content/catalog/jump.json: levelDatas: missing"},
    {"field missing",
     [](const ContentCopy& c) { c.Edit("catalog/cars.json", [](json& j) { j["itemDatas"][3].erase("unlockPrice"); }); },
     "content/catalog/cars.json: itemDatas[3].unlockPrice: missing"},
    {"wrong type",
     [](const ContentCopy& c) { c.Edit("catalog/cars.json", [](json& j) { j["itemDatas"][0]["id"] = "zero"; }); },
     "content/catalog/cars.json: itemDatas[0].id: expected a whole number"},
    {"duplicate id",
     [](const ContentCopy& c) { c.Edit("catalog/cars.json", [](json& j) { j["itemDatas"][4]["id"] = 2; }); },
     "content/catalog/cars.json: itemDatas[4].id: duplicate id 2 (first at itemDatas[2])"},
    {"unknown enumeration name",
     [](const ContentCopy& c) {
       // The message lists the accepted names, so adding an unlock type means extending the
       // expected text too.
       c.Edit("catalog/characters.json", [](json& j) { j["itemDatas"][1]["unlockType"] = "Gems"; });
     },
     "content/catalog/characters.json: itemDatas[1].unlockType: unknown value \"Gems\" (expected one of None, Coins, Ads, Level)"},
    {"unknown enumeration number",
     [](const ContentCopy& c) { c.Edit("catalog/wheels.json", [](json& j) { j["itemDatas"][0]["unlockType"] = 9; }); },
     "content/catalog/wheels.json: itemDatas[0].unlockType: unknown value 9"},
    {"item in the wrong table",
     [](const ContentCopy& c) { c.Edit("catalog/wheels.json", [](json& j) { j["itemDatas"][2]["itemType"] = "Car"; }); },
     "content/catalog/wheels.json: itemDatas[2].itemType: expected Wheel in this table"},
    {"coin item for free",
     [](const ContentCopy& c) { c.Edit("catalog/cars.json", [](json& j) { j["itemDatas"][2]["unlockPrice"] = 0; }); },
     "content/catalog/cars.json: itemDatas[2].unlockPrice: must be above 0 for unlockType Coins"},
    {"reward car missing",
     [](const ContentCopy& c) {
       c.Edit("catalog/cars.json", [](json& j) {
         // Finds the car by its values, not by index. Once changed to Coins it keeps its price of
         // 3, which is valid for a coin car, so what remains wrong is the missing reward.
         for (json& car : j["itemDatas"])
           if (car["unlockType"] == "Level" && car["unlockPrice"] == 3) car["unlockType"] = "Coins";
       });
     },
     "content/catalog/cars.json: itemDatas: no reward car with unlockType Level and unlockPrice 3"},
    {"starting driver missing",
     [](const ContentCopy& c) { c.Edit("catalog/characters.json", [](json& j) { j["itemDatas"][2]["id"] = 9; }); },
     "content/catalog/characters.json: itemDatas: no item with id 2"},
    {"starting car missing",
     [](const ContentCopy& c) { c.Edit("catalog/cars.json", [](json& j) { j["itemDatas"][0]["id"] = 90; }); },
     "content/catalog/cars.json: itemDatas: no item with id 0"},
    {"mode missing",
     [](const ContentCopy& c) { c.Edit("catalog/modes.json", [](json& j) { j["modeDatas"].erase(3); }); },
     "content/catalog/modes.json: modeDatas: no record for mode SpecialCity"},
    {"mode twice",
     [](const ContentCopy& c) { c.Edit("catalog/modes.json", [](json& j) { j["modeDatas"][2]["modeType"] = "FreeCity"; }); },
     "content/catalog/modes.json: modeDatas[2].modeType: duplicate mode FreeCity (first at modeDatas[1])"},
    {"season 0 missing",
     [](const ContentCopy& c) { c.Edit("catalog/ramp.json", [](json& j) { j["rampDatas"][0]["seasonID"] = 2; }); },
     "content/catalog/ramp.json: rampDatas: no season with seasonID 0"},
    {"level without a main mission",
     [](const ContentCopy& c) {
       // None is a name the loader knows, so the complaint is about its meaning for a main mission
       // and not about an unknown value.
       c.Edit("catalog/ramp.json", [](json& j) { Level(j, 0, 5)["mainMission"]["missionType"] = "None"; });
     },
     "content/catalog/ramp.json: rampDatas[0].levelDatas[5].mainMission.missionType: a level needs a Time or Point main mission"},
    {"main mission absent",
     [](const ContentCopy& c) { c.Edit("catalog/ramp.json", [](json& j) { Level(j, 1, 2).erase("mainMission"); }); },
     "content/catalog/ramp.json: rampDatas[1].levelDatas[2].mainMission: missing"},
    {"bounds out of order",
     [](const ContentCopy& c) {
       // The bounds must rise. The 60 at index 1 is below the 90 at index 0, so the error names
       // missionValue[1], the first entry that breaks the order.
       c.Edit("catalog/ramp.json", [](json& j) { Level(j, 0, 0)["mainMission"]["missionValue"] = {90, 60, 45}; });
     },
     "content/catalog/ramp.json: rampDatas[0].levelDatas[0].mainMission.missionValue[1]: bounds go from the 3-star bound up"},
    {"two bounds for three stars",
     [](const ContentCopy& c) {
       c.Edit("catalog/levels.json", [](json& j) { j["itemDatas"][1]["mainMission"]["missionValue"] = {45, 60}; });
     },
     "content/catalog/levels.json: itemDatas[1].mainMission.missionValue: expected 3 bounds, one per star"},
    {"level ids out of list order",
     [](const ContentCopy& c) { c.Edit("catalog/ramp.json", [](json& j) { Level(j, 0, 3)["levelID"] = 7; }); },
     "content/catalog/ramp.json: rampDatas[0].levelDatas[3].levelID: expected 3 (level ids follow list order from 0)"},
    {"jump level ids out of list order",
     [](const ContentCopy& c) { c.Edit("catalog/jump.json", [](json& j) { j["levelDatas"][1]["levelID"] = 0; }); },
     "content/catalog/jump.json: levelDatas[1].levelID: expected 1"},
    {"same sub-mission twice",
     [](const ContentCopy& c) {
       c.Edit("catalog/ramp.json", [](json& j) {
         // A nested brace list of name and value pairs becomes a JSON object. The case needs the
         // level's first sub-mission to be a NitroPickup already; the repeat is then reported at
         // index 1.
         Level(j, 0, 0)["subMission"][1] = {{"missionType", "NitroPickup"}, {"missionValue", 3}};
       });
     },
     "content/catalog/ramp.json: rampDatas[0].levelDatas[0].subMission[1].missionType: a level has one NitroPickup sub-mission at most"},
    {"three sub-missions",
     [](const ContentCopy& c) {
       c.Edit("catalog/ramp.json", [](json& j) {
         // Appends to the shipped list, so this level must already have two sub-missions for the
         // limit to be passed.
         Level(j, 0, 1)["subMission"].push_back({{"missionType", "Drift"}, {"missionValue", 30}});
       });
     },
     "content/catalog/ramp.json: rampDatas[0].levelDatas[1].subMission: expected 1 to 2 sub-missions"},
    {"sub-mission kind unknown",
     [](const ContentCopy& c) {
       // The expected text ends after the quoted value, so new sub-mission kinds do not change
       // this case.
       c.Edit("catalog/ramp.json", [](json& j) { Level(j, 1, 0)["subMission"][0]["missionType"] = "Wheelie"; });
     },
     "content/catalog/ramp.json: rampDatas[1].levelDatas[0].subMission[0].missionType: unknown value \"Wheelie\""},
    {"unlock condition names a car that does not exist",
     [](const ContentCopy& c) {
       c.Edit("catalog/ramp.json", [](json& j) {
         // A check across tables: the condition in ramp.json is compared with the ids in
         // cars.json. Id 42 has to stay unused there, or this stops being an error.
         Level(j, 0, 8)["unlockCondition"] = {{"unlockType", "HasCar"}, {"unlockValue", 42}};
       });
     },
     "content/catalog/ramp.json: rampDatas[0].levelDatas[8].unlockCondition.unlockValue: no car with id 42"},
    {"car without tuning",
     [](const ContentCopy& c) { c.Edit("catalog/car_tuning.json", [](json& j) { j["cars"].erase(8); }); },
     "content/catalog/car_tuning.json: cars: no tuning for car 8"},
    {"tuning with no mass",
     [](const ContentCopy& c) { c.Edit("catalog/car_tuning.json", [](json& j) { j["cars"][1]["mass"] = 0; }); },
     "content/catalog/car_tuning.json: cars[1].mass: must be above 0"},
};

// Uses WithParamInterface because CatalogLoaderTest already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class BrokenCatalogueTest : public CatalogLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenCatalogueTest, IsReportedWithFileAndField) {
  ContentCopy content;
  // Runs after the copy is made and before Load, so the damage lands in the copy and is there when
  // the tables are read.
  GetParam().breakIt(content);
  CatalogLoadResult result = CatalogLoader::Load();
  EXPECT_FALSE(result.ok());
  // One matching message is enough, since a single change can cause more than one error: giving
  // car 0 the id 90 also leaves a car with that new id in need of tuning.
  EXPECT_THAT(result.errors, Contains(HasSubstr(GetParam().expected)));
  for (auto& e : result.errors) printf("  %s\n", e.c_str());
}

// With no name generator, the tests are numbered by position in kBroken, so a case inserted in the
// middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenCatalogueTest, ::testing::ValuesIn(kBroken));

TEST_F(CatalogLoaderTest, ABrokenFileDoesNotFloodItsNeighboursWithFollowUpErrors) {
  ContentCopy content;
  content.WriteText("catalog/cars.json", "not json at all");
  CatalogLoadResult result = CatalogLoader::Load();
  ASSERT_EQ(result.errors.size(), 1u) << ::testing::PrintToString(result.errors);
  EXPECT_THAT(result.errors[0], HasSubstr("content/catalog/cars.json: does not parse"));
}

}  // namespace

// ---- the start-up check ---------------------------------------------------------------------

namespace {

TEST_F(CatalogLoaderTest, ValidateContentPassesTheShippedContent) {
  // Starts with text in it, to show that a successful check clears the string instead of leaving
  // an old message.
  std::string error = "left over";
  EXPECT_TRUE(ValidateContent(Resources::ContentDir().string(), error)) << error;
  EXPECT_EQ(error, "");
}

// The folder is an argument: the check reads that folder, not the one the resources use.
TEST_F(CatalogLoaderTest, ValidateContentNamesEveryProblemWithFileAndField) {
  std::string brokenDir;
  {
    // Two faults in two different files, to show that the check goes on after the first and counts
    // both.
    ContentCopy content;
    content.Edit("catalog/cars.json", [](json& j) { j["itemDatas"][3].erase("unlockPrice"); });
    content.Edit("catalog/modes.json", [](json& j) { j["modeDatas"][1]["unlockType"] = "Gems"; });
    // The path is taken while the resources still point at the copy. The next line sends them back
    // to the default folder, so the faults can be found through the argument alone.
    brokenDir = Resources::ContentDir().string();
    Resources::SetContentDir({});
    std::string error;
    EXPECT_FALSE(ValidateContent(brokenDir, error));
    EXPECT_THAT(error, HasSubstr("content in " + brokenDir + " has 2 error(s):"));
    // The leading line break is part of the match: each problem stands on its own line below the
    // heading with the count.
    EXPECT_THAT(error, HasSubstr("\ncontent/catalog/cars.json: itemDatas[3].unlockPrice: missing"));
    EXPECT_THAT(error, HasSubstr("\ncontent/catalog/modes.json: modeDatas[1].unlockType: unknown value \"Gems\""));
    // The resources' own folder is untouched by the check and still sound.
    EXPECT_TRUE(CatalogLoader::Load().ok());
  }
}

TEST_F(CatalogLoaderTest, ValidateContentRefusesAMissingFolder) {
  std::string error;
  EXPECT_FALSE(ValidateContent("/nonexistent/airtime-content", error));
  // The whole string is compared, so a missing folder gives this single message without the
  // heading or a list of absent files.
  EXPECT_EQ(error, "content folder /nonexistent/airtime-content does not exist");
}

}  // namespace
