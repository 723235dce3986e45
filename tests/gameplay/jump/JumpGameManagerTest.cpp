// The jump mode's rules: the rating and pay-out tables, the HUD's read-outs, and on the shipped
// level with real physics the countdown, the touch-down before take-off, the judged landing,
// the unlock of the next level and the analytics.
#include <string>

#include <gtest/gtest.h>

#include "gameplay/hud/UIJumpGamePlayManager.h"
#include "gameplay/jump/JumpReward.h"
#include "gameplay/jump/JumpRunSupport.h"
#include "gameplay/jump/LevelJumpManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/vehicle/CarController.h"

namespace {

// One flight and what it must earn: distance in metres, air time in seconds, the rating, and the
// coins for each of the two. The total is expected to be the plain sum of both coin figures.
struct RewardCase {
  float distance;
  float seconds;
  FinishType rating;
  int distanceCoins;
  int timeCoins;
};

TEST(JumpReward, RatingAndPayOutFollowTheTables) {
  // The rows work out to 5 coins a metre and 10 a second for NotBad, 10 and 40 for Great, 20 and
  // 100 for Excellent. Fractions are cut, not rounded: 199.9 m is 999.5 and pays 999, and 399.99 m
  // is 3999.9 and pays 3999. The rows at 199.9, 200, 399.99 and 400 m pin both sides of each
  // band's edge.
  const RewardCase cases[] = {
      {199.9f, 3.0f, FinishType::NotBad, 999, 30},
      {0.0f, 0.0f, FinishType::NotBad, 0, 0},
      {200.0f, 1.0f, FinishType::Great, 2000, 40},
      {123.9f * 2, 2.5f, FinishType::Great, 2478, 100},
      {399.99f, 4.0f, FinishType::Great, 3999, 160},
      // A flight of exactly 400 m is rated: the Excellent band starts there.
      {400.0f, 5.0f, FinishType::Excellent, 8000, 500},
      {450.0f, 6.5f, FinishType::Excellent, 9000, 650},
  };
  for (const RewardCase& c : cases) {
    // The computed rating, not the expected one, goes into the pay-out calls, so a wrong band also
    // shows in the coin figures of the same row.
    FinishType rating = JumpReward::RatingForDistance(c.distance);
    EXPECT_EQ(rating, c.rating) << c.distance;
    EXPECT_EQ(JumpReward::DistanceCoins(rating, c.distance), c.distanceCoins) << c.distance;
    EXPECT_EQ(JumpReward::TimeCoins(rating, c.seconds), c.timeCoins) << c.distance;
    EXPECT_EQ(JumpReward::Total(rating, c.distance, c.seconds), c.distanceCoins + c.timeCoins);
  }
}

TEST(JumpReward, TheGreatLinesOfTheEndScreenAndTheUnratedPayNothing) {
  // By distance 123.9 m would only be NotBad, yet it is paid at the Great rate, 1239 and not 619.
  // The pay-out functions go by the rating they are given and do not work it out again.
  EXPECT_EQ(JumpReward::DistanceCoins(FinishType::Great, 123.9f), 1239);
  EXPECT_EQ(JumpReward::TimeCoins(FinishType::Great, 2.5f), 100);
  for (FinishType none : {FinishType::Fail, FinishType::None}) {
    // The same flight rated Excellent pays 9000 + 650, so the zero here can come only from the
    // rating.
    EXPECT_EQ(JumpReward::Total(none, 450, 6.5f), 0);
  }
  // Without a floor at zero, these figures would take 60 + 100 coins away from the player.
  EXPECT_EQ(JumpReward::Total(FinishType::Excellent, -3, -1), 0) << "nothing negative is paid";
}

TEST(JumpHud, ReadOutsAreFormattedAsThePlayerReadsThem) {
  // Minutes, seconds and milliseconds: 65.25 s is 1 min, 5 s and 250 ms. A countdown that has run
  // a little past zero must read as zero, without a minus sign.
  EXPECT_EQ(UIJumpGamePlayManager::FormatCounter(29.5f), "00:29:500");
  EXPECT_EQ(UIJumpGamePlayManager::FormatCounter(65.25f), "01:05:250");
  EXPECT_EQ(UIJumpGamePlayManager::FormatCounter(-2), "00:00:000");
  // Rounded to two decimals, unlike the coins, which are cut: 123.456 reads 123.46.
  EXPECT_EQ(UIJumpGamePlayManager::FormatDistance(123.456f), "x123.46m");
  EXPECT_EQ(UIJumpGamePlayManager::FormatTimeOnAir(6.5f), "6.50s");
}

// The first four tests take the car from Drive and steer the run by hand; the last two let the
// jump bot choose the driver and drive, so they must not call Drive as well.
class JumpFlow : public JumpRunTest {
 protected:
  // Level `level` up, the first driver in the first car (state Play); returns the car.
  CarController* Drive(int level = 0) {
    // Loading the scenes is not enough: the driver can be chosen only once the state is Ready and
    // the level's own manager exists. The wait allows 120 frames, two seconds of play.
    EnterJumpLevel(level);
    EXPECT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Ready && LevelJumpManager::Instance(); },
                            120));
    CarController* car = ChooseFirstDriverAndGetIn();
    // An ASSERT cannot be used in a function that returns a value, so a null car is passed back
    // and each test asserts on it before going on.
    EXPECT_NE(car, nullptr);
    if (car) car->externalInput = true;
    Frames(2);
    return car;
  }
};

TEST_F(JumpFlow, CountdownRunsFromTheStartGateOnlyInPlayAndItsEndAsksForARevive) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  JumpGameManager* jump = JumpGameManager::Instance();
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->CurrentMode(), GameManager::ModeType::CarJump);
  car->SetThrottleInput(1);
  // The wait ends on the frame the gate is noticed, so the second measured below starts from the
  // full countdown.
  ASSERT_TRUE(FramesUntil([&] { return jump->IsStart(); }, 60 * 10)) << "the car drove through the start gate";
  // The car is stopped on the run-up, because passing the end gate would end the countdown under
  // test.
  car->SetThrottleInput(0);
  car->SetBrakeInput(1);
  Seconds(1);
  EXPECT_NEAR(jump->CounterTime(), JumpGameManager::kStartTime - 1, 0.1f);

  GameStateManager::Pause();
  // Read after Pause, so no running frame lies between the two readings and they can be compared
  // exactly.
  const float paused = jump->CounterTime();
  Seconds(2);
  EXPECT_FLOAT_EQ(jump->CounterTime(), paused) << "pausing freezes the countdown";
  GameStateManager::Play();

  // Skips to the last half second; 0.6 s of play then carries the clock past zero.
  jump->SetTime(0.5f);
  Seconds(0.6f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::ReviceContinue);
  auto timeouts = Events("level_jump_timeout");
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(LevelOf(timeouts[0]), "JUMP_0");
  EXPECT_FALSE(car->canControl()) << "control is off during the offer";

  // The revive offer's success: 30 s more and the run goes on.
  car->SetCanControl(true);
  // The time is refilled before Play, so that the first running frame does not find an empty clock
  // and time out again.
  jump->SetTime(30);
  GameStateManager::Play();
  Seconds(1);
  EXPECT_NEAR(jump->CounterTime(), 29, 0.1f);
  // Still the one event from before: going on after a revive must not report the timeout twice.
  EXPECT_EQ(Events("level_jump_timeout").size(), 1u);
}

TEST_F(JumpFlow, ATouchDownBeforeTheEndGateIsAFailAndEndsInGameOver) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  JumpGameManager* jump = JumpGameManager::Instance();
  // Off the side of the run-up, far below: the landing ground is reached without take-off.
  car->Transport({40, 0, 150}, car->transform().rotation());
  // The end gate was never passed, so the touch-down is a Fail however far the car has travelled.
  ASSERT_TRUE(PlayUntil(GameState::WaitGameOver, 15));
  EXPECT_EQ(jump->FinishType(), FinishType::Fail);
  EXPECT_TRUE(jump->IsTriggered());
  // The wait above stopped on the first WaitGameOver frame, so 2.5 s must still be too early, and
  // one more second covers the 3 s mark.
  Seconds(2.5f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver) << "game over comes 3 s later";
  ASSERT_TRUE(PlayUntil(GameState::GameOver, 1));
  auto failed = Events("level_failed_all");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(LevelOf(failed[0]), "JUMP_0");
  EXPECT_EQ(UserDataManager::Instance()->GetHighestJumpModeLevel(), 0) << "a failed jump opens nothing";
}

TEST_F(JumpFlow, ACarBackedOffTheStartPadIsPutBackOnIt) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  JumpGameManager* jump = JumpGameManager::Instance();
  car->SetBrakeInput(1);  // held: reverse
  // Caught just below the pad, not after the long fall to the landing ground.
  ASSERT_TRUE(FramesUntil([&] { return jump->IsReSpawn(); }, 60 * 7)) << "the fall behind the pad is caught";
  // Released before the car is put back, or it would reverse off the pad again.
  car->SetBrakeInput(0);
  ASSERT_TRUE(FramesUntil([&] { return !jump->IsReSpawn(); }, 60 * 3));
  // An exact figure, so a single fall counted on several frames would be noticed.
  EXPECT_EQ(jump->AmountRespawn(), 4);
  EXPECT_GT(car->transform().position().y, -1.0f) << "back on the pad";
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  // Being caught behind the pad is not a landing: the jump stays unjudged and the run goes on.
  EXPECT_FALSE(jump->IsTriggered());
}

TEST_F(JumpFlow, ACarAtRestPastTheEndGateWithoutALandingIsABadJump) {
  CarController* car = Drive();
  ASSERT_NE(car, nullptr);
  JumpGameManager* jump = JumpGameManager::Instance();
  // As if through the end gate but stopped short of any landing ground: the countdown no longer
  // runs, so only the resting car can end the run.
  jump->SetJumping(true);
  // No throttle was given, so the car is at rest from the start. One second short of the limit
  // nothing may happen; the end must then come within the next three.
  Seconds(JumpGameManager::kStrandedTime - 1);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "a short stop is not the end";
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::WaitGameOver; }, 60 * 3));
  EXPECT_EQ(jump->FinishType(), FinishType::Fail);
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::GameOver; }, 60 * 5))
      << "the bad-jump screen with its way on follows";
}

TEST_F(JumpFlow, AFlightIsJudgedOnceCompletesAfterTheCarStandsAndOpensTheNextLevel) {
  // Drive is not used here: the bot gets a driver into a car by itself, which is what brings the
  // state to Play.
  EnterJumpLevel(0);
  StartJumpBot(JumpAutopilot::Style::Boosted);
  ASSERT_TRUE(PlayUntil(GameState::Play, 10));
  JumpGameManager* jump = JumpGameManager::Instance();
  ASSERT_TRUE(PlayUntil(GameState::WaitComplete, 90));
  // Copied on the first WaitComplete frame, to be compared with the live values after the car has
  // bounced and slid on.
  const float distance = jump->Distance(), airTime = jump->CurrentPlayTime();
  EXPECT_EQ(jump->FinishType(), JumpReward::RatingForDistance(distance));
  // The scene's jump HUD shows the frozen flight and the rating picture.
  auto* hud = dynamic_cast<UIJumpGamePlayManager*>(GameplayHud::Instance());
  ASSERT_NE(hud, nullptr);
  // Both sides use the same formatter, so this checks which numbers are shown; the format itself
  // is covered by the JumpHud test.
  EXPECT_EQ(hud->distanceTxt->text, UIJumpGamePlayManager::FormatDistance(distance));
  EXPECT_EQ(hud->timeOnAirTxt->text, UIJumpGamePlayManager::FormatTimeOnAir(airTime));
  EXPECT_TRUE(hud->distanceTxt->gameObject()->activeInHierarchy());
  EXPECT_FALSE(hud->counterTimerTxt->gameObject()->activeInHierarchy()) << "the countdown went at the end gate";
  GameObject* picture = jump->FinishType() == FinishType::Excellent ? hud->excellentImg.get()
                        : jump->FinishType() == FinishType::Great  ? hud->greatImg.get()
                                                                   : hud->notBadImg.get();
  EXPECT_TRUE(picture->activeSelf());
  EXPECT_FALSE(hud->failImg->activeSelf());
  ASSERT_NE(jump->cameraFinish.get(), nullptr) << "the finish camera stands at the landing";
  EXPECT_LT(glm::distance(jump->cameraFinish->transform().position(), jump->ActivePlayerCar()->transform().position()), 80);
  EXPECT_EQ(UserDataManager::Instance()->GetHighestJumpModeLevel(), 1) << "the next jump level opens at WaitComplete";

  // The bounce and the slide change nothing: the measure is frozen and judged once.
  Seconds(1);
  EXPECT_FLOAT_EQ(jump->Distance(), distance);
  EXPECT_FLOAT_EQ(jump->CurrentPlayTime(), airTime);
  ASSERT_TRUE(FramesUntil([&] { return jump->isFinish; }, 60 * 20)) << "the wreck comes to rest";
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete);
  // Together with the next wait this places Complete between 2.9 and 3.2 s after the car came to
  // rest.
  Seconds(2.9f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete);
  ASSERT_TRUE(PlayUntil(GameState::Complete, 0.3f)) << "Complete 3 s after the car stands";

  auto starts = Events("level_start_all"), wins = Events("level_win_all");
  // Counted at the very end of the run, so an event sent again on a later frame would be caught.
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(LevelOf(starts[0]), "JUMP_0");
  EXPECT_EQ(LevelOf(wins[0]), "JUMP_0");
}

TEST_F(JumpFlow, FinishingTheLastJumpLevelOpensNothingFurther) {
  // Levels count from 0, and level 5 is already open before the run. A win that simply added one
  // would leave 6 here.
  UserDataManager::Instance()->SetHighestJumpModeLevel(5);
  EnterJumpLevel(5);
  StartJumpBot(JumpAutopilot::Style::TopSpeed);
  ASSERT_TRUE(PlayUntil(GameState::WaitComplete, 90));
  EXPECT_EQ(UserDataManager::Instance()->GetHighestJumpModeLevel(), 5);
  EXPECT_EQ(Events("level_win_all").size(), 1u);
}

}  // namespace
