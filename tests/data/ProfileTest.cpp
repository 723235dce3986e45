// The player profile: currency bookkeeping, reported setters, the A/B group, the level point
// and the level counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Base/LevelData.h"
#include "Base/UserDataBase.h"
#include "data/GameData.h"
#include "data/UserData.h"
#include "data/DataTestSupport.h"

namespace {

using data_test::Report;

// Exercises UserData setters and getters and follows each change to the places it shows: the
// stored totals, the reports captured by the fixture and the static currency events. Reports
// gather in one list across calls, so tests clear it after their preparation and then compare the
// exact entries in order. Some getters also act, drawing a missing A/B group or repairing a bad
// number. The last tests cover the level counter, whose threshold grows with the level.
class ProfileTest : public data_test::DataTest {
 protected:
  UserData user;
};

TEST_F(ProfileTest, FreshProfileDefaults) {
  EXPECT_TRUE(user.isFirstTime());
  EXPECT_FALSE(user.isNew());
  EXPECT_FLOAT_EQ(user.levelPoint(), 0.5f);
  EXPECT_FLOAT_EQ(user.winPoint(), 0.1f);
  EXPECT_FLOAT_EQ(user.losePoint(), -1.0f);
  EXPECT_EQ(user.levelData.level(), 1);
  EXPECT_EQ(user.levelData.levelMax, 10);
  EXPECT_EQ(user.levelData.processBase, 1000);
  EXPECT_FLOAT_EQ(user.levelData.processScale, 2.0f);
  // A bare LevelData has a scale of 1, while the one inside a profile is set to 2.
  EXPECT_FLOAT_EQ(Base::LevelData().processScale, 1.0f);
  EXPECT_FALSE(user.user_id.has_value());
  EXPECT_EQ(user.name, std::string());
  // The name "YOU" comes from GameData; a UserData made on its own has an empty name.
  EXPECT_EQ(GameData().userData->name, std::string("YOU"));
}

TEST_F(ProfileTest, SpendingTracksTheSpendTotalAndNotifies) {
  // Going from 0 to 100 counts as earning 100 and is itself reported, so the list is cleared
  // before the spend under test.
  user.SetTotalSoftCurrency(100);
  reports.clear();
  std::vector<std::pair<int, int>> heard;
  // The event is static and the handler refers to a local vector, so it must be removed before the
  // test returns.
  auto token = Base::UserDataBase::OnSoftCurrencyChanged.Add([&](int changed, int balance) {
    heard.emplace_back(changed, balance);
  });
  user.SetTotalSoftCurrency(40);
  Base::UserDataBase::OnSoftCurrencyChanged.Remove(token);

  EXPECT_EQ(user.totalSoftSpend(), 60);
  EXPECT_EQ(user.totalSoftEarn(), 100);
  // The drop from 100 to 40 adds 60 to the spend total, which is reported before the new balance.
  // The earn total stays at 100.
  EXPECT_EQ(reports, (std::vector<Report>{{"soft_currency_spend", "60"}, {"soft_currency", "40"}}));
  // The handler receives the size of the change without a sign, then the new balance.
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{60, 40}}));
}

TEST_F(ProfileTest, HardEarningTracksTheEarnTotal) {
  std::vector<std::pair<int, int>> heard;
  auto token = Base::UserDataBase::OnHardCurrencyChanged.Add([&](int c, int b) { heard.emplace_back(c, b); });
  user.SetTotalHardCurrency(25);
  Base::UserDataBase::OnHardCurrencyChanged.Remove(token);
  EXPECT_EQ(user.totalHardEarn(), 25);
  EXPECT_EQ(user.totalHardSpend(), 0);
  EXPECT_EQ(reports, (std::vector<Report>{{"hard_currency_earn", "25"}, {"hard_currency", "25"}}));
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{25, 25}}));
}

TEST_F(ProfileTest, TheSameBalanceTwiceReportsOnce) {
  user.SetTotalSoftCurrency(70);
  user.SetTotalSoftCurrency(70);
  EXPECT_EQ(reports.size(), 2u);  // earn total and balance, once
  EXPECT_EQ(user.totalSoftEarn(), 70);
}

TEST_F(ProfileTest, BalanceMayGoBelowZero) {
  user.SetTotalSoftCurrency(-30);
  EXPECT_EQ(user.totalSoftCurrency(), -30);
  // Passing zero does not cut the amount short: from 0 to -30 the full 30 is counted as spent.
  EXPECT_EQ(user.totalSoftSpend(), 30);
}

// Counters ignore values of 0 or less and repeats; every accepted change reports its name.
TEST_F(ProfileTest, CountersIgnoreNonPositiveAndUnchangedValues) {
  // Lambdas without captures convert to these plain function pointers, and long long lets int and
  // 64-bit counters share one table.
  struct Case {
    const char* title;
    void (*set)(UserData&, long long);
    long long (*get)(const UserData&);
  };
  const Case cases[] = {
      {"session", [](UserData& u, long long v) { u.SetSession(static_cast<int>(v)); },
       [](const UserData& u) -> long long { return u.session(); }},
      {"total_play", [](UserData& u, long long v) { u.SetTotalPlay(v); },
       [](const UserData& u) -> long long { return u.totalPlay(); }},
      {"total_timeplay", [](UserData& u, long long v) { u.SetTotalTimePlay(v); },
       [](const UserData& u) -> long long { return u.totalTimePlay(); }},
      {"ad_banner", [](UserData& u, long long v) { u.SetAdBanner(v); },
       [](const UserData& u) -> long long { return u.adBanner(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new profile starts each row at 0, and clearing the shared list keeps the previous row's
    // report out of the comparison.
    UserData fresh;
    reports.clear();
    c.set(fresh, 0);
    c.set(fresh, -3);
    EXPECT_EQ(c.get(fresh), 0);
    EXPECT_TRUE(reports.empty());
    c.set(fresh, 5);
    c.set(fresh, 5);
    EXPECT_EQ(c.get(fresh), 5);
    EXPECT_EQ(reports, (std::vector<Report>{{c.title, "5"}}));
  }
}

TEST_F(ProfileTest, AdCountersReportTheirTotal) {
  user.SetAdInterstitial(3);
  user.SetAdRewarded(2);
  reports.clear();
  user.SetAdInterstitial(4);
  // The total is reported along with the counter that changed: 4 interstitials and 2 rewarded ads
  // make 6.
  EXPECT_EQ(reports, (std::vector<Report>{{"ad_interstitial", "4"}, {"ad_total", "6"}}));
  user.SetAdBanner(9);
  EXPECT_EQ(user.adTotal(), 6);  // banners do not count
}

TEST_F(ProfileTest, BuildStampsAndNewFlagReport) {
  user.SetIsNew(true);
  user.SetIsNew(true);
  user.SetVersionInstall(3);
  user.SetVersionCurrent(4);
  user.SetVersionCurrent(4);
  // Repeated values add no second entry, and a true flag is sent as the text "True".
  EXPECT_EQ(reports,
            (std::vector<Report>{{"is_new", "True"}, {"version_install", "3"}, {"version_current", "4"}}));
}

TEST_F(ProfileTest, AbGroupIsDrawnOnceAndNeverChanges) {
  // The first read draws the group, stores it and reports it, so reading is not free of effects
  // here.
  const std::string group = user.abTesting();
  EXPECT_TRUE(group == "A" || group == "B" || group == "C") << group;
  EXPECT_EQ(reports, (std::vector<Report>{{"ab_testing", group}}));
  reports.clear();
  // Picks a group that is sure to differ from the drawn one, so an accepted write could not go
  // unnoticed.
  user.SetAbTesting(group == "B" ? "C" : "B");
  EXPECT_EQ(user.abTesting(), group);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ProfileTest, AbGroupDrawsEveryGroup) {
  std::vector<std::string> seen;
  // Each new profile draws once. The fixture seeds the generator with a fixed number, so the
  // result does not vary from run to run.
  for (int i = 0; i < 60; ++i) {
    UserData fresh;
    std::string g = fresh.abTesting();
    if (std::find(seen.begin(), seen.end(), g) == seen.end()) seen.push_back(g);
  }
  // Groups are collected in the order they first turn up, so they are sorted before the
  // comparison.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ProfileTest, AbGroupWriteOnlyFillsAnEmptyGroup) {
  // Writing an empty text reports nothing and leaves the group open, so the "B" that follows is
  // still accepted.
  user.SetAbTesting("");
  EXPECT_TRUE(reports.empty());
  user.SetAbTesting("B");
  EXPECT_EQ(reports, (std::vector<Report>{{"ab_testing", "B"}}));
  user.SetAbTesting("A");
  EXPECT_EQ(user.abTesting(), "B");
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ProfileTest, TitlesAreLowerCasedAndFailuresSwallowed) {
  Base::UserDataBase::SetUserProperty("Total_TimePlay", std::int64_t{7});
  Base::UserDataBase::SetUserProperty("Flag", true);
  EXPECT_EQ(reports, (std::vector<Report>{{"total_timeplay", "7"}, {"flag", "True"}}));

  // From here each report throws. The setter must still store 3 and log the message, since a
  // broken analytics sink may not cost the player progress.
  Base::UserDataBase::SetUserPropertySink([](const std::string&, const std::string&) {
    throw std::runtime_error("analytics down");
  });
  LogCapture log;
  user.SetSession(3);
  EXPECT_EQ(user.session(), 3);
  EXPECT_TRUE(log.Contains("analytics down"));
}

TEST_F(ProfileTest, LevelPointFollowsTheStreaks) {
  user.SetWinStreak(3);
  LogCapture log;
  user.SetLevelPoint();
  // Each win adds the win point to the starting value: 0.5 + 3 * 0.1 = 0.8. The tolerance covers
  // float rounding in the sum.
  EXPECT_NEAR(user.levelPoint(), 0.8f, 1e-6);
  EXPECT_TRUE(log.ContainsExact("Set Level Point: winStreak: 3 loseStreak: 0 levelPoint: 0.8"));

  UserData losing;
  losing.SetLoseStreak(2);
  losing.SetLevelPoint();
  // Two losses give 0.5 + 2 * -1 = -1.5, which is held at the lower limit of 0.
  EXPECT_FLOAT_EQ(losing.levelPoint(), 0.0f);
}

TEST_F(ProfileTest, APositiveStreakClearsTheOther) {
  user.SetWinStreak(4);
  // A positive lose streak resets the win streak to 0, and the next win streak does the same in
  // return, so the two are not both positive.
  user.SetLoseStreak(2);
  EXPECT_EQ(user.winStreak(), 0);
  user.SetWinStreak(1);
  EXPECT_EQ(user.loseStreak(), 0);
  user.SetLoseStreak(0);  // not positive: the win streak stays
  EXPECT_EQ(user.winStreak(), 1);
}

TEST_F(ProfileTest, PointGuardsRepairStoredValues) {
  user.SetWinPoint(0);
  EXPECT_FLOAT_EQ(user.winPoint(), 0.1f);
  user.SetLosePoint(0);
  // The lose point is a negative step, so 0 falls back to -1 while -0.5 below is kept.
  EXPECT_FLOAT_EQ(user.losePoint(), -1.0f);
  user.SetWinPoint(0.25f);
  user.SetLosePoint(-0.5f);
  EXPECT_FLOAT_EQ(user.winPoint(), 0.25f);
  EXPECT_FLOAT_EQ(user.losePoint(), -0.5f);
  // Stored back: the save file sees the repaired value.
  UserData bad;
  bad.SetWinPoint(-2);
  // Called only for its effect: the read replaces the bad -2, so the serialized value becomes 0.1.
  bad.winPoint();
  EXPECT_EQ(GameDataJson::ToJson(bad)["_winPoint"].get<double>(), 0.1);
  user.SetLevelPoint(-4);
  EXPECT_FLOAT_EQ(user.levelPoint(), 0.0f);
}

TEST_F(ProfileTest, LevelCounterLevelsUp) {
  Base::LevelData& level = user.levelData;
  // At level 1 the threshold equals processBase, so the step adds nothing yet.
  EXPECT_FLOAT_EQ(level.processComplete(), 1000.0f);
  level.SetProcess(1000);
  // Reaching the threshold exactly is enough; it does not have to be passed.
  EXPECT_TRUE(level.isLevelUp());
  level.LevelUp();
  EXPECT_FLOAT_EQ(level.process(), 0.0f);
  EXPECT_EQ(level.level(), 2);
  EXPECT_FALSE(level.isLevelUp());
  level.LevelUp();  // not enough process: nothing
  EXPECT_EQ(level.level(), 2);
  EXPECT_FALSE(level.isLevelMax());
}

TEST_F(ProfileTest, LevelCounterCapsAndScales) {
  Base::LevelData level;
  level.processStep = 15;
  level.processScale = 1.25f;
  level.SetLevel(3);
  // 1000 + floor(1.25 * (15 * 3)) = 1000 + 56
  EXPECT_FLOAT_EQ(level.processComplete(), 1056.0f);
  EXPECT_NEAR(level.currentProcessPercent(), 0.0f, 1e-9);
  level.SetLevel(25);
  // levelMax is 10 by default, so the 25 just set is read as 10.
  EXPECT_EQ(level.level(), 10);
  EXPECT_FLOAT_EQ(level.processComplete(), 1000.0f + 187.0f);  // capped level 10: floor(187.5)
  // At the cap, a level up stores levelMax + 1 while reads stay capped.
  level.SetProcess(5000);
  // 5000 is above the threshold of 1187, so the level up goes through even at the cap.
  level.LevelUp();
  EXPECT_EQ(level.level(), 10);
  UserData holder;
  holder.levelData = level;
  // The raise starts from the capped 10 and not from the 25 that was set, so 11 is stored. The
  // counter sits in a UserData here because the serializer is given a whole profile.
  EXPECT_EQ(GameDataJson::ToJson(holder)["levelData"]["_level"], 11);
}

}  // namespace
