// The city manager and its end screens on the shipped city: event pay-outs by the table, the
// run's end with and without an interstitial due ("RateCount" once either way), the wait
// screen, the coin offers with their pay-outs and time-outs, the next run without a reload,
// and a restart from the pause panel.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/UIAnim.h"
#include "gameplay/city/CityRunSupport.h"
#include "gameplay/vehicles/CarsManager.h"
#include "platform/vehicle/CarController.h"
#include "menus/CityAutopilot.h"
#include "menus/CityEndScreens.h"
#include "menus/MainMenuScreens.h"
#include "menus/UIInstance.h"
#include "platform/core/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace {

using Sub = Base::Tallowin::SubMissionGameData::ESubMissionType;

// Adds the menu screens to the city run and replaces the ad services with recorders, so a test
// decides how a reward video ends and can see which placements were asked for.
class SPCityFixture : public CityRunTest {
 protected:
  UIInstance* ui = nullptr;
  AdEvent videoAnswer = AdEvent::ShowSuccess;
  bool videoAnswers = true;
  std::vector<std::string> videos, interstitials;

  void SetUp() override {
    // Has to come first, because the base clears SettingsStore and would wipe the finish count and
    // rating flag written further down.
    CityRunTest::SetUp();
    Localization::Load(std::filesystem::path(AIRTIME_TESTS_DIR) / ".." / "content" / "locale");
    GameObject* root = GameObject::Create("UIRoot");
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<Canvas>();
    root->AddComponent<UIAnimManager>();
    ui = UIInstance::Create();
    GameplayServices::showVideoReward = [this](AdResult result, const std::string& placement, const std::string&) {
      videos.push_back(placement);
      if (result && videoAnswers) result(videoAnswer, AdType::Reward);
    };
    // Records the placement and gives no result, so the end of a run can't depend on an answer
    // from the interstitial.
    GameplayServices::showInterstitial = [this](AdResult, const std::string& placement, const std::string&, bool) {
      interstitials.push_back(placement);
    };
    // Past the reward cars and the rating prompt: the run goes straight to its coin offer.
    SettingsStore::SetInt(Constant::COMPLETE_COUNT, 10);
    SettingsStore::SetInt(Constant::IS_RATED, 1);
    Frames(2);
  }
  void TearDown() override {
    // The service callbacks capture this and must be gone before the fixture is.
    GameplayServices::Reset();
    CityRunTest::TearDown();
    Localization::Reset();
  }

  static SPCityGameManager* City() { return SPCityGameManager::Instance(); }
  static int Coins() { return UserDataManager::Instance()->GetUserCoin(); }
  // True only once the show animation has finished: a panel still sliding in is IsShowing and
  // doesn't count. A null panel counts as not shown.
  static bool Shown(UIAnim* panel) { return panel && panel->status() == UIAnimStatus::IsShow; }
  // The coin offer now up (x2 or x3), or null.
  UIExtraBonusController* Offer() const {
    for (UIAnim* a : {ui->UIX2Coins, ui->UIX3Coins})
      if (Shown(a)) return a->GetComponent<UIExtraBonusController>();
    return nullptr;
  }
  // Ends the run now and waits for its coin offer.
  UIExtraBonusController* EndRunToOffer() {
    // Leaves about three frames on the clock, so the run ends through its normal countdown. Null
    // comes back if no offer appears within 600 frames, so callers must check the result.
    City()->counterTime = 0.05f;
    EXPECT_TRUE(FramesUntil([this] { return Offer() != nullptr; }, 600)) << "no coin offer came";
    return Offer();
  }
};

TEST_F(SPCityFixture, BannerPayOutsFollowTheTable) {
  ASSERT_TRUE(EnterCity());
  struct Case {
    Sub type;
    float value;
    int coins;
  };
  // Drift pays 5 per unit and air time 100, cut down to whole coins: 5 x 12.35 = 61.75 gives 61,
  // and 100 x 1.234 = 123.4 gives 123. Amounts below one coin pay 0, and the other two types pay
  // nothing whatever their value.
  const Case cases[] = {{Sub::Drift, 12.35f, 61}, {Sub::AirTime, 1.234f, 123}, {Sub::Drift, 0.19f, 0},
                        {Sub::AirTime, 0.009f, 0}, {Sub::NitroMeter, 5, 0}, {Sub::ObstacleCrash, 3, 0}};
  for (const Case& c : cases) {
    int before = Coins();
    City()->HideEvent(c.type, c.value);
    EXPECT_EQ(Coins() - before, c.coins) << "type " << static_cast<int>(c.type) << " value " << c.value;
  }
}

TEST_F(SPCityFixture, ThreeAirReportsMakeOneBannerThatPaysForTheirSum) {
  ASSERT_TRUE(EnterCity());
  int before = Coins();
  // Reports of one type join the banner already up instead of opening new ones: 3 x 0.4 = 1.2, and
  // 1.2 x 100 = 120 coins.
  for (int i = 0; i < 3; ++i) City()->UpdateEvent(Sub::AirTime, 0.4f);
  auto* hud = UISPCityGamePlayManager::Instance();
  ASSERT_EQ(hud->eventsShowerController->eventGOs.size(), 1u);
  auto* banner = dynamic_cast<EventAirTimeSPCity*>(hud->eventsShowerController->eventGOs[0].get());
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->rewardMoneyTxt->text, "+120");
  EXPECT_EQ(Coins(), before) << "nothing is paid before the banner retires";
  // Enough for the banner to retire, which is the moment the coins are added. Its icons are still
  // in flight then and are gone two seconds later.
  Seconds(3.1f);
  EXPECT_EQ(Coins() - before, 120);
  EXPECT_GT(hud->FlyingIcons(), 0) << "the paying banner flies its coins to the counter";
  Seconds(2);
  EXPECT_EQ(hud->FlyingIcons(), 0) << "every icon lands and goes";
}

TEST_F(SPCityFixture, RunLengthComesFromTheRemoteValue) {
  // Set before entering, because the run takes its length when it starts. The base fixture puts
  // the old value back.
  Constant::SPCITY_PLAY_SESSION_TIME = 90;
  ASSERT_TRUE(EnterCity());
  EXPECT_NEAR(City()->counterTime, 90, 0.5f);
  Seconds(10);
  EXPECT_NEAR(City()->counterTime, 80, 0.5f);
}

TEST_F(SPCityFixture, EndWithoutAnAdDueCompletesAtOnceCountingOnce) {
  ASSERT_TRUE(EnterCity());
  std::vector<GameState> seen;
  int token = GameStateManager::OnGameStateChanged.Add([&seen](GameState s, GameState, const std::any&) { seen.push_back(s); });
  City()->End();
  // 0.9 s is still inside the second that End() leaves, and 0.2 s more goes past it.
  Seconds(0.9f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "End() leaves one second";
  Seconds(0.2f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
  // The handler writes into a local vector, so it has to leave the static list before the test
  // returns.
  GameStateManager::OnGameStateChanged.Remove(token);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), GameState::WaitComplete), 0);
  EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 11);
}

TEST_F(SPCityFixture, EndWithAnAdDueWaitsAnnouncesTheAdAndCompletes) {
  // Makes an interstitial due, which sends the end of the run through WaitComplete. The base
  // fixture resets this hook for other tests.
  SPCityGameManager::isTimeToShowAds = [] { return true; };
  ASSERT_TRUE(EnterCity());
  City()->counterTime = 0.05f;
  ASSERT_TRUE(PlayUntil(GameState::WaitComplete, 1));
  // The finish is counted on entering WaitComplete, 10 to 11. The later Complete must not count it
  // again.
  EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 11);
  Frames(30);
  ASSERT_TRUE(Shown(ui->UIWaitSPCity));
  auto* wait = ui->UIWaitSPCity->GetComponent<UIWaitCompleteSPCityController>();
  EXPECT_EQ(wait->txtTimeShowAds->text, "Ads shows in 3s...");
  Seconds(1);
  EXPECT_EQ(wait->txtTimeShowAds->text, "Ads shows in 2s...");
  // The ad is held back while the countdown runs and is requested once, by the time Complete is
  // reached.
  EXPECT_TRUE(interstitials.empty());
  ASSERT_TRUE(PlayUntil(GameState::Complete, 3));
  EXPECT_EQ(interstitials, std::vector<std::string>{"EndSessionSPCity"});
  EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 11) << "counted at the wait, not again";
  Frames(40);
  EXPECT_FALSE(Shown(ui->UIWaitSPCity));
}

TEST_F(SPCityFixture, OfferPayOutsAndTheNextRunWithoutAReload) {
  ASSERT_TRUE(EnterCity());
  Scene* level = SceneManager::GetSceneByName("SpecialCityLevel");
  struct Case {
    const char* button;
    AdEvent answer;
    int x2, x3;
  };
  // Declining pays the plain 2000 on either offer. Watching the video pays 2000 x 2 = 4000 or 2000
  // x 3 = 6000. Which offer comes up isn't fixed here, so each case carries both amounts.
  const Case cases[] = {{"ButtonNo", AdEvent::ShowSuccess, 2000, 2000}, {"ButtonYes", AdEvent::ShowSuccess, 4000, 6000}};
  for (const Case& c : cases) {
    videoAnswer = c.answer;
    UIExtraBonusController* offer = EndRunToOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(City()->isCountDown) << "the clock waits for the offer";
    bool triple = offer->_multipleType == UIExtraBonusController::MultipleType::X3;
    EXPECT_EQ(offer->txtReward->text, triple ? "2000 x3" : "2000 x2");
    // Lets the panel settle before the click. The balance is read after this wait, so only the
    // answer's own coins are measured.
    Frames(40);
    int before = Coins();
    ASSERT_TRUE(UiSystem::ClickButton(c.button)) << c.button;
    Frames(2);
    EXPECT_EQ(Coins() - before, triple ? c.x3 : c.x2) << c.button;
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    EXPECT_TRUE(City()->isCountDown);
    EXPECT_NEAR(City()->counterTime, Constant::SPCITY_PLAY_SESSION_TIME, 0.2f) << "a fresh run";
    // The same Scene pointer as before the first run shows that the level was kept and not loaded
    // again.
    EXPECT_EQ(SceneManager::GetSceneByName("SpecialCityLevel"), level) << "the same city, not reloaded";
    // Leaves time for the answered offer to go away. One still at IsShow would be taken by
    // EndRunToOffer for the next run's offer.
    Frames(60);
  }
}

TEST_F(SPCityFixture, TheFirstRunShowsTheNewCarAndThenTheCoinOffer) {
  // Undoes the fixture's count of 10, which skips the reward car, so this run counts as the first
  // finish.
  SettingsStore::SetInt(Constant::COMPLETE_COUNT, 0);
  ASSERT_TRUE(EnterCity());
  City()->counterTime = 0.05f;
  ASSERT_TRUE(PlayUntil(GameState::Complete, 1));
  ASSERT_TRUE(FramesUntil([this] { return Shown(ui->uiRewardUnlockCar->anim); }, 120)) << "the first finish brings a car";
  Frames(20);
  ASSERT_TRUE(UiSystem::ClickButton("ButtonClose"));
  ASSERT_TRUE(FramesUntil([this] { return Offer() != nullptr; }, 240)) << "the coin offer follows the new car";
  // Checked again a second later, because the closing car panel must not take the offer down with
  // it.
  Frames(60);
  ASSERT_NE(Offer(), nullptr) << "and stays up";
}

TEST_F(SPCityFixture, BothOffersStayUpUntilAnswered) {
  ASSERT_TRUE(EnterCity());
  for (int multiple : {2, 3}) {
    City()->counterTime = 0.05f;
    ASSERT_TRUE(PlayUntil(GameState::Complete, 1));
    Frames(2);
    // Takes down whichever offer the run opened by itself, even one still animating, so the next
    // call alone decides which panel is up. The forced flag makes Hide act whatever the panel's
    // status.
    for (UIAnim* a : {ui->UIX2Coins, ui->UIX3Coins}) if (Shown(a) || a->isAnimation()) a->Hide({}, true);
    Frames(30);
    UISPCityGamePlayManager::showCoinOffer(multiple, {});
    Frames(90);
    UIExtraBonusController* offer = Offer();
    ASSERT_NE(offer, nullptr) << "x" << multiple;
    EXPECT_EQ(offer->_multipleType == UIExtraBonusController::MultipleType::X3 ? 3 : 2, multiple);
    ASSERT_TRUE(UiSystem::ClickButton("ButtonNo"));
    Frames(30);
  }
}

TEST_F(SPCityFixture, AFailedVideoKeepsTheOfferAndTheTimeOutDeclinesIt) {
  ASSERT_TRUE(EnterCity());
  videoAnswer = AdEvent::ShowFailed;
  UIExtraBonusController* offer = EndRunToOffer();
  ASSERT_NE(offer, nullptr);
  Frames(40);
  int before = Coins();
  // The video reports ShowFailed, so no coins are paid and the very same offer must stay on
  // screen.
  ASSERT_TRUE(UiSystem::ClickButton("ButtonYes"));
  Frames(2);
  EXPECT_EQ(Coins(), before);
  EXPECT_EQ(Offer(), offer) << "a video not watched to the end leaves the offer up";
  // With no further answer the offer runs out and counts as declined, paying the plain 2000 and
  // returning to Play.
  Seconds(Constant::SPCITY_UI_REWARD_TIME_REMAIN);
  EXPECT_EQ(Coins() - before, 2000) << "left alone, the offer is declined";
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

TEST_F(SPCityFixture, AVideoThatNeverAnswersGivesTheGameBack) {
  ASSERT_TRUE(EnterCity());
  videoAnswers = false;
  UIExtraBonusController* offer = EndRunToOffer();
  ASSERT_NE(offer, nullptr);
  Frames(40);
  int before = Coins();
  ASSERT_TRUE(UiSystem::ClickButton("ButtonYes"));
  // Covers the wait for the video's answer, then the offer's own time-out, plus a second to spare.
  // The result matches a declined offer, so a silent ad service can't hold the player on this
  // screen.
  Seconds(UIRewardsBase::kAdAnswerSeconds + Constant::SPCITY_UI_REWARD_TIME_REMAIN + 1);
  EXPECT_EQ(Coins() - before, 2000);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

TEST_F(SPCityFixture, RestartFromThePauseStartsTheRunAgainOnTheSpawnSlot) {
  ASSERT_TRUE(EnterCity());
  Seconds(5);
  GameStateManager::Pause();
  Frames(2);
  // Asked for from Pause after five seconds of play. Within three frames the state must be Play
  // again with a full clock.
  GameStateManager::Restart();
  Frames(3);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "the city never stays in Restart";
  EXPECT_NEAR(City()->counterTime, Constant::SPCITY_PLAY_SESSION_TIME, 0.2f);
  CarsSpecialCityManager* lot = CarsSpecialCityManager::instance();
  glm::vec3 car = City()->ActivePlayerCar()->transform().position();
  // Only X and Z are compared, so the car's height while it settles on its wheels doesn't matter.
  EXPECT_LT(glm::distance(glm::vec2(car.x, car.z), glm::vec2(lot->carSpawnPosition->transform().position().x,
                                                              lot->carSpawnPosition->transform().position().z)),
            2.0f);
}

TEST_F(SPCityFixture, MenuBotPlaysTwoRunsAnswersTheOffersAndLeavesByTheGarage) {
  Constant::SPCITY_PLAY_SESSION_TIME = 30;
  ASSERT_TRUE(EnterCity());
  // Watching begins together with the balance reading below, so the recorded payments can be added
  // up against the change in coins.
  WatchPayments();
  int before = Coins();
  auto* bot = GameObject::Create("MenuBot")->AddComponent<CityAutopilot>();
  bot->runsPerLeg = 2;
  // Allows 120 seconds for two 30 s runs, leaving the rest for the end screens and the way out to
  // the menu.
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Main; }, 60 * 120))
      << "the bot never left the city";
  EXPECT_EQ(bot->runsDone(), 2);
  EXPECT_EQ(bot->legsDone(), 1);
  EXPECT_EQ(SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0), 12) << "one count per run";
  int banners = 0, offers = 0, paid = 0;
  for (const Payment& p : payments) {
    paid += p.coins;
    // Banner payments are recognised by type and checked against the table. What is left is told
    // apart by amount: 2000, 4000 or 6000 is an answered offer, and anything else must be a pickup
    // of 10.
    if (p.type == Sub::Drift || p.type == Sub::AirTime) {
      ++banners;
      int table = static_cast<int>(std::trunc((p.type == Sub::Drift ? 5 : 100) * p.total));
      EXPECT_EQ(p.coins, table);
    } else if (p.coins == 2000 || p.coins == 4000 || p.coins == 6000) {
      ++offers;
    } else {
      EXPECT_EQ(p.coins, 10) << "a coin pickup";
    }
  }
  EXPECT_EQ(offers, 2) << "one offer pay-out per run";
  EXPECT_GT(banners, 2);
  // The recorded payments must add up to the whole change in balance, so coins that reached the
  // record unannounced would show here.
  EXPECT_EQ(Coins() - before, paid);
}

}  // namespace
