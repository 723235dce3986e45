// The mode manager base: respawn budget on real time, revive, analytics of falls, repair,
// "RateCount" with reward cars and mode unlocks, return to the menu, instance handling.
#include <string>
#include <vector>

#include "gameplay/ramp/RampTestSupport.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"

namespace ramptest {
namespace {

// Gives the fall and repair tests a run in which falls already count, because a fall outside Play
// is ignored.
class GameManagerTest : public RampFixture {
 protected:
  // A run of season 0 level 4 in Play with the start line passed.
  RampGameManager* Driving(int season = 0, int levelId = 4) {
    RampGameManager* ramp = StartRamp(season, levelId);
    Play();
    // Save point 0 is the start line. Entering save point 1 after it makes that one current, so a
    // respawn puts the car there.
    savePoints[0]->Enter();
    savePoints[1]->Enter();
    return ramp;
  }
};

TEST_F(GameManagerTest, SixFallsRespawnFiveTimesTwoSecondsAfterEachThenAskForRevive) {
  RampGameManager* ramp = Driving();
  // Read before the first fall, as the place where the car has to be after each respawn.
  const glm::vec3 savePoint = savePoints[1]->transform().position();
  for (int fall = 1; fall <= 5; ++fall) {
    // Moved again in each round, so the position check at the end of the loop cannot pass on what
    // the previous respawn left behind.
    car->transform().SetPosition({50, -40, 170});
    ramp->CarOutLevel();
    EXPECT_TRUE(ramp->IsReSpawn());
    EXPECT_FALSE(car->canControl()) << "fall " << fall;
    // The two waits bracket the 2 s delay: nothing has happened after 1.9 s, and the respawn is
    // done after 2.05 s.
    Seconds(1.9f);
    // The budget is taken at the respawn, not at the fall. For fall 1 it is still 6 - 1 = 5 during
    // the wait and 5 - 1 = 4 after it.
    EXPECT_EQ(ramp->AmountRespawn(), 6 - fall) << "not yet: the wait is 2 s";
    EXPECT_EQ(respawnEvents, fall - 1);
    Seconds(0.15f);
    EXPECT_EQ(ramp->AmountRespawn(), 5 - fall);
    EXPECT_EQ(respawnEvents, fall);
    EXPECT_FALSE(ramp->IsReSpawn());
    EXPECT_TRUE(car->canControl());
    EXPECT_EQ(car->transform().position(), savePoint);
  }
  LogCapture log;
  // The sixth fall meets a budget of 0, so it changes the state instead of starting the wait.
  ramp->CarOutLevel();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::ReviceContinue);
  EXPECT_TRUE(log.ContainsExact("StateChanged: Play --> ReviceContinue"));
  EXPECT_TRUE(ramp->IsReSpawn());
  // Longer than the 2 s wait, so a respawn that had been started by mistake would show up here.
  Seconds(3);
  EXPECT_EQ(respawnEvents, 5) << "no respawn without a revive";
  EXPECT_EQ(ramp->AmountRespawn(), 0);
}

TEST_F(GameManagerTest, AFallDuringTheWaitIsIgnored) {
  RampGameManager* ramp = Driving();
  ramp->CarOutLevel();
  Seconds(1);
  // One second into the first wait. If this fall counted, the 3 s that follow would be enough for
  // a second respawn, leaving 3 instead of 4.
  ramp->CarOutLevel();
  Seconds(3);
  EXPECT_EQ(ramp->AmountRespawn(), 4);
  EXPECT_EQ(respawnEvents, 1);
  // The ignored fall sends no analytics either.
  EXPECT_EQ(Events("level_died_all").size(), 1u);
}

TEST_F(GameManagerTest, FallsOutsidePlayAreIgnored) {
  RampGameManager* ramp = StartRamp(0, 4);  // Ready: the driver is not chosen yet
  ramp->CarOutLevel();
  EXPECT_FALSE(ramp->IsReSpawn());
  // Outlasts the respawn wait, so the full budget shows that no respawn was started in the
  // background.
  Seconds(3);
  EXPECT_EQ(ramp->AmountRespawn(), 5);
}

TEST_F(GameManagerTest, TheRespawnRunsOnRealTimeWhilePaused) {
  RampGameManager* ramp = Driving();
  ramp->CarOutLevel();
  // Pausing sets the time scale to 0, so a wait measured in scaled time would not end. The car
  // still has to be back after 2.1 s.
  GameStateManager::Pause();
  EXPECT_EQ(Time::timeScale(), 0);
  Seconds(2.1f);
  EXPECT_EQ(ramp->AmountRespawn(), 4);
  EXPECT_FALSE(ramp->IsReSpawn());
}

TEST_F(GameManagerTest, AReviveAddsThreeAndRespawnsLeavingTwoAndTheThirdFallAsksAgain) {
  RampGameManager* ramp = Driving();
  for (int fall = 0; fall < 5; ++fall) {
    ramp->CarOutLevel();
    // Each respawn has to finish before the next fall, because a fall during the wait is not
    // counted.
    Seconds(2.1f);
  }
  ramp->CarOutLevel();
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::ReviceContinue);
  // The revive screen after a watched ad.
  ramp->AddAmountRespawn();
  // The budget has to be raised first, since RespawnCar does nothing at 0. It acts at once,
  // without the 2 s wait: 0 + 3 - 1 = 2, and the flag left by the sixth fall is cleared.
  ramp->RespawnCar();
  // Back in Play before the next falls, which would otherwise be ignored.
  GameStateManager::Play();
  EXPECT_EQ(ramp->AmountRespawn(), 2);
  EXPECT_FALSE(ramp->IsReSpawn());
  // These two falls take the budget from 2 to 0, so the one after them asks for a revive again.
  for (int fall = 0; fall < 2; ++fall) {
    ramp->CarOutLevel();
    Seconds(2.1f);
  }
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  ramp->CarOutLevel();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::ReviceContinue);
}

TEST_F(GameManagerTest, RespawnWithoutBudgetDoesNothing) {
  RampGameManager* ramp = Driving();
  // Both fields are set directly to reach an empty budget without five falls. The flag starts as
  // true so that the test can see it is left untouched.
  ramp->amountRespawn = 0;
  ramp->isReSpawn = true;
  ramp->RespawnCar();
  EXPECT_EQ(ramp->AmountRespawn(), 0);
  EXPECT_TRUE(ramp->IsReSpawn());
  EXPECT_EQ(respawnEvents, 0);
}

// ---- analytics of falls -------------------------------------------------------------------------

TEST_F(GameManagerTest, AFallInSeasonZeroSendsTheAllAndThePerLevelEvent) {
  RampGameManager* ramp = Driving(0, 4);
  ramp->SetCharName("char_2");
  ramp->CarOutLevel();
  auto all = Events("level_died_all");
  ASSERT_EQ(all.size(), 1u);
  // The level is sent as season, underscore, level: season 0 and level 4 give "0_4".
  EXPECT_EQ(TextParam(all[0], "level"), "0_4");
  // The prefix ends with "_", and the format adds another before the season.
  auto perLevel = Events("level_died__0_4");
  ASSERT_EQ(perLevel.size(), 1u);
  EXPECT_EQ(TextParam(perLevel[0], "use_car"), "") << "nobody fills the car name";
  EXPECT_EQ(TextParam(perLevel[0], "use_char"), "char_2");
  // Matches the index of the last save point entered in Driving().
  EXPECT_EQ(TextParam(perLevel[0], "position_revive"), "1");
}

TEST_F(GameManagerTest, TheReviveEventsFollowTheSameRule) {
  RampGameManager* ramp = Driving(0, 9);
  // With no respawn left, the same call sends the level_revive events in place of the level_died
  // ones. The last check makes sure that one fall does not send both kinds.
  ramp->amountRespawn = 0;
  ramp->CarOutLevel();
  auto all = Events("level_revive_all");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(TextParam(all[0], "level"), "0_9");
  ASSERT_EQ(Events("level_revive__0_9").size(), 1u);
  EXPECT_EQ(TextParam(Events("level_revive__0_9")[0], "position_revive"), "1");
  EXPECT_TRUE(Events("level_died_all").empty());
}

struct FallEventCase {
  int season;
  int level;
  // Whether the per-level event is expected as well. The "all" event is expected in each case.
  bool perLevel;
};

TEST_F(GameManagerTest, OnlySeasonZeroLevelsUpToNineHaveThePerLevelEvents) {
  // 0_9 and 0_10 sit on both sides of the level limit, while 1_2 and 2_4 show that a low level
  // number is not enough outside season 0.
  const FallEventCase cases[] = {{0, 0, true}, {0, 9, true}, {0, 10, false}, {1, 2, false}, {2, 4, false}};
  RampGameManager* ramp = Driving(0, 4);
  for (const FallEventCase& c : cases) {
    // The event names come from the progress record at the time of the fall.
    ChooseLevel(c.season, c.level);
    AnalyticsService::ClearRecords();
    // Arms the manager again for each case. The previous fall left the flag set, which would make
    // the next one ignored, and a budget above 0 keeps the fall on the level_died events.
    ramp->isReSpawn = false;
    ramp->amountRespawn = 5;
    ramp->CarOutLevel();
    std::string level = std::to_string(c.season) + "_" + std::to_string(c.level);
    std::vector<std::string> names = EventNames();
    int perLevel = 0, all = 0;
    for (const std::string& n : names) {
      if (n == "level_died_all") ++all;
      // rfind from position 0 is a "starts with" test. The double underscore keeps
      // "level_died_all" out of this count.
      if (n.rfind("level_died__", 0) == 0) ++perLevel;
    }
    EXPECT_EQ(all, 1) << level;
    EXPECT_EQ(perLevel, c.perLevel ? 1 : 0) << level;
    // Stops the test before the next line indexes an empty list.
    ASSERT_FALSE(Events("level_died_all").empty());
    EXPECT_EQ(TextParam(Events("level_died_all")[0], "level"), level);
  }
}

// ---- repair -----------------------------------------------------------------------------------

TEST_F(GameManagerTest, RepairCountsOnlyAFullyWatchedAd) {
  RampGameManager* ramp = Driving();
  std::vector<std::pair<std::string, std::string>> asked;
  // The stub captures this by reference, so assigning a new value between the calls changes what
  // the next ad reports.
  AdEvent outcome = AdEvent::ShowFailed;
  GameplayServices::showVideoReward = [&](AdResult result, const std::string& placement, const std::string& item) {
    asked.emplace_back(placement, item);
    // Answers inside the call, so the effect of RepairCar can be checked as soon as it returns.
    result(outcome, AdType::Reward);
  };
  ramp->RepairCar();
  // Neither a failed ad nor one that was closed may touch the repair state, so the HUD list stays
  // empty after both.
  outcome = AdEvent::Close;
  ramp->RepairCar();
  EXPECT_TRUE(hud->repairStates.empty());
  outcome = AdEvent::ShowSuccess;
  ramp->RepairCar();
  ASSERT_EQ(hud->repairStates.size(), 1u);
  EXPECT_EQ(hud->repairStates[0], RepairState::None);
  // The ad is requested on each call, whatever the previous one reported.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], std::make_pair(std::string("Repair"), std::string("default")));
}

TEST_F(GameManagerTest, RepairThroughTheStartUpWiringWithNoAdsObjectChangesNothing) {
  RampGameManager* ramp = Driving();
  GameplayServices::Reset();  // the ad front itself, which has no object in this scene
  EXPECT_NO_THROW(ramp->RepairCar());
  // Gives an answer that comes some frames later the chance to arrive before the check.
  Frames(5);
  EXPECT_TRUE(hud->repairStates.empty());
}

TEST_F(GameManagerTest, RepairWithoutAnAdFrontChangesNothing) {
  RampGameManager* ramp = Driving();
  // Has to exist before the call, since the message it logs is part of what is checked.
  LogCapture log;
  ramp->RepairCar();
  EXPECT_TRUE(hud->repairStates.empty());
  EXPECT_TRUE(log.Contains("RepairCar"));
}

// ---- RateCount, reward cars and mode unlocks ----------------------------------------------------

struct RewardCase {
  // The value stored under COMPLETE_COUNT before the check runs.
  int rateCount;
  int unlockedCar;  // -1: none
};

TEST_F(GameManagerTest, RewardCarTable) {
  // Cars 2, 3, 4 (and 5) unlock by reward number 1, 2, 3; car 1 costs 3 coins.
  const RewardCase cases[] = {{0, -1}, {1, 2}, {2, 3}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {7, 4}, {8, -1}, {14, -1}};
  RampGameManager* ramp = StartRamp(0, 4);
  for (const RewardCase& c : cases) {
    // Without a fresh record the rows would add up: car 2 from count 1 would still be unlocked in
    // the row for count 2.
    progress->_userData = UserData();  // nothing won yet
    SettingsStore::SetInt(Constant::COMPLETE_COUNT, c.rateCount);
    ramp->CheckUnlockRewardCar();
    // All five cars are looked at, so a row also fails when a car is unlocked that should not be.
    // At count 7 car 4 has to be unlocked and car 5 not, although both belong to reward 3.
    for (int id = 1; id <= 5; ++id) {
      auto* item = GameDataManager::Instance()->GetItemData(ItemType::Car, id);
      EXPECT_EQ(progress->IsItemUnlocked(item), id == c.unlockedCar) << "RateCount " << c.rateCount << " car " << id;
    }
  }
}

TEST_F(GameManagerTest, AnOwnedRewardCarStaysAsItIs) {
  RampGameManager* ramp = StartRamp(0, 4);
  auto* item = GameDataManager::Instance()->GetItemData(ItemType::Car, 4);
  // Owned before count 7 is reached, the count that gives reward 3. The check must neither add the
  // car a second time nor move on to car 5.
  progress->SetUserItemUnlock(item);
  std::size_t carsBefore = progress->_userData.cars.size();
  SettingsStore::SetInt(Constant::COMPLETE_COUNT, 7);
  ramp->CheckUnlockRewardCar();
  EXPECT_EQ(progress->_userData.cars.size(), carsBefore);
  EXPECT_FALSE(progress->IsItemUnlocked(GameDataManager::Instance()->GetItemData(ItemType::Car, 5)))
      << "only the first car of reward 3 is given";
}

TEST_F(GameManagerTest, UnlockModePopupAtThreeAndFive) {
  for (int count = 0; count <= 11; ++count) {
    // The function is static and goes by the stored count, so no manager is needed here.
    SettingsStore::SetInt(Constant::COMPLETE_COUNT, count);
    EXPECT_EQ(GameManager::IsCanShowUnLockModePopup(), count == 3 || count == 5) << count;
  }
}

TEST_F(GameManagerTest, EachCompletionBringsTheLockedModesOneLevelCloser) {
  RampGameManager* ramp = StartRamp(0, 4);
  // Each call takes one level off both counters. FreeCity shows 2 after the first call and is
  // unlocked after the third; SpecialCity goes from 4 to 1 over the four calls.
  ramp->CheckUnlockGameMode();
  // Returns a copy found anew on each call, so the checks see the current numbers. A mode that is
  // not in the record comes back as a default UserModeData.
  auto mode = [&](ModeData::ModeType type) {
    for (auto& m : progress->_userData.modes)
      if (m.id == static_cast<int>(type)) return m;
    return UserModeData{};
  };
  EXPECT_EQ(mode(ModeData::ModeType::FreeCity).currentUnlockAmount, 2);
  EXPECT_EQ(mode(ModeData::ModeType::SpecialCity).currentUnlockAmount, 4);
  ramp->CheckUnlockGameMode();
  ramp->CheckUnlockGameMode();
  EXPECT_TRUE(progress->IsGameModeUnlocked(ModeData::ModeType::FreeCity));
  // One call more than FreeCity needs. Its counter has to stay at 0 and not go below, while
  // SpecialCity still counts down.
  ramp->CheckUnlockGameMode();
  EXPECT_TRUE(progress->IsGameModeUnlocked(ModeData::ModeType::FreeCity));
  EXPECT_EQ(mode(ModeData::ModeType::FreeCity).currentUnlockAmount, 0) << "an unlocked mode is left alone";
  EXPECT_EQ(mode(ModeData::ModeType::SpecialCity).currentUnlockAmount, 1);
}

TEST_F(GameManagerTest, WaitCompleteCountsOnceAndCompleteUnlocksTheRewardCarOfThatCount) {
  // One short of 7, so this finish reaches the count that gives reward 3, which is car 4.
  SettingsStore::SetInt(Constant::COMPLETE_COUNT, 6);
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  ramp->End();
  EXPECT_EQ(RateCount(), 7) << "counted at WaitComplete, saved at once";
  ramp->End();  // already WaitComplete: no second count
  EXPECT_EQ(RateCount(), 7);
  auto* reward3 = GameDataManager::Instance()->GetItemData(ItemType::Car, 4);
  // The count is already 7, but the car is given on entering Complete and not before.
  EXPECT_FALSE(progress->IsItemUnlocked(reward3));
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }, 600));
  EXPECT_TRUE(progress->IsItemUnlocked(reward3));
  // Entering Complete must not count the run a second time.
  EXPECT_EQ(RateCount(), 7);
}

TEST_F(GameManagerTest, TheFinishCameraStartsWithThePlayerCameraLens) {
  RampGameManager* ramp = StartRamp(0, 4);
  GameObject* camGo = GameObject::Create("PlayerCamera");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>()->fieldOfView = 72;
  auto* finish = GameObject::Create("FinishCam")->AddComponent<VirtualCamera>();
  ramp->_virtualCameraController = Ref<VirtualCamera>(finish);
  Play();
  ramp->End();
  // No frame runs between End() and this check, so the lens has to be copied within the call.
  EXPECT_FLOAT_EQ(finish->fieldOfView(), 72);
}

// ---- return to the menu --------------------------------------------------------------------------

TEST_F(GameManagerTest, ReturnToSelectModeLoadsTheMenuSetsMainAndOpensModeSelection) {
  // An empty scene is enough, but the name has to be in the build list to be loaded.
  SceneManager::AddToBuildList("MainMenu", [](Scene&) {});
  RampGameManager* ramp = StartRamp(0, 4);
  int opened = 0;
  GameplayServices::showSelectMode = [&] { ++opened; };
  LogCapture log;
  ramp->ReturnToSelectModeScreen();
  // The state and the screen change within the call, while the scene load is given up to 120
  // frames below.
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Main);
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(FramesUntil([] { return SceneManager::GetActiveScene() && SceneManager::GetActiveScene()->name() == "MainMenu"; }, 120));
  EXPECT_EQ(GameManager::Instance(), nullptr) << "the mode scene went with the single load";
}

TEST_F(GameManagerTest, ReturnToGarageOpensNoScreen) {
  RampGameManager* ramp = StartRamp(0, 4);
  int opened = 0;
  // The same counter as in the test above, here to show that this way back leaves it at 0.
  GameplayServices::showSelectMode = [&] { ++opened; };
  ramp->ReturnToGarage();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Main);
  EXPECT_EQ(opened, 0);
}

// ---- instance ----------------------------------------------------------------------------------

TEST_F(GameManagerTest, TheFirstManagerIsTheInstanceAndDisablingItMakesRoomForTheNext) {
  RampGameManager* first = StartRamp(0, 4);
  // Created while the first is active, so it must not take over the instance.
  auto* second = GameObject::Create("Second")->AddComponent<RampGameManager>();
  EXPECT_EQ(GameManager::Instance(), first);
  first->SetEnabled(false);
  // The second manager still exists, but it does not move up when the first is disabled. The place
  // stays empty until a new manager is created.
  EXPECT_EQ(GameManager::Instance(), nullptr);
  Frames(1);
  auto* third = GameObject::Create("Third")->AddComponent<RampGameManager>();
  EXPECT_EQ(GameManager::Instance(), third);
  (void)second;
}

TEST_F(GameManagerTest, PauseAndResumeSetTheTimeScale) {
  RampGameManager* ramp = StartRamp(0, 4);
  // Called without Play() before it, so pausing through the manager does not depend on a running
  // level.
  ramp->PauseGame();
  EXPECT_EQ(Time::timeScale(), 0);
  ramp->ResumeGame();
  EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace ramptest
