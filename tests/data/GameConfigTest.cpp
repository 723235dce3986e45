// The configuration record: constructor defaults and the guards at their bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/GameDataJson.h"

namespace {

// Works on plain GameConfig objects without an engine or a data folder. One test pins the values
// of a new record; the others push values at the edge of each guard through setters or JSON, read
// them with the getters and serialize the record to see what is now stored. A getter can change
// the record, so the read has to come before the check of the stored value.
TEST(GameConfigTest, ConstructorDefaults) {
  GameConfig c;
  EXPECT_EQ(c.bundleVersion, 999999999);
  EXPECT_EQ(c.forceVersion, std::string("0.0.0"));
  EXPECT_TRUE(c.inAppUpdate);
  EXPECT_TRUE(c.FTUE_Play);
  EXPECT_EQ(c.FTUE_Character(), "masarati");
  EXPECT_FALSE(c.FTUE_CharacterSelect());
  EXPECT_EQ(c.FTUE_Level(), "");
  EXPECT_EQ(c.FTUE_LevelVariant(), "");
  EXPECT_FLOAT_EQ(c.timePlayToShowAd(), 15);
  EXPECT_FLOAT_EQ(c.timePlayToShowAdReduce(), 15);
  // 8.6 has no exact binary form, so floats are compared with the macro that allows a few rounding
  // steps.
  EXPECT_FLOAT_EQ(c.timeToWaitOpenAd(), 8.6f);
  EXPECT_FLOAT_EQ(c.timePlayToShowOpenAd(), 8.6f);
  EXPECT_EQ(c.adShowFromLevel(), 0);
  EXPECT_TRUE(c.adInterOnStart());
  EXPECT_TRUE(c.adInterOnComplete());
  EXPECT_EQ(c.adShowInterFTUE, 1);
  EXPECT_FALSE(c.adUseBackup);
  EXPECT_FALSE(c.adUseBackupRewardInter);
  EXPECT_FALSE(c.adUseBackupBannerInter);
  EXPECT_FALSE(c.adUseOpenBackup);
  EXPECT_FALSE(c.adUseNative);
  EXPECT_TRUE(c.adUseNativeClickReLoad());
  EXPECT_FLOAT_EQ(c.adUseNativeTimeReLoad(), 15);
  EXPECT_FLOAT_EQ(c.adUseNativeBannerHeight(), 140);
  EXPECT_FALSE(c.adUseInPlay);
  EXPECT_FALSE(c.forceInterToReward);
  EXPECT_EQ(c.rewardLevel(), 50);
  EXPECT_EQ(c.rewardByAd(), 500);
  EXPECT_FLOAT_EQ(c.rewardLevelScale(), 0.05f);
  EXPECT_EQ(c.reviceCountDown(), 5);
  EXPECT_EQ(c.reviceCountMax(), 3);
  EXPECT_EQ(c.reviceNoThankCountDown(), 2);
  EXPECT_EQ(c.reviceFree(), 1);
  EXPECT_EQ(c.reviceType(), Base::CurrencyType::Level);
  EXPECT_TRUE(c.addMoreHere());
}

// Read guards: (stored value, value read and stored back), at and around each bound.
TEST(GameConfigTest, ReadGuardsRepairStoredValues) {
  struct Case {
    const char* field;
    std::function<void(GameConfig&, int)> store;
    // Takes a non-const reference because a guarded read may write the repaired value back.
    std::function<int(GameConfig&)> read;
    int stored;
    int expected;
  };
  auto adShow = [](GameConfig& c, int v) { c.SetAdShowFromLevel(v); };
  auto countDown = [](GameConfig& c, int v) { c.SetReviceCountDown(v); };
  auto countMax = [](GameConfig& c, int v) { c.SetReviceCountMax(v); };
  auto noThanks = [](GameConfig& c, int v) { c.SetReviceNoThankCountDown(v); };
  // The repaired value need not be the constructor default: a _reviceCountMax of -1 reads as 0
  // although a new record holds 3. Zero itself is accepted for the countdowns and stays 0.
  const Case cases[] = {
      {"_adShowFromLevel", adShow, [](GameConfig& c) { return c.adShowFromLevel(); }, -1, 0},
      {"_adShowFromLevel", adShow, [](GameConfig& c) { return c.adShowFromLevel(); }, 0, 0},
      {"_adShowFromLevel", adShow, [](GameConfig& c) { return c.adShowFromLevel(); }, 2, 2},
      {"_reviceCountDown", countDown, [](GameConfig& c) { return c.reviceCountDown(); }, -1, 5},
      {"_reviceCountDown", countDown, [](GameConfig& c) { return c.reviceCountDown(); }, 0, 0},
      {"_reviceCountMax", countMax, [](GameConfig& c) { return c.reviceCountMax(); }, -1, 0},
      {"_reviceCountMax", countMax, [](GameConfig& c) { return c.reviceCountMax(); }, 7, 7},
      {"_reviceNoThankCountDown", noThanks, [](GameConfig& c) { return c.reviceNoThankCountDown(); }, -9, 2},
      {"_reviceNoThankCountDown", noThanks, [](GameConfig& c) { return c.reviceNoThankCountDown(); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " stored " + std::to_string(c.stored));
    // A new record for each row keeps one row's repair from hiding a failure in the next.
    GameConfig config;
    c.store(config, c.stored);
    EXPECT_EQ(c.read(config), c.expected);
    EXPECT_EQ(GameDataJson::ToJson(config)[c.field].get<int>(), c.expected);  // stored back
  }
}

// Reward guards: a write of 0 or less is refused; a stored 0 or less reads as the fallback.
TEST(GameConfigTest, RewardGuards) {
  GameConfig c;
  c.SetRewardByAd(0);
  c.SetRewardLevel(-5);
  c.SetRewardLevelScale(0);
  EXPECT_EQ(c.rewardByAd(), 500);
  EXPECT_EQ(c.rewardLevel(), 50);
  EXPECT_FLOAT_EQ(c.rewardLevelScale(), 0.05f);
  // The smallest whole number above the bound is accepted, and 1e-6 shows that the scale's limit
  // is zero itself and not some small threshold.
  c.SetRewardByAd(1);
  c.SetRewardLevel(1);
  c.SetRewardLevelScale(1e-6f);
  EXPECT_EQ(c.rewardByAd(), 1);
  EXPECT_EQ(c.rewardLevel(), 1);
  EXPECT_FLOAT_EQ(c.rewardLevelScale(), 1e-6f);

  // Stored bad values (from a save file) are repaired on read.
  GameData data;
  // JSON loading puts the values into the fields without the setters' refusal, which is how a bad
  // value can be present at all.
  GameDataJson::FromJson(nlohmann::json::parse(
                             R"({"gameConfig": {"_rewardByAd": 0, "_rewardLevel": -3, "_rewardLevelScale": -1}})"),
                         data);
  GameConfig& bad = *data.gameConfig;
  // The read fallbacks for the two whole-number rewards are 100 and 10, lower than the
  // constructor's 500 and 50. Only the scale uses the same number, 0.05, for both.
  EXPECT_EQ(bad.rewardByAd(), 100);
  EXPECT_EQ(bad.rewardLevel(), 10);
  EXPECT_FLOAT_EQ(bad.rewardLevelScale(), 0.05f);
  // Serialized after the three reads, since they are what replaces 0, -3 and -1 in the record.
  nlohmann::ordered_json stored = GameDataJson::ToJson(bad);
  EXPECT_EQ(stored["_rewardByAd"], 100);
  EXPECT_EQ(stored["_rewardLevel"], 10);
  // Compared with the double 0.05. A float 0.05 simply widened would be about 0.0500000007 and
  // fail, so the writer must emit the short decimal form.
  EXPECT_EQ(stored["_rewardLevelScale"], 0.05);
}

}  // namespace
