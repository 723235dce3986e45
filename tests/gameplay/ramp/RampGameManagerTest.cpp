// The ramp mode: level lookup, save points, the finish, the reward table, the stored result,
// the next-level unlock, the state transitions with their timing and the win analytics.
#include <string>
#include <vector>

#include "gameplay/ramp/RampTestSupport.h"

namespace ramptest {
namespace {

// ---- the reward table on its own ------------------------------------------------------------

struct StarCase {
  // The measured value of the main mission, compared with bounds in which less is better.
  float progress;
  int stars;
  int coins;
};

TEST(RampReward, MainMissionBoundsTable) {
  // The bounds run from best to worst and each is inclusive: 60 still gives 3 stars and 60.01
  // gives 2, 120 gives 1 and 121 none.
  const std::vector<float> bounds = {60, 90, 120};
  const StarCase cases[] = {{0, 3, 4500},   {59, 3, 4500},  {60, 3, 4500}, {60.01f, 2, 2000}, {90, 2, 2000},
                            {100, 1, 1000}, {120, 1, 1000}, {121, 0, 0},   {1e6f, 0, 0}};
  for (const StarCase& c : cases) {
    int stars = RampGameManager::MainMissionStars(bounds, c.progress);
    EXPECT_EQ(stars, c.stars) << c.progress;
    EXPECT_EQ(RampGameManager::MainMissionReward(stars), c.coins) << c.progress;
  }
  EXPECT_EQ(RampGameManager::MainMissionStars({}, 0), 0) << "no bounds, no stars";
  EXPECT_EQ(RampGameManager::MainMissionStars({5}, 4), 3) << "a single bound is the 3-star bound";
}

// One judged sub-mission. RaceTime has to stay at or under its target, and the other kinds have to
// reach theirs.
struct SubCase {
  Sub type;
  float progress;
  float target;
  bool achieved;
};

TEST(RampReward, SubMissionJudgingTable) {
  const SubCase cases[] = {
      {Sub::RaceTime, 75, 80, true},      {Sub::RaceTime, 80, 80, true},      {Sub::RaceTime, 80.1f, 80, false},
      {Sub::RaceTime, 90.0f, 90, true},   {Sub::RaceTime, 90.1f, 90, false},  {Sub::RaceTime, 0, 80, false},
      {Sub::AirTime, 3, 3, true},         {Sub::AirTime, 2.99f, 3, false},    {Sub::AirTime, 0, 0, false},
      {Sub::Drift, 10.5f, 10, true},      {Sub::NitroPickup, 2, 3, false},    {Sub::ObstacleCrash, 4, 3, true},
      {Sub::PerfectLevel, 1, 1, true},    {Sub::PerfectLevel, 0, 1, false},   {Sub::NitroMeter, 10, 10, true},
      {Sub::NitroMeter, -1, -5, false},
  };
  // Progress also has to be above 0. That is why RaceTime 0 of 80, AirTime 0 of 0 and NitroMeter
  // -1 of -5 all fail although the plain comparison would pass.
  for (const SubCase& c : cases)
    EXPECT_EQ(RampGameManager::IsSubMissionAchieved(c.type, c.progress, c.target), c.achieved)
        << ToString(c.type) << " " << c.progress << " vs " << c.target;
}

// ---- a whole level -----------------------------------------------------------------------------

class RampGameManagerTest : public RampFixture {
 protected:
  // Drives over the start line and through the later save points, stunting on the way, and
  // finishes after `seconds` of play.
  void DriveAndFinish(float seconds, float airTime, float drift) {
    // Has to come before the stunts, because reports ahead of the start line are dropped. It also
    // starts the play time, so `seconds` becomes both the time of the main mission and the
    // RaceTime.
    savePoints[0]->Enter();
    RampGameManager* ramp = Ramp();
    ramp->UpdateSubMissionsProgress(Sub::AirTime, airTime);
    ramp->UpdateSubMissionsProgress(Sub::Drift, drift);
    Seconds(seconds);
    Finish()->Finish();
  }
};

TEST_F(RampGameManagerTest, CreationLooksTheLevelUpAndSendsTheStartEvent) {
  // Level 5 has a point mission, so the checks would fail if the lookup fell back on the time
  // level 4.
  RampGameManager* ramp = StartRamp(0, 5);
  EXPECT_EQ(ramp->CurrentLevelData().levelID, 5);
  EXPECT_EQ(ramp->CurrentLevelData().mainMission.missionType, Main::Point);
  EXPECT_EQ(ramp->CurrentMode(), GameManager::ModeType::DodaRamp) << "set on the first update";
  EXPECT_EQ(ramp->AmountRespawn(), 5);
  auto start = Events("level_start_all");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(TextParam(start[0], "level"), "0_5");
}

TEST_F(RampGameManagerTest, ThePlayedLevelGoesReadyPlayWaitCompleteCompleteWithItsTiming) {
  LogCapture log;
  RampGameManager* ramp = StartRamp(0, 4);
  std::vector<std::string> interstitials;
  // Records the request but does not call the ad result. The run still reaches Complete, so that
  // step does not wait for the ad to answer.
  GameplayServices::showInterstitial = [&](AdResult, const std::string& placement, const std::string& item, bool force) {
    interstitials.push_back(placement + "/" + item + (force ? "/forced" : ""));
  };
  Play();
  EXPECT_TRUE(log.ContainsExact("StateChanged: Ready --> Play"));
  DriveAndFinish(70, 3, 12);
  EXPECT_TRUE(log.ContainsExact("StateChanged: Play --> WaitComplete"));
  EXPECT_FALSE(ramp->IsMainMissionStarted());
  EXPECT_GT(ramp->LevelReward(), 0) << "judged at once";

  // The steps add up to 2.9, 3.1, 3.9 and 4.1 s after the finish. They bracket the ad and the win
  // events at 3 s and Complete at 4 s.
  Seconds(2.9f);
  EXPECT_TRUE(interstitials.empty());
  EXPECT_TRUE(Events("level_win_all").empty());
  Seconds(0.2f);
  // No "/forced" at the end, so the ad was asked for without force.
  EXPECT_EQ(interstitials, std::vector<std::string>{"CompleteLevel/default"});
  ASSERT_EQ(Events("level_win_all").size(), 1u);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete);
  Seconds(0.8f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete) << "Complete comes 4 s after the finish";
  Seconds(0.2f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
  EXPECT_TRUE(log.ContainsExact("StateChanged: WaitComplete --> Complete"));
}

TEST_F(RampGameManagerTest, TheEndDelaysRunOnRealTime) {
  StartRamp(0, 4);
  Play();
  DriveAndFinish(5, 0, 0);
  Time::SetTimeScale(0);  // an ad covers the game
  // With the time scale at 0 a delay in scaled time would not end, and the run would stay in
  // WaitComplete.
  Seconds(4.1f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
}

TEST_F(RampGameManagerTest, AFullRunIsJudgedAndStored) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  // Main: time [60, 90, 120]; subs: AirTime 2, Drift 10, RaceTime 80, PerfectLevel 1.
  DriveAndFinish(75, 2.5f, 12);
  // Time adds up in frames, so the finish can be slightly off the requested 75 s.
  EXPECT_NEAR(ramp->MainMissionProgress(), 75, 0.05);
  // 75 is over the 60 bound and within 90, which makes 2 stars worth 2000.
  EXPECT_EQ(ramp->StarMainMission(), 2);
  EXPECT_EQ(ramp->StarSubMission(), 4);
  // All four sub-missions are met: 2.5 of 2, 12 of 10, 75 s within 80 and no respawn used. The sum
  // is 2000 + 2000 = 4000.
  EXPECT_EQ(ramp->LevelReward(), 2000 + 4 * 500);

  UserLevelData* stored = progress->GetUserRampLevelData(0, 4);
  // A missing record ends the test here instead of being dereferenced below.
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->levelID, 4);
  EXPECT_EQ(stored->mainMission.missionType, "Time");
  EXPECT_EQ(stored->mainMission.missionStar, 2);
  ASSERT_EQ(stored->subMissions.size(), 4u);
  const char* names[] = {"AirTime", "Drift", "RaceTime", "PerfectLevel"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stored->subMissions[i].missionType, names[i]);
    EXPECT_EQ(stored->subMissions[i].missionStar, 1);
  }
  // 2 main stars and 4 for the sub-missions.
  EXPECT_EQ(progress->GetUserRampSeasonTotalStar(0), 6);
  // Reads the saved record and not the object in memory. If nothing was saved, the search runs on
  // an empty text and the check fails.
  EXPECT_NE(RecordStore::Load("user_data").value_or("").find("PerfectLevel"), std::string::npos) << "saved";
}

TEST_F(RampGameManagerTest, ThreeSubMissionsAndTwoMainStarsPay3500) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  ramp->amountRespawn = 4;  // one respawn used: no perfect level
  // AirTime 2 and Drift 10 meet their targets exactly, which still counts. With RaceTime that
  // makes three: 2000 + 3 * 500 = 3500.
  DriveAndFinish(75, 2, 10);
  EXPECT_EQ(ramp->StarMainMission(), 2);
  EXPECT_EQ(ramp->StarSubMission(), 3);
  EXPECT_EQ(ramp->LevelReward(), 3500);
  auto* stored = progress->GetUserRampLevelData(0, 4);
  ASSERT_NE(stored, nullptr);
  // The stored entries keep the order of the level's sub-missions, so index 3 is PerfectLevel.
  EXPECT_EQ(stored->subMissions[3].missionStar, 0) << "PerfectLevel";
}

TEST_F(RampGameManagerTest, ALevelFinishedAfterARespawnIsNeverPerfect) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  savePoints[0]->Enter();
  ramp->CarOutLevel();
  // Lets the 2 s respawn wait end, because the budget drops at the respawn and PerfectLevel
  // depends on it.
  Seconds(2.1f);
  ASSERT_EQ(ramp->AmountRespawn(), 4);
  Finish()->Finish();
  EXPECT_EQ(ramp->SubMissionProgress(Sub::PerfectLevel), 0);
  EXPECT_EQ(progress->GetUserRampLevelData(0, 4)->subMissions[3].missionStar, 0);
}

TEST_F(RampGameManagerTest, TooSlowEarnsNoMainStarsButTheSubMissionsStillPay) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  // One second past the last bound of 120, so the main mission pays nothing. Drift 0 misses its
  // target of 10 as well.
  DriveAndFinish(121, 2, 0);
  EXPECT_EQ(ramp->StarMainMission(), 0);
  EXPECT_EQ(ramp->StarSubMission(), 2);  // AirTime and PerfectLevel; RaceTime 121 > 80
  EXPECT_EQ(ramp->LevelReward(), 1000);
}

TEST_F(RampGameManagerTest, AFinishWithoutTheStartLineHasNoPlayTimeAndNoRaceTime) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  Seconds(5);
  Finish()->Finish();
  EXPECT_EQ(ramp->CurrentPlayTime(), 0);
  // A time of 0 would fit under the target of 80, so a run that was not timed has to be turned
  // down explicitly.
  EXPECT_EQ(ramp->SubMissionProgress(Sub::RaceTime), 0);
  EXPECT_EQ(progress->GetUserRampLevelData(0, 4)->subMissions[2].missionStar, 0);
}

TEST_F(RampGameManagerTest, MissionsCountOnlyBetweenTheStartLineAndTheFinish) {
  RampGameManager* ramp = StartRamp(0, 5);  // points level: ObstacleCrash 3, bounds [2, 4, 6]
  Play();
  // In Play but ahead of the start line, so both reports are dropped.
  ramp->UpdateSubMissionsProgress(Sub::ObstacleCrash, 1);
  ramp->UpdateMainMissionProgress(Main::Point, 1);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::ObstacleCrash), 0);
  EXPECT_EQ(ramp->MainMissionProgress(), 0);
  EXPECT_TRUE(hud->events.empty()) << "no banner either";
  savePoints[0]->Enter();
  ramp->UpdateSubMissionsProgress(Sub::ObstacleCrash, 1);
  ramp->UpdateMainMissionProgress(Main::Point, 3);
  ramp->UpdateMainMissionProgress(Main::Time, 50);  // not this level's bar
  EXPECT_EQ(ramp->SubMissionProgress(Sub::ObstacleCrash), 1);
  EXPECT_EQ(ramp->MainMissionProgress(), 3);
  // One event for three sub-mission reports up to the end of the test would be wrong as well; at
  // this point the dropped one must not appear here.
  ASSERT_EQ(hud->events.size(), 1u);
  EXPECT_EQ(hud->events[0], std::make_pair(Sub::ObstacleCrash, 1.0f));
  Finish()->Finish();
  // The mission ended at the finish, so late reports must not change values that were already
  // judged.
  ramp->UpdateSubMissionsProgress(Sub::ObstacleCrash, 5);
  ramp->UpdateMainMissionProgress(Main::Point, 5);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::ObstacleCrash), 1);
  EXPECT_EQ(ramp->MainMissionProgress(), 3);
  // Points use the same rule as time: 3 is over the bound of 2 and within 4, which gives 2 stars.
  EXPECT_EQ(ramp->StarMainMission(), 2);  // 3 points: the 4-point bound
}

TEST_F(RampGameManagerTest, PlayTimeCountsScaledTimeOnlyWhileTheMissionRuns) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  // This second lies before the start line and the 3 s below fall into the pause, so the counted
  // time is 2 + 1 = 3.
  Seconds(1);
  EXPECT_EQ(ramp->CurrentPlayTime(), 0);
  savePoints[0]->Enter();
  Seconds(2);
  GameStateManager::Pause();
  Seconds(3);
  GameStateManager::Play();
  Seconds(1);
  EXPECT_NEAR(ramp->CurrentPlayTime(), 3, 0.05);
}

TEST_F(RampGameManagerTest, ASecondFinishOrEndChangesNothing) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  DriveAndFinish(70, 3, 12);
  // Kept from the first finish, to show that neither a second Finish() nor a direct End() judges
  // or counts the run again.
  int reward = ramp->LevelReward();
  int rate = RateCount();
  Finish()->Finish();
  ramp->End();
  EXPECT_EQ(ramp->LevelReward(), reward);
  EXPECT_EQ(RateCount(), rate);
  EXPECT_FALSE(Finish()->gameObject()->activeSelf());
}

TEST_F(RampGameManagerTest, TheFinishStopsTheCarAndTakesControlAway) {
  StartRamp(0, 4);
  Play();
  savePoints[0]->Enter();
  // Full throttle, so the 0 checked below has to come from the finish.
  car->SetThrottleInput(1);
  Finish()->Finish();
  EXPECT_FALSE(car->canControl());
  EXPECT_EQ(car->throttleInput(), 0);
}

// ---- save points ----------------------------------------------------------------------------

TEST_F(RampGameManagerTest, SavePointsAreNumberedInChildOrderAndCountOnce) {
  RampGameManager* ramp = StartRamp(0, 4, 4);
  Play();
  // -1 stands for "no save point passed yet", as 0 is already the start line.
  EXPECT_EQ(level->CurrentSavePointIndex(), -1);
  ASSERT_EQ(level->savePoints.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(level->savePoints[i]->savePointIndex, i);
  savePoints[0]->Enter();
  EXPECT_TRUE(ramp->IsMainMissionStarted());
  EXPECT_EQ(hud->getOutVehicle, std::vector<bool>{false});
  EXPECT_EQ(hud->checkPoints, 0) << "the start line has no checkpoint banner";
  savePoints[2]->Enter();
  EXPECT_EQ(level->CurrentSavePointIndex(), 2);
  EXPECT_EQ(hud->checkPoints, 1);
  // Switched off once passed. The call to Enter() below goes around the collider and still has no
  // effect, so the save point itself remembers that it was passed.
  EXPECT_FALSE(savePoints[2]->collider->enabled());
  savePoints[2]->Enter();
  EXPECT_EQ(hud->checkPoints, 1) << "entered again: nothing";
  savePoints[1]->Enter();  // an earlier one not yet passed still counts
  EXPECT_EQ(level->CurrentSavePointIndex(), 1);
  // The current save point is the last one entered, not the one with the highest number, and it
  // gives the respawn position.
  EXPECT_EQ(level->GetCurrentSavePointPosition(), savePoints[1]->transform().position());
}

TEST_F(RampGameManagerTest, ASavePointReactsOnlyToThePlayersCar) {
  StartRamp(0, 4);
  Play();
  GameObject* other = GameObject::Create("Bystander");
  auto* box = other->AddComponent<BoxCollider>();
  savePoints[0]->OnTriggerEnter(*box);
  EXPECT_FALSE(Ramp()->IsMainMissionStarted());
  // The same object and collider are used for both entries, so the tag alone makes the difference.
  other->SetTag(Constant::PLAYER_TAG);
  savePoints[0]->OnTriggerEnter(*box);
  EXPECT_TRUE(Ramp()->IsMainMissionStarted());
}

// ---- the stored result and the next level -----------------------------------------------------

TEST_F(RampGameManagerTest, AWorseReplayKeepsTheBestResultAndTheStars) {
  StartRamp(0, 4);
  Play();
  DriveAndFinish(50, 3, 12);
  // 50 s is within the 3-star bound and all four sub-missions are met: 3 + 4 = 7.
  ASSERT_EQ(progress->GetUserRampSeasonTotalStar(0), 7);
  // Lets the first run end completely before its scene is thrown away.
  FramesUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }, 600);
  // The replay: a fresh mode scene.
  Engine::Reset();
  // What the fixture had set up is built again here. `host` and `progress` have to be assigned
  // anew, or they would still point to objects from before the reset.
  GameStateManager* sm = GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  (void)sm;
  host = GameObject::Create("RoutineHost")->AddComponent<RoutineHost>();
  ReadyClient();
  GameDataManager::Instance()->SetCatalog(MakeCatalog());
  progress = UserDataManager::Instance();
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  // Keeps PerfectLevel out of the replay. With 100 s for 1 main star and no stunts, it is worse
  // than the first run in each mission.
  ramp->amountRespawn = 3;
  DriveAndFinish(100, 0, 0);
  EXPECT_EQ(ramp->StarMainMission(), 1);
  auto* stored = progress->GetUserRampLevelData(0, 4);
  ASSERT_NE(stored, nullptr);
  // The stored record keeps the 3 stars, although the manager judged this run with 1.
  EXPECT_EQ(stored->mainMission.missionStar, 3);
  EXPECT_EQ(progress->GetUserRampSeasonTotalStar(0), 7);
}

struct UnlockCase {
  int season;
  int level;
  // The highest level reached before the run. The next field is the value expected after it.
  int highest;
  int highestAfter;
};

TEST_F(RampGameManagerTest, CompleteUnlocksTheNextLevelButNotPastTheSeason) {
  // Season 0 has 12 levels, season 1 has 3.
  const UnlockCase cases[] = {{0, 4, 4, 5}, {0, 0, 0, 1}, {0, 11, 11, 11}, {1, 2, 2, 2}, {0, 2, 6, 6}, {1, 1, 1, 2}};
  for (const UnlockCase& c : cases) {
    // Levels count from 0, so 11 is the last of 12 and unlocks nothing. Level 2 with 6 already
    // reached is a replay of an older level and changes nothing either.
    EXPECT_EQ(LevelRampManager::ShouldUnlockNext(c.level, c.highest, c.season == 0 ? 12 : 3), c.highestAfter != c.highest);
  }
  StartRamp(0, 4);
  Play();
  DriveAndFinish(10, 0, 0);
  // The result is stored at the finish, but the unlock waits for Complete.
  EXPECT_EQ(progress->GetUserRampSeason(0)->highestLevel, 4) << "not before Complete";
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }, 600));
  EXPECT_EQ(progress->GetUserRampSeason(0)->highestLevel, 5);
}

TEST_F(RampGameManagerTest, TheLastLevelOfASeasonRaisesNothing) {
  // Level 2 is the last of the three in season 1, so there is no next level to raise to.
  StartRamp(1, 2);
  Play();
  DriveAndFinish(10, 0, 0);
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }, 600));
  EXPECT_EQ(progress->GetUserRampSeason(1)->highestLevel, 2);
}

// ---- win analytics ---------------------------------------------------------------------------

TEST_F(RampGameManagerTest, SeasonZeroWinsSendThePerLevelEventWithThePlayTime) {
  RampGameManager* ramp = StartRamp(0, 4);
  ramp->SetCharName("char_1");
  Play();
  DriveAndFinish(42, 0, 0);
  // Just past the 3 s after which the win events are sent.
  Seconds(3.1f);
  auto all = Events("level_win_all");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(TextParam(all[0], "level"), "0_4");
  auto perLevel = Events("level_win__0_4");
  ASSERT_EQ(perLevel.size(), 1u);
  EXPECT_EQ(TextParam(perLevel[0], "use_char"), "char_1");
  const AnalyticsParameterValue* time = perLevel[0].Param("time_play");
  ASSERT_NE(time, nullptr);
  // Has to hold before the std::get below, which throws if the variant has another type.
  ASSERT_TRUE(std::holds_alternative<double>(*time)) << "a number, not text";
  EXPECT_NEAR(std::get<double>(*time), 42, 0.05);
}

TEST_F(RampGameManagerTest, OtherSeasonsSendOnlyTheAllEvent) {
  StartRamp(2, 4);
  Play();
  DriveAndFinish(10, 0, 0);
  Seconds(3.1f);
  ASSERT_EQ(Events("level_win_all").size(), 1u);
  EXPECT_EQ(TextParam(Events("level_win_all")[0], "level"), "2_4");
  // With a start position of 0, rfind finds the prefix at the beginning of the name or not at all,
  // so npos means "does not start with it".
  for (const std::string& name : EventNames()) EXPECT_EQ(name.rfind("level_win__", 0), std::string::npos) << name;
}

TEST_F(RampGameManagerTest, WithoutAMainMissionBarTheMainMissionEarnsNothing) {
  RampGameManager* ramp = StartRamp(0, 4);
  // Goes straight to the state manager, because the fixture's Play() would also provide the bar
  // that must be missing here.
  GameStateManager::Play();  // no bar shown
  Frames(1);
  ASSERT_FALSE(ramp->mainMissionProgressController);
  DriveAndFinish(200, 0, 0);
  // A progress of 0 would earn 3 stars by the bounds table, so the missing bar has to be handled
  // before the bounds are applied.
  EXPECT_EQ(ramp->StarMainMission(), 0) << "an unmeasured time is not a record time";
  // RaceTime misses its 80 with 200 s and there were no stunts, so one sub-mission of 500 remains.
  EXPECT_EQ(ramp->LevelReward(), 500);  // PerfectLevel only
}

}  // namespace
}  // namespace ramptest
