// The screens that close a car jump: the success screen's pay-out lines and total by the
// rating tables, the five-times offer, the revive offer's count-down and its 30 s, the game
// over's 100 coins, the next level wrapping to the first, and the keys on each of them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Base/TimerController.h"
#include "data/Tallowin/JumpGameData.h"
#include "gameplay/jump/JumpGameManager.h"
#include "menus/JumpEndScreens.h"
#include "menus/JumpLevelList.h"
#include "menus/MenuTestSupport.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"

namespace menutest {
namespace {

// Opens the screens that follow a car jump and checks what they show, what they pay and where
// their buttons and keys lead. Landed stands in for the jump itself: it creates a manager, writes
// distance, air time and rating into it and enters Play, after which a test shows a screen and
// lets its animations run. The success, bonus and revive screens are reached through the fixture's
// ui, and payments are read as differences in the coins held by progress.
class JumpEndTest : public MenuFixture {
 protected:
  JumpGameManager* jump = nullptr;

  void SetUp() override {
    MenuFixture::SetUp();
    Catalog catalog = MakeCatalog();
    auto levels = std::make_shared<JumpGameData>();
    // Six levels, numbered 0 to 5, so 5 is the last one and the level after it is 0.
    for (int i = 0; i < 6; ++i) {
      LevelData level;
      level.levelID = i;
      levels->levelDatas.push_back(level);
    }
    catalog.jumpModeDatas = levels;
    GameDataManager::Instance()->SetCatalog(catalog);
  }

  // A jump landed `distance` m away after `seconds` in the air, rated by the tables.
  void Landed(float distance, float seconds, FinishType rating) {
    jump = GameObject::Create("JumpGameManager")->AddComponent<JumpGameManager>();
    // The new manager gets its first frame before the values are written, so its start-up cannot
    // overwrite them.
    Frames(1);
    jump->distance = distance;
    jump->currentPlayTime = seconds;
    jump->_finishType = rating;
    GameStateManager::Play();
  }

  UIJumpSuccessController* Success() { return ui->UILevelCompleteJumpMode->GetComponent<UIJumpSuccessController>(); }
  UIBonusJumpMode* Bonus() { return ui->UIBonusJumpMode->GetComponent<UIBonusJumpMode>(); }
  UIReviveJumpModeController* Revive() { return ui->uiReviveJump->GetComponent<UIReviveJumpModeController>(); }
  // Sends one navigation sample to whatever has the focus: submit stands for Return, cancel for
  // Esc.
  static void Key(bool submit) {
    NavigationSample nav;
    (submit ? nav.submit : nav.cancel) = true;
    UiSystem::ProcessNavigation(nav);
  }
};

TEST_F(JumpEndTest, TheSuccessScreenPaysItsTwoLinesByTheRatingAndCreditsTheTotalOnce) {
  Landed(123.9f, 2.5f, FinishType::Great);
  const int before = progress->GetUserCoin();
  ui->UILevelCompleteJumpMode->Show();
  Seconds(1);
  EXPECT_FALSE(Visible(Success()->btnNext)) << "the buttons wait 2 s";
  Seconds(1.5f);
  ASSERT_EQ(Success()->rewardItems.size(), 2u);
  EXPECT_EQ(Success()->rewardItems[0]->title->text, "Distance ");
  // The Great rating pays 10 coins a metre here: 123.9 m gives 1239. With 100 for the time in the
  // air the total is 1339.
  EXPECT_EQ(Success()->rewardItems[0]->reward->text, "1239");
  EXPECT_EQ(Success()->rewardItems[1]->title->text, "Time On Air ");
  EXPECT_EQ(Success()->rewardItems[1]->reward->text, "100");
  EXPECT_EQ(Success()->totalRewardTxt->text, "1339");
  EXPECT_EQ(progress->GetUserCoin(), before + 1339);
  auto earn = Events("earn_virtual_currency");
  ASSERT_EQ(earn.size(), 1u);
  EXPECT_TRUE(Visible(Success()->btnNext));
  EXPECT_EQ(UiSystem::Focused(), Success()->btnNext) << "Return goes on";
  // The screen stays open for three more seconds to show that the count-up does not pay again.
  Seconds(3);
  EXPECT_EQ(progress->GetUserCoin(), before + 1339) << "credited once";
}

TEST_F(JumpEndTest, AFailOrAnUnratedJumpPaysTwoLinesOfNothing) {
  for (FinishType rating : {FinishType::Fail, FinishType::None}) {
    // Distance and time are well above zero, so the zeros below come from the rating and not from
    // an empty jump.
    Landed(450, 6.5f, rating);
    const int before = progress->GetUserCoin();
    ui->UILevelCompleteJumpMode->Show();
    Seconds(2.5f);
    ASSERT_EQ(Success()->rewardItems.size(), 2u);
    EXPECT_EQ(Success()->rewardItems[0]->reward->text, "0");
    EXPECT_EQ(Success()->rewardItems[1]->reward->text, "0");
    EXPECT_EQ(Success()->totalReward, 0);
    EXPECT_EQ(progress->GetUserCoin(), before);
    ui->UILevelCompleteJumpMode->Hide();
    // Removes this round's manager, as Landed creates a new one for the next rating.
    GameObject::Destroy(jump->gameObject());
    Seconds(1);
  }
}

TEST_F(JumpEndTest, NextOpensTheFiveTimesOfferAndItsVideoPaysFourTimesMore) {
  Landed(50, 0, FinishType::NotBad);  // 250 + 0 coins
  ui->UILevelCompleteJumpMode->Show();
  Seconds(2.5f);
  ASSERT_TRUE(Press("ButtonNext"));
  Seconds(1.5f);
  ASSERT_TRUE(Shown(ui->UIBonusJumpMode));
  // 50 m at 5 coins each make 250, and five times that is 1250.
  EXPECT_EQ(Bonus()->x5Txt->text, "1250");
  EXPECT_TRUE(Visible(Bonus()->btnMissout)) << "miss-out shows after 1 s";
  // Read after the success screen has credited its 250, so the video adds only the other four
  // parts, 1000.
  const int before = progress->GetUserCoin();
  ASSERT_TRUE(Press("ButtonX5"));
  EXPECT_EQ(videos.back(), "VideoDoubleCoins");
  EXPECT_EQ(progress->GetUserCoin(), before + 1000);
  EXPECT_EQ(Bonus()->totalReward, 1250);
  EXPECT_TRUE(Visible(Bonus()->btnNext));
  EXPECT_FALSE(Visible(Bonus()->btnX3));
}

TEST_F(JumpEndTest, AVideoThatDoesNotPayLeavesTheTotalAlone) {
  videoAnswer = AdEvent::ShowFailed;
  // The offer is opened directly, without a jump or a success screen; Init hands it the total that
  // would otherwise come from there.
  Bonus()->Show();
  Bonus()->Init(500);
  Seconds(1.5f);
  EXPECT_EQ(Bonus()->x5Txt->text, "2500");
  const int before = progress->GetUserCoin();
  ASSERT_TRUE(Press("ButtonX5"));
  EXPECT_EQ(progress->GetUserCoin(), before);
  EXPECT_EQ(Bonus()->totalReward, 500);
}

TEST_F(JumpEndTest, TheNextLevelWrapsToTheFirstAndBecomesCurrentOnlyOnceLoaded) {
  progress->SetCurrentJumpModeLevel(2);
  EXPECT_EQ(NextJumpLevel(), 3);
  progress->SetCurrentJumpModeLevel(5);
  // Level 5 is the last of the six, so the next one wraps to 0 and not to 6.
  EXPECT_EQ(NextJumpLevel(), 0);
  Bonus()->Show();
  Bonus()->Init(10);
  Seconds(1.5f);
  ASSERT_TRUE(Press("ButtonMissout"));
  auto clicks = Events("screen_bonus_click");
  ASSERT_FALSE(clicks.empty());
  // Asking for the next level does not move the progress. It stays at 5 until that level's scene
  // has loaded.
  EXPECT_EQ(progress->GetCurrenJumpModeLevel(), 5) << "no level scene has loaded here";
}

TEST_F(JumpEndTest, TheGameOverScreenPaysOneHundredEachTimeItOpens) {
  Landed(0, 0, FinishType::Fail);
  const int before = progress->GetUserCoin();
  ui->UILevelOverJumpMode->Show();
  Seconds(1);
  auto* bad = ui->UILevelOverJumpMode->GetComponent<UIJumpBadController>();
  // A flat 100, although the jump has neither distance nor time.
  EXPECT_EQ(bad->totalRewardTxt->text, "100");
  EXPECT_EQ(progress->GetUserCoin(), before + 100);
  EXPECT_EQ(UiSystem::Focused(), bad->btnReplay);
  ui->UILevelOverJumpMode->Hide();
  Seconds(1);
  ui->UILevelOverJumpMode->Show();
  Seconds(1);
  // The payment belongs to the opening of the screen, so showing it a second time pays a second
  // 100.
  EXPECT_EQ(progress->GetUserCoin(), before + 200);
}

TEST_F(JumpEndTest, TheReviveCountDownEndsInOneGameOverWithSkipAndTheGameOverScreenBeside) {
  Landed(0, 0, FinishType::None);
  int gameOvers = 0;
  // Counts entries into the game-over state, which the final state alone could not tell from
  // asking twice. The callback refers to the local counter, so it is removed at the end.
  auto token = GameStateManager::OnGameStateChanged.Add([&](GameState current, GameState, const std::any&) {
    if (current == GameState::GameOver) ++gameOvers;
  });
  GameStateManager::Revice(false);
  Seconds(1);
  ASSERT_TRUE(Shown(ui->uiReviveJump));
  EXPECT_TRUE(Visible(Revive()->btnRevive));
  EXPECT_FALSE(Visible(Revive()->btnSkip));
  // Long enough for the count-down to run out without a press.
  Seconds(5);
  EXPECT_EQ(gameOvers, 1);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::GameOver);
  EXPECT_FALSE(Visible(Revive()->btnRevive));
  EXPECT_TRUE(Visible(Revive()->btnSkip));
  EXPECT_EQ(interstitials.back(), "GameOver");
  EXPECT_TRUE(Shown(ui->UILevelOverJumpMode));
  ASSERT_TRUE(Press("ButtonSkip"));  // the game-over screen's, on top: on to the next level
  Seconds(1);
  EXPECT_EQ(gameOvers, 1) << "game over was asked for once";
  EXPECT_TRUE(Hidden(ui->uiReviveJump)) << "the offer leaves with the game-over screen";
  GameStateManager::OnGameStateChanged.Remove(token);
}

TEST_F(JumpEndTest, ARevivedRunGoesOnWithThirtySecondsOnTheClock) {
  Landed(0, 0, FinishType::None);
  // Empties the clock first, so the 30 seconds found below can only come from the revive.
  jump->SetTime(0);
  GameStateManager::Revice(false);
  Seconds(1);
  ASSERT_TRUE(Shown(ui->uiReviveJump));
  // No button is named, so the video requested next also shows that the offer opens with Revive in
  // focus.
  Key(true);  // Return on the focused Revive
  EXPECT_EQ(videos.back(), "Revive");
  EXPECT_FLOAT_EQ(jump->CounterTime(), 30);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

TEST_F(JumpEndTest, TheCarJumpCardStartsTheHighestJumpLevelAndTheDebugModeOpensTheList) {
  GameStateManager::Main();
  progress->SetHighestJumpModeLevel(3);
  ui->UISelectMode->Show();
  Seconds(0.5f);
  // Begins just before the press, so the log lines of the set-up are not searched.
  LogCapture log;
  ASSERT_TRUE(Press("ButtonModeCarJump"));
  EXPECT_TRUE(log.Contains("JUMP_LV3")) << "the highest jump level is asked for";
  Seconds(0.7f);
  EXPECT_FALSE(Shown(ui->uiComingSoon->anim));
  EXPECT_TRUE(Hidden(ui->UISelectMode));

  DebugModeOn(true);
  ui->UISelectMode->Show();
  Seconds(0.5f);
  ASSERT_TRUE(Press("ButtonModeCarJump"));
  Seconds(1.5f);
  ASSERT_TRUE(Shown(ui->UIModeJump->anim));
  ASSERT_EQ(ui->UIModeJump->levelBtns.size(), 6u);
  // Levels up to the highest reached are open, so with 3 as the highest, 3 is unlocked and 4 is
  // the first locked one.
  EXPECT_EQ(ui->UIModeJump->levelBtns[3]->levelState, LevelState::Unlocked);
  EXPECT_EQ(ui->UIModeJump->levelBtns[4]->levelState, LevelState::Locked);
  EXPECT_TRUE(ui->UIModeJump->levelBtns[3]->btn->isDefault) << "the focus opens on the highest level";
  Key(false);  // Esc: back to the mode selection
  Seconds(1);
  EXPECT_TRUE(Shown(ui->UISelectMode));
}

}  // namespace
}  // namespace menutest
