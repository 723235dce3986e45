// The plain read-out HUD in a ramp run: it registers the level's bar on Play, shows the state,
// speed, coins, respawns and missions, and runs the stunt banners (3 at most, retiring 3 s
// after the last report and handing their totals to the mode manager).
#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/ramp/RampTestSupport.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace ramptest {
namespace {

// Records what the read-out reports when a banner retires. The override does not call the base, so
// the manager's own handling of the event does not run in these tests.
class HideEventRamp : public RampGameManager {
 public:
  std::vector<std::pair<Sub, float>> hidden;
  void HideEvent(ESubMissionType type, float value) override { hidden.emplace_back(type, value); }
};

class GameplayReadoutTest : public RampFixture {
 protected:
  void SetUp() override {
    RampFixture::SetUp();
    // Has to be set before a test calls StartRamp, so that the run is built with the read-out as
    // its HUD.
    useReadout = true;
  }
  // Looks for a part of a visible text, so a check can leave out digits that depend on the frame
  // timing.
  static bool Shows(const std::string& text) {
    auto texts = UiSystem::VisibleTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }
};

TEST_F(GameplayReadoutTest, ItIsTheSceneHudAndShowsTheRun) {
  RampGameManager* ramp = StartRamp(0, 4);
  EXPECT_EQ(GameplayHud::Instance(), readout);
  progress->UpdateUserCoin(250);
  Play();
  // Level 4 has a time mission, so the time bar is the one switched on and then taken over by the
  // manager.
  EXPECT_TRUE(readout->timeMissionProgress->gameObject()->activeSelf());
  EXPECT_FALSE(readout->pointMissionProgress->gameObject()->activeSelf());
  EXPECT_EQ(ramp->mainMissionProgressController.get(), readout->timeMissionProgress.get());
  EXPECT_EQ(ramp->subMissionsProgressController.get(), readout->subMissions.get());
  // A frame has to run for the texts to follow the run.
  Frames(1);
  EXPECT_TRUE(Shows("State: Play"));
  EXPECT_TRUE(Shows("Coins 250"));
  EXPECT_TRUE(Shows("Respawns X5"));
  EXPECT_TRUE(Shows("0 km/h"));
  EXPECT_TRUE(Shows("Time mission: 60.00 / 90.00 / 120.00"));
  EXPECT_TRUE(Shows("[ ] AirTime 0.00 / 2.00"));
  savePoints[0]->Enter();
  // Counts because the start line was passed just before. 2.5 reaches the target of 2, so the box
  // changes from "[ ]" to "[x]".
  ramp->UpdateSubMissionsProgress(Sub::AirTime, 2.5f);
  Seconds(1);
  EXPECT_TRUE(Shows("[x] AirTime 2.50 / 2.00"));
  // The last digit is left open because a second made of frames does not end on an exact value.
  EXPECT_TRUE(Shows("00:01:0")) << "the time bar counts";
  savePoints[1]->Enter();
  Frames(1);
  EXPECT_TRUE(Shows("CHECKPOINT"));
  Seconds(1);
  EXPECT_FALSE(Shows("CHECKPOINT"));
}

TEST_F(GameplayReadoutTest, ABannerAddsUpAndRetiresThreeSecondsAfterItsLastReport) {
  HideEventRamp* ramp = StartRamp<HideEventRamp>(0, 4);
  Play();
  savePoints[0]->Enter();
  // The reports come 1 s apart, less than the 3 s limit, so they go to one banner: 3 x 0.4 = 1.2.
  for (int i = 0; i < 3; ++i) {
    ramp->UpdateSubMissionsProgress(Sub::AirTime, 0.4f);
    Seconds(1);
  }
  ASSERT_EQ(readout->Banners().size(), 1u);
  EXPECT_TRUE(Shows("AirTime 1.20s"));
  // The loop already ended with 1 s of waiting, so this makes 2.9 s since the last report and the
  // next step 3.1 s.
  Seconds(1.9f);
  EXPECT_TRUE(ramp->hidden.empty()) << "2.9 s after the last report";
  Seconds(0.2f);
  ASSERT_EQ(ramp->hidden.size(), 1u);
  EXPECT_EQ(ramp->hidden[0].first, Sub::AirTime);
  // The manager gets the total of the banner, not the last report of 0.4.
  EXPECT_NEAR(ramp->hidden[0].second, 1.2f, 1e-5);
  EXPECT_TRUE(readout->Banners().empty());
}

TEST_F(GameplayReadoutTest, AFourthKindRetiresTheOldestAndRaceTimeHasNoBanner) {
  HideEventRamp* ramp = StartRamp<HideEventRamp>(0, 4);
  Play();
  savePoints[0]->Enter();
  // Five reports leave three banners and retire none, so PerfectLevel gets no banner either.
  for (Sub type : {Sub::NitroMeter, Sub::NitroPickup, Sub::AirTime, Sub::RaceTime, Sub::PerfectLevel})
    ramp->UpdateSubMissionsProgress(type, 1);
  EXPECT_EQ(readout->Banners().size(), 3u);
  EXPECT_TRUE(ramp->hidden.empty());
  // The three places are taken, so ObstacleCrash pushes out NitroMeter and then Drift pushes out
  // NitroPickup. Both are handed over at once, with no frame in between.
  ramp->UpdateSubMissionsProgress(Sub::ObstacleCrash, 2);
  ramp->UpdateSubMissionsProgress(Sub::Drift, 3);
  ASSERT_EQ(ramp->hidden.size(), 2u);
  EXPECT_EQ(ramp->hidden[0].first, Sub::NitroMeter);
  EXPECT_EQ(ramp->hidden[1].first, Sub::NitroPickup);
  std::vector<Sub> live;
  for (const auto& b : readout->Banners()) live.push_back(b.missionType);
  // The banners are kept from oldest to newest, which decides the one to go next.
  EXPECT_EQ(live, (std::vector<Sub>{Sub::AirTime, Sub::ObstacleCrash, Sub::Drift}));
}

TEST_F(GameplayReadoutTest, WithTheScenesOwnBarsTheMissionLineShowsTheirProgress) {
  // The read-out then brings no controllers of its own. The two created below have to be there
  // before Play(), when the manager takes them over.
  readoutWithControllers = false;
  RampGameManager* ramp = StartRamp(0, 4);
  GameObject::Create("MainMissionBar")->AddComponent<MissionTimeProgressController>();
  auto* subs = GameObject::Create("SubMissions")->AddComponent<SubMissionsProgressController>();
  Play();
  EXPECT_EQ(ramp->subMissionsProgressController.get(), subs);
  savePoints[0]->Enter();
  Seconds(1);
  EXPECT_TRUE(Shows("now 00:01:0"));
  EXPECT_EQ(readout->GetComponentsInChildren<SubMissionsProgressController>(true).size(), 0u);
}

TEST(GameplayReadoutText, BannerTexts) {
  EXPECT_EQ(GameplayReadout::BannerText(Sub::NitroMeter, 12.5f), "x12.50m");
  // Pickups are cut to a whole number, 2.9 to 2, while distances are rounded to two digits, 7.456
  // to 7.46.
  EXPECT_EQ(GameplayReadout::BannerText(Sub::NitroPickup, 2.9f), "x2");
  EXPECT_EQ(GameplayReadout::BannerText(Sub::ObstacleCrash, 3), "x3");
  EXPECT_EQ(GameplayReadout::BannerText(Sub::AirTime, 1.2f), "1.20s");
  EXPECT_EQ(GameplayReadout::BannerText(Sub::Drift, 7.456f), "7.46m");
}

TEST_F(GameplayReadoutTest, TheRepairStateShowsUntilRepaired) {
  StartRamp(0, 4);
  Play();
  readout->SetRepairStatus(RepairState::Alert);
  Frames(1);
  EXPECT_TRUE(Shows("REPAIR"));
  readout->SetRepairStatus(RepairState::None);
  Frames(1);
  EXPECT_FALSE(Shows("REPAIR"));
}

TEST_F(GameplayReadoutTest, EscapePausesThePlayAndResumesIt) {
  StartRamp(0, 4);
  Play();
  auto press = [this] {  // as the runner feeds a key: a new input frame, then the event
    Input::BeginFrame();
    Input::InjectKey(KeyCode::Escape, true);
    Frames(1);
    Input::BeginFrame();
    // The release gets an input frame of its own, so the second call is a new press and not a key
    // still held.
    Input::InjectKey(KeyCode::Escape, false);
    Frames(1);
  };
  press();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  press();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(GameplayReadoutTest, EnterLeavesACompletedRunForTheMenu) {
  StartRamp(0, 4);
  Play();
  // Set directly, without the finish and its delays, because only the way out of Complete matters
  // here.
  GameStateManager::Complete();
  Frames(1);
  EXPECT_TRUE(Shows("Enter: back to the menu"));
  Input::BeginFrame();
  Input::InjectKey(KeyCode::Return, true);
  Frames(1);
  EXPECT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Main; }, 300));
}

}  // namespace
}  // namespace ramptest
