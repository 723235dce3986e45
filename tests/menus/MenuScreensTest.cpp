// The menu shell and its screens on the real scene: the completion popups by the finished-level
// counter, the level-complete screen's reward lines and coins, the ×3 offer, the revive offer
// with its count-down and game over, the mode and level selection with their level start.
#include <string>
#include <vector>

#include "data/GameConfig.h"
#include "ads/AdsManager.h"
#include "menus/LanguageTextRefresh.h"
#include "menus/MainMenuScreens.h"
#include "platform/core/Localization.h"
#include "platform/sim/AdNetwork.h"
#include "ads/native/AdmobNativeUI.h"
#include "Base/MainThreadDispatcher.h"
#include "menus/MenuTestSupport.h"
#include "platform/store/Storage.h"
#include "platform/vehicle/CarController.h"

namespace menutest {
namespace {

using Base::Tallowin::MainMissionGameData;
using Base::Tallowin::SubMissionGameData;

// Checks the menu screens from their plain text helpers up to whole screen flows. The first two
// tests call MissionTexts and RewardLines directly; the others run on MenuFixture's scene, where a
// test stores counters or progress, opens a screen or presses a button by name, and lets engine
// time pass before it reads the panel's status, because panels take time to open and close. Stored
// values have to be in place before the screen that reads them opens. The fixture's ad front
// answers a rewarded video inside the call itself, so coins and state can be checked straight
// after the press.
TEST(MissionTexts, MainAndSubMissionLines) {
  Localization::Load(std::filesystem::path(AIRTIME_TESTS_DIR) / ".." / "content" / "locale");
  // Times are seconds shown as mm:ss, so 90 reads 01:30. The third time target is not shown at
  // all: whatever its value, the line is "Complete level".
  MainMissionGameData time{Main::Time, {90, 120, 150}};
  EXPECT_EQ(MissionTexts::MainMission(time),
            (std::vector<std::string>{"Finish level in 01:30", "Finish level in 02:00", "Complete level"}));
  // Points are padded to three digits (2 becomes 002), and here the third line does keep its
  // number, unlike the time mission.
  MainMissionGameData points{Main::Point, {2, 14, 250}};
  EXPECT_EQ(MissionTexts::MainMission(points), (std::vector<std::string>{"Finish level with 002 points",
                                                                         "Finish level with 014 points",
                                                                         "Finish level with 250 points"}));
  struct Case {
    Sub type;
    float value;
    const char* line;
  };
  // Measured values take two decimals, counts at least two digits, and race time the mm:ss form:
  // 75 gives 01:15. None must give an empty line, not a placeholder.
  for (const Case& c : {Case{Sub::NitroMeter, 12.5f, "Nitro meter: 12.50m"}, Case{Sub::NitroPickup, 2, "Nitro Pickp: 02 times"},
                        Case{Sub::AirTime, 1.25f, "Air time: 1.25s"}, Case{Sub::RaceTime, 75, "Complete level in 01:15"},
                        Case{Sub::ObstacleCrash, 3, "Obstacle Crash: 03 times"},
                        Case{Sub::PerfectLevel, 1, "Complete level without respawn"}, Case{Sub::Drift, 10, "Drift: 10.00m"}, Case{Sub::None, 1, ""}})
    EXPECT_EQ(MissionTexts::SubMission(SubMissionGameData{c.type, c.value}), c.line) << ToString(c.type);
  // The string table is global, so it is emptied again for the tests that follow.
  Localization::Reset();
}

TEST(RewardLines, LevelRewardFirstThenEveryRecordButRaceTime) {
  auto lines = UILevelCompleteController::RewardLines(3500, {});
  ASSERT_EQ(lines.size(), 1u) << "no sub-missions: the level reward alone";
  EXPECT_EQ(lines[0].titleId, "REWARD_LEVEL");
  EXPECT_EQ(lines[0].amount, 3500);

  // Four records give three lines: RaceTime is dropped and the later ones close up, so Drift,
  // third in the input, lands at index 2 right behind air time.
  lines = UILevelCompleteController::RewardLines(
      1000, {{Sub::AirTime, 3.9f}, {Sub::RaceTime, 70}, {Sub::Drift, 12.7f}, {Sub::NitroPickup, 2}});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].titleId, "REWARD_AIR_TIME");
  // 3.9 pays 3; rounding to nearest would give 4 here and 13 for the drift below.
  EXPECT_EQ(lines[1].amount, 3) << "truncated";
  EXPECT_EQ(lines[2].titleId, "REWARD_DRIFT") << "titled like its neighbours, so that it is translated";
  EXPECT_EQ(lines[2].amount, 12);
  EXPECT_EQ(lines[3].titleId, "REWARD_NITRO_PICKUP");
}

class MenuScreensTest : public MenuFixture {};

TEST_F(MenuScreensTest, CompletionChainFollowsTheFinishedLevelCounter) {
  struct Case {
    int rateCount;
    int isRate;
    const char* popup;  // the popup that opens first, "" for none
  };
  // The stored flag matters only for some counts: at 4 the rating popup opens although isRate is
  // 1, while at 10 the same flag suppresses it. Counts 3 and 11 have no popup even with the flag
  // at 0.
  const Case cases[] = {{1, 0, "UIRewardUnlockCar"}, {2, 0, "UIRewardUnlockCar"}, {7, 0, "UIRewardUnlockCar"},
                        {4, 1, "UIRate"},            {10, 0, "UIRate"},           {15, 0, "UIRate"},
                        {10, 1, ""},                 {11, 0, ""},                 {3, 0, ""}};
  for (const Case& c : cases) {
    // Both keys are written on every pass, because the store still holds the previous row's
    // values.
    SettingsStore::SetInt("RateCount", c.rateCount);
    SettingsStore::SetInt("isRate", c.isRate);
    int done = 0;
    ui->ShowCompletePopup([&done] { ++done; });
    // Shown() is true only once the panel has reached IsShow, so the opening has to run out before
    // the status is read.
    Seconds(0.7f);
    UIAnim* rate = ui->UIRate->anim;
    UIAnim* car = ui->uiRewardUnlockCar->anim;
    std::string open = Shown(rate) ? "UIRate" : Shown(car) ? "UIRewardUnlockCar" : "";
    EXPECT_EQ(open, c.popup) << "RateCount " << c.rateCount << " isRate " << c.isRate;
    if (open.empty()) {
      EXPECT_EQ(done, 1) << "nothing to show: on at once";
      continue;
    }
    EXPECT_EQ(done, 0) << "the chain waits for the popup";
    // Closing also clears the shell for the next row; a popup left open would be taken for that
    // row's result.
    ASSERT_TRUE(Press("ButtonClose")) << c.rateCount;
    Seconds(0.7f);
    EXPECT_EQ(done, 1) << "on once the popup is closed, RateCount " << c.rateCount;
  }
}

TEST_F(MenuScreensTest, RewardCarPopupNamesTheRewardCarOfTheCount) {
  // 7 is one of the counts that lead to the car popup; the count also decides which car the
  // message names.
  SettingsStore::SetInt("RateCount", 7);
  ui->ShowCompletePopup({});
  Seconds(0.7f);
  ASSERT_TRUE(Shown(ui->uiRewardUnlockCar->anim));
  EXPECT_EQ(ui->uiRewardUnlockCar->message->text, "car 4 is yours: pick it in the garage.")
      << "the first Level car priced 3 (car 5 is priced 3 too)";
}

TEST_F(MenuScreensTest, RateSubmitStoresTheRating) {
  SettingsStore::SetInt("RateCount", 4);
  // Starting from 0 makes sure that the 1 read below was written by the press.
  SettingsStore::SetInt("isRate", 0);
  ui->ShowCompletePopup({});
  Seconds(0.7f);
  ASSERT_TRUE(Press("ButtonRate"));
  EXPECT_EQ(SettingsStore::GetInt("isRate", 0), 1) << "stored before the store's review has an outcome";
  Seconds(1.5f);  // the store's review card, then the popup closes
  EXPECT_TRUE(Hidden(ui->UIRate->anim));
}

TEST_F(MenuScreensTest, CompleteScreenCreditsWhatItShowsOnceAndTheBonusTriplesIt) {
  SettingsStore::SetInt("RateCount", 2);  // the finish makes it 3: no popup, but the mode unlock at the end
  // A balance other than zero shows that the reward is added to the coins and does not replace
  // them.
  progress->UpdateUserCoin(100);
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  savePoints[0]->Enter();
  // Both amounts have a fraction, so the expected 2 and 11 below hold only if the screen truncates
  // each one.
  ramp->UpdateSubMissionsProgress(Sub::AirTime, 2.6f);
  ramp->UpdateSubMissionsProgress(Sub::Drift, 11.2f);
  Seconds(50);
  Finish()->Finish();
  // Finish() does not lead to Complete at once, so the test waits for the state, for at most 600
  // frames.
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }, 600));
  Seconds(0.6f);
  ASSERT_TRUE(Shown(ui->UILevelCompleteRampMode)) << "ramp complete: the complete screen";
  auto* complete = ui->UILevelCompleteRampMode->GetComponent<UILevelCompleteController>();
  // Air time and drift truncated, the perfect run's 1; race time gives nothing.
  int expected = ramp->LevelReward() + 2 + 11 + 1;
  EXPECT_EQ(complete->totalReward, expected);
  EXPECT_EQ(progress->GetUserCoin(), 100 + expected) << "credited when the screen fills";
  // Level reward, air time, drift and the perfect run: race time must not add a fifth row.
  ASSERT_EQ(complete->rewardItems.size(), 4u);
  EXPECT_EQ(complete->rewardItems[0]->title->text, "Level Reward");
  EXPECT_FALSE(Visible(complete->btnNext)) << "the buttons come after 2 s";
  // Together with the 0.6 s above this is 2.8 s after Complete, past the 2 s delay of the buttons
  // and the end of the counting.
  Seconds(2.2f);
  EXPECT_EQ(complete->totalText->text, std::to_string(expected)) << "counted up to the total";
  EXPECT_EQ(complete->rewardItems[0]->reward->text, std::to_string(ramp->LevelReward()));
  Text* driftTitle = nullptr;  // the row of the 11 m drift
  // The row is found by the amount it shows, so the test does not depend on the order of the rows.
  // The amount must have finished counting by now, or no row would match.
  for (RewardItemController* item : complete->rewardItems)
    if (item->reward->text == "11") driftTitle = item->title;
  ASSERT_NE(driftTitle, nullptr);
  EXPECT_EQ(driftTitle->text, "Drift") << "titled like the other rows";
  // Installed before the switch to French: the title checked next is the same Text object as
  // before, so it has to be updated in place.
  LanguageTextRefresh::Install();
  Localization::SetCurrentLanguage("French");
  EXPECT_EQ(driftTitle->text, "Dérapage") << "and it follows a change of language";
  // The language is shared state and goes back to English before the flow continues.
  Localization::SetCurrentLanguage("English");
  auto earn = Events("earn_virtual_currency");
  ASSERT_EQ(earn.size(), 1u);

  ASSERT_TRUE(Press("ButtonNext"));
  Seconds(0.6f);
  ASSERT_TRUE(Shown(ui->UIBonusReward->anim));
  EXPECT_EQ(ui->UIBonusReward->x3Txt->text, std::to_string(3 * expected));
  // Guards against a second credit when the screen is left through Next.
  EXPECT_EQ(progress->GetUserCoin(), 100 + expected) << "the complete screen credited once";
  EXPECT_FALSE(Visible(ui->UIBonusReward->btnMissout)) << "miss-out comes after 1 s";
  Seconds(1.1f);
  EXPECT_TRUE(Visible(ui->UIBonusReward->btnMissout));
  ASSERT_TRUE(Press("ButtonX3"));
  EXPECT_EQ(videos, std::vector<std::string>{"VideoDoubleCoins"});
  // The complete screen has already paid one share, so the video adds two more. With a reward of
  // 1014 the balance goes from 1114 to 3142, which is 100 + 3 * 1014.
  EXPECT_EQ(progress->GetUserCoin(), 100 + 3 * expected);
  EXPECT_TRUE(Visible(ui->UIBonusReward->btnNext));
  EXPECT_FALSE(Visible(ui->UIBonusReward->btnX3));
  EXPECT_FALSE(Visible(ui->UIBonusReward->btnMissout));
}

TEST_F(MenuScreensTest, AnUnwatchedVideoPaysNothingAndLeavesTheOffer) {
  // The ad front reads this when the video is asked for, so it must be set before the press.
  videoAnswer = AdEvent::ShowFailed;
  GameStateManager::Main();
  ui->UIBonusReward->Show();
  Seconds(0.5f);
  // The offer is opened directly, without a finished level, so Init hands it the amount that the
  // complete screen would otherwise supply.
  ui->UIBonusReward->Init(1200);
  ASSERT_TRUE(Press("ButtonX3"));
  // Longer than the 1 s after which miss-out normally appears, so a hidden button means the reveal
  // was cancelled and is not just still pending.
  Seconds(1.5f);
  EXPECT_EQ(progress->GetUserCoin(), 0);
  EXPECT_TRUE(Visible(ui->UIBonusReward->btnX3));
  EXPECT_FALSE(Visible(ui->UIBonusReward->btnMissout)) << "the video's answer cancelled the reveal";
}

// The menu's sponsored card: filled when the menu comes up with native ads switched on, let go
// when the menu closes.
TEST_F(MenuScreensTest, TheMainMenuShowsItsNativeAdWhileItIsUp) {
  GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
  // Default settings and a new session keep ad state left by other tests out of this one.
  AdNetwork::SetSettings(AdNetworkSettings{});
  AdNetwork::ResetSession();
  // Has to be on before the menu is shown, since the card is filled as the menu comes up.
  AdsManager::gameConfig()->adUseNative = true;
  auto* menu = ui->MainMenuUI->gameObject()->GetComponent<UIMainMenuController>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->nativeAds, nullptr);
  GameStateManager::Main(true);
  ui->MainMenuUI->Show();
  // The ad takes a number of frames to arrive, so the test polls for its headline and prints the
  // native status if it never shows.
  ASSERT_TRUE(FramesUntil([&] { return Visible(menu->nativeAds->adHeadLine); }, 600))
      << "menu up: " << Visible(menu) << ", native status " << ToString(menu->nativeAds->status());
  EXPECT_EQ(menu->nativeAds->adHeadLine->text, "TEST AD : GOOGLE ADS");
  menu->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_FALSE(menu->nativeAds->containter->activeSelf()) << "closing the menu lets the ad go";
}

class ReviveTest : public MenuFixture {
 protected:
  // Uses up the five respawns of a run and falls once more. Each of the first five falls gets 2.1
  // s to finish its respawn before the next; after the sixth no time passes, so the caller sees
  // the state exactly as the fall left it.
  RampGameManager* SixthFall() {
    RampGameManager* ramp = StartRamp(0, 4);
    Play();
    savePoints[0]->Enter();
    for (int fall = 0; fall < 5; ++fall) {
      ramp->CarOutLevel();
      Seconds(2.1f);
    }
    ramp->CarOutLevel();
    return ramp;
  }
};

TEST_F(ReviveTest, ASixthFallOpensTheOfferAndItsCountDownEndsInGameOver) {
  SixthFall();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::ReviceContinue);
  UIReviveController* revive = ui->uiReviveRamp;
  Frames(2);
  EXPECT_EQ(revive->currentTxt->text, "5");
  // Seeded with the label just checked, so back() is valid on the first pass. Sampling every frame
  // and storing only changes yields each number once and would reveal a skipped or repeated one.
  std::vector<std::string> labels{"5"};
  for (int i = 0; i < 60 * 6; ++i) {
    Frames(1);
    if (labels.back() != revive->currentTxt->text) labels.push_back(revive->currentTxt->text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::GameOver);
  EXPECT_EQ(interstitials, std::vector<std::string>{"GameOver"}) << "once";
  EXPECT_TRUE(Shown(revive->anim)) << "it stays up as the game-over screen";
  EXPECT_FALSE(Visible(revive->btnRevive));
  EXPECT_TRUE(Visible(revive->btnRestart));
  EXPECT_TRUE(Visible(revive->btnHome));
  EXPECT_EQ(Events("level_failed_all").size(), 1u);
  // The second event carries season and level, here 0 and 4 as given to StartRamp.
  EXPECT_EQ(Events("level_failed__0_4").size(), 1u);
  ASSERT_TRUE(Press("ButtonRestart"));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Restart);
}

TEST_F(ReviveTest, AWatchedReviveGivesThreeRespawnsAndPlayGoesOn) {
  RampGameManager* ramp = SixthFall();
  Seconds(1);
  ASSERT_TRUE(Press("ButtonRevive"));
  EXPECT_EQ(videos, std::vector<std::string>{"Revive"});
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  // None were left after the sixth fall: 0 + 3 - 1 = 2.
  EXPECT_EQ(ramp->AmountRespawn(), 2) << "three more, one used at once";
  EXPECT_TRUE(car->canControl());
  // Longer than the whole five-second count, so a count still running would have reached GameOver
  // by now.
  Seconds(6);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "the count-down stopped";
  EXPECT_TRUE(interstitials.empty());
}

TEST_F(ReviveTest, AnUnwatchedReviveLetsTheCountDownGoOn) {
  videoAnswer = AdEvent::ShowFailed;
  SixthFall();
  Seconds(1);
  ASSERT_TRUE(Press("ButtonRevive"));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::ReviceContinue);
  // 1 s before the press plus 4.5 s is 5.5 s, just past the count of five. Had the failed video
  // restarted the count, it would still be running here.
  Seconds(4.5f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::GameOver);
}

class SelectionTest : public MenuFixture {};

TEST_F(SelectionTest, PlayLeadsThroughTheModeAndTheListToTheLevelDetail) {
  GameStateManager::Main();
  ui->MainMenuUI->Show();
  Seconds(0.5f);
  ASSERT_TRUE(Press("ButtonPlay"));
  Seconds(0.5f);
  ASSERT_TRUE(Shown(ui->UISelectMode));
  EXPECT_TRUE(Hidden(ui->MainMenuUI));
  ASSERT_TRUE(Press("ButtonModeDodaRamp"));
  Seconds(0.6f);
  ASSERT_TRUE(Shown(ui->UIModeRamp->anim));
  EXPECT_EQ(ui->UIModeRamp->title->text, "Dava Reri Mode");
  ASSERT_EQ(ui->UIModeRamp->levelBtns.size(), 12u);
  EXPECT_EQ(ui->UIModeRamp->levelBtns[0]->levelState, LevelState::Unlocked);
  EXPECT_EQ(ui->UIModeRamp->levelBtns[1]->levelState, LevelState::Locked);
  // Button names count from 0 while titles count from 1, so ButtonLevel0 opens "Level 1".
  ASSERT_TRUE(Press("ButtonLevel0"));
  Seconds(0.7f);
  ASSERT_TRUE(Shown(ui->UILevelDetail->anim));
  EXPECT_EQ(ui->UILevelDetail->title->text, "Level 1");
  EXPECT_EQ(ui->UILevelDetail->mainMissionTxt[0]->text, "Finish level in 01:00");
  EXPECT_EQ(ui->UILevelDetail->mainMissionTxt[2]->text, "Complete level");
  EXPECT_EQ(ui->UILevelDetail->subMissionTxt[0]->text, "Air time: 2.00s");
}

TEST_F(SelectionTest, ALockedLevelShakesAndCannotBePressedMeanwhile) {
  GameStateManager::Main();
  UserDataManager::Instance()->SetCurrentRampSeason(0);
  ui->UIModeRamp->Show();
  Seconds(0.6f);
  Button* locked = ui->UIModeRamp->levelBtns[3]->btn;
  // The click itself is accepted on a locked level; the refusal shows only in the shake and in the
  // detail panel staying closed.
  ASSERT_TRUE(locked->Click());
  EXPECT_FALSE(locked->interactable) << "shaking";
  Seconds(0.3f);
  EXPECT_FALSE(ui->UILevelDetail->anim->gameObject()->activeSelf());
  Seconds(0.4f);
  EXPECT_TRUE(locked->interactable) << "pressable again after the shake";
}

TEST_F(SelectionTest, AStarSeasonOpensWhenTheStarsReachItsPrice) {
  GameStateManager::Main();
  ChooseLevel(0, 0, 6);
  auto* season0 = progress->GetUserRampSeason(0);
  season0->totalStar = 0;
  // Season 1 of the test catalogue costs nothing: give it a price and stars to pay it.
  auto catalog = MakeCatalog();
  // The catalogue holds its ramp data through a shared pointer, so the test edits a copy and swaps
  // it in, leaving other holders of the original untouched.
  auto ramp = std::make_shared<Base::Tallowin::RampGameData>(*catalog.rampDatas);
  ramp->rampDatas[1].unlockType = Base::Tallowin::RampData::UnlockType::HasStar;
  ramp->rampDatas[1].unlockPrice = 5;
  catalog.rampDatas = ramp;
  GameDataManager::Instance()->SetCatalog(catalog);
  progress->SetCurrentRampSeason(1);
  ui->UIModeRamp->Show();
  Seconds(0.6f);
  EXPECT_EQ(ui->UIModeRamp->title->text, "City");
  EXPECT_FALSE(progress->IsRampSeasonUnlocked(1));
  EXPECT_TRUE(Visible(ui->UIModeRamp->unlockGuide)) << "a locked season says what it takes";
  EXPECT_EQ(ui->UIModeRamp->unlockGuide->unlockPriceTxt->text, "5");
  ui->UIModeRamp->Hide();
  Seconds(0.5f);
  // Exactly the price: reaching it is enough, it need not be exceeded. The list is hidden
  // meanwhile, so the new total is judged when it opens again.
  season0->totalStar = 5;
  progress->SaveData();
  ui->UIModeRamp->Show();
  Seconds(0.6f);
  EXPECT_TRUE(progress->IsRampSeasonUnlocked(1));
  EXPECT_FALSE(Visible(ui->UIModeRamp->unlockGuide));
  EXPECT_EQ(ui->UIModeRamp->levelBtns[0]->levelState, LevelState::Unlocked);
}

TEST_F(SelectionTest, LockedModesShowTheirConditionAndComingModesSaySo) {
  GameStateManager::Main();
  ui->UISelectMode->Show();
  Seconds(0.5f);
  // A snapshot taken once; has() searches this list and does not see texts that appear later.
  std::vector<std::string> texts = UiSystem::VisibleTexts();
  auto has = [&texts](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("Unlock after complete levels 3 times"));
  EXPECT_TRUE(has("Unlock after complete levels 5 times"));
  ASSERT_TRUE(Press("ButtonModeFreeCity"));
  Seconds(0.5f);
  EXPECT_TRUE(Hidden(ui->UIModeRamp->anim)) << "locked: nothing opens";
  // The click is logged even though the mode is locked.
  EXPECT_EQ(Events("screen_mode_click").size(), 1u);
  // Car Jump is here: its card starts a jump level (JumpEndScreensTest).
}

}  // namespace
}  // namespace menutest
