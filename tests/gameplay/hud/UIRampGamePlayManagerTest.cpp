// The ramp HUD in a ramp run: the repair button's blink table, the event banners (count-up, at
// most three, retirement after 3 s of quiet and the pay-out), the main-mission budget, the
// checkpoint banner, the wrong-way alert, the respawn count, pausing by key and by focus loss,
// the touch controls feeding the driving input, and the layout above the banner ad.
#include <algorithm>
#include <string>
#include <vector>

#include "Base/AdsSettings.h"
#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "ads/ui/AdsBannerArea.h"
#include "gameplay/hud/EventContentController.h"
#include "gameplay/hud/EventsShowerController.h"
#include "gameplay/hud/HudTestInput.h"
#include "gameplay/hud/MainMissionWidget.h"
#include "gameplay/hud/OnScreenControl.h"
#include "gameplay/ramp/RampTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Localization.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace ramptest {
namespace {

// Replaces the ramp's own handling of a retired banner with a record: the override does not call
// the base, so the tests see exactly which totals were handed over and in what order.
class PayingRamp : public RampGameManager {
 public:
  // One entry for each HideEvent call, in call order, so the size shows that a banner paid once
  // and the positions show which left first.
  std::vector<std::pair<Sub, float>> hidden;
  void HideEvent(ESubMissionType type, float value) override { hidden.emplace_back(type, value); }
};

// Fixture for a ramp run with its HUD. A test calls StartRamp, where the state is still Ready, and
// then Play; savePoints[0]->Enter() crosses the start line where the test needs the run to be on.
class UIRampGamePlayManagerTest : public RampFixture {
 protected:
  void SetUp() override {
    RampFixture::SetUp();
    // The checks compare against Tr() results and finished sentences, so the texts have to be
    // loaded before the HUD writes them.
    Localization::Load();
    useRampHud = true;
  }
  void TearDown() override {
    // Input and screen size are global. A test that stops half way may leave a key held or a small
    // window behind, so both are put back before the base tears the scene down.
    Input::Reset();
    Screen::SetSize(1920, 1080);
    RampFixture::TearDown();
  }
  // Matches a part of a text, so "under 01:00" is found inside a longer sentence. A false result
  // therefore means that no visible text contains the words at all.
  static bool Shows(const std::string& text) {
    auto texts = UiSystem::VisibleTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }
  // Depth first, the parent before its children, and the first match wins when a name occurs
  // twice. Inactive objects are searched too, which lets a test find a widget and then check that
  // it is hidden.
  static GameObject* Find(Transform& t, const std::string& name) {
    if (t.gameObject()->name() == name) return t.gameObject();
    for (Transform* child : t.children())
      if (GameObject* found = Find(*child, name)) return found;
    return nullptr;
  }
  // Null when the HUD has no widget of that name. Callers that use the result directly rely on the
  // name being right.
  GameObject* Widget(const std::string& name) const { return Find(rampHud->transform(), name); }
  // The centre of a widget in screen pixels.
  static glm::vec2 ScreenCentre(GameObject* go) {
    // Brings the rectangles up to date first; a widget that was just switched on or moved could
    // otherwise be measured at its old place.
    UiSystem::UpdateLayout();
    auto* rt = go->GetComponent<RectTransform>();
    // WorldRect is in canvas units while the pointer works in pixels. At a scale of 2, a centre at
    // (100, 50) becomes pixel (200, 100).
    float scale = go->GetComponentInParent<Canvas>()->ScaleFactor();
    return rt->WorldRect().center() * scale;
  }
  // The raw pointers belong to the HUD and are good only while it lives.
  std::vector<Image*> RepairPictures() const {
    std::vector<Image*> out;
    for (auto& r : rampHud->imgRepair) out.push_back(r.get());
    return out;
  }
};

// ---- repair button --------------------------------------------------------------------------

TEST_F(UIRampGamePlayManagerTest, TheRepairButtonBlinksByTheTable) {
  struct Case {
    RepairState state;
    glm::vec3 colour;
    float period;      // seconds of one fade
    bool loops;
  };
  const Case cases[] = {
      {RepairState::Alert, {0xF1 / 255.0f, 0x38 / 255.0f, 0x38 / 255.0f}, 0.5f, true},
      {RepairState::Waring, {0xF1 / 255.0f, 0xE8 / 255.0f, 0x38 / 255.0f}, 1.0f, true},
  };
  StartRamp(0, 4);
  Play();
  ASSERT_GE(rampHud->imgRepair.size(), 2u) << "the button's plate and its icon blink together";
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.state));
    // Setting a state that is already set changes nothing, so going through None makes sure that
    // each case starts a new blink from opaque.
    rampHud->SetRepairStatus(RepairState::None);
    rampHud->SetRepairStatus(c.state);
    for (Image* img : RepairPictures()) {
      EXPECT_NEAR(img->color.r, c.colour.r, 1e-3);
      EXPECT_NEAR(img->color.g, c.colour.g, 1e-3);
      EXPECT_NEAR(img->color.b, c.colour.b, 1e-3);
      EXPECT_NEAR(img->color.a, 1, 1e-3) << "opaque at the start of a fade";
    }
    // The fade runs from 1 down to 0.3, so half a period gives 1 - 0.7 * 0.5 = 0.65.
    Seconds(c.period / 2);
    for (Image* img : RepairPictures()) EXPECT_NEAR(img->color.a, 0.65f, 0.03f) << "halfway to 0.3, linear";
    // Now 1.1 periods in. A fade that jumps back to opaque has done a tenth of its second pass and
    // stands at 0.93; one that ran back and forth would stand at 0.37, well outside the tolerance.
    Seconds(c.period * 0.6f);
    for (Image* img : RepairPictures())
      EXPECT_NEAR(img->color.a, 1 - 0.7f * 0.1f, 0.03f) << "restarted from opaque after one fade";
  }
}

TEST_F(UIRampGamePlayManagerTest, TheSameRepairStateTwiceChangesNothingAndNoneStopsAtFullOpacity) {
  StartRamp(0, 4);
  Play();
  rampHud->SetRepairStatus(RepairState::Alert);
  // 0.3 s and then 0.1 s make 0.4 of the 0.5 s fade, or 0.8 of the way: alpha 0.44. Had the second
  // call restarted the blink, it would be only 0.2 of the way, at 0.86.
  Seconds(0.3f);
  rampHud->SetRepairStatus(RepairState::Alert);
  Seconds(0.1f);
  Image* img = rampHud->imgRepair.front().get();
  EXPECT_NEAR(img->color.a, 1 - 0.7f * 0.8f, 0.03f) << "the blink went on, not restarted";
  rampHud->SetRepairStatus(RepairState::None);
  // Longer than one whole Alert fade, so a blink still running would have changed the colour again
  // by the time it is compared exactly.
  Seconds(0.7f);
  for (Image* i : RepairPictures()) EXPECT_EQ(i->color, glm::vec4(1, 1, 1, 1)) << "white and steady";
}

TEST_F(UIRampGamePlayManagerTest, TheRepairButtonAsksTheModeForARewardedRepair) {
  std::vector<std::string> placements;
  // Stands in for the rewarded video: it notes the placement and never reports a result, so the
  // test covers the request and not the repair itself.
  GameplayServices::showVideoReward = [&](AdResult, const std::string& placement, const std::string&) {
    placements.push_back(placement);
  };
  StartRamp(0, 4);
  Play();
  // The repair button belongs to the car's controls, so these have to be showing before it can
  // take a click.
  rampHud->SwitchControl(false);
  EXPECT_TRUE(rampHud->btnRepair->Click());
  EXPECT_EQ(placements, std::vector<std::string>{"Repair"});
}

// ---- event banners --------------------------------------------------------------------------

TEST_F(UIRampGamePlayManagerTest, ABannerCountsUpAndRetiresThreeSecondsAfterItsLastReportPayingItsTotal) {
  PayingRamp* ramp = StartRamp<PayingRamp>(0, 4);
  Play();
  savePoints[0]->Enter();
  EventsShowerController* stack = rampHud->eventsShowerController.get();
  // The reports add up: 3 * 0.4 = 1.2 s. Each one also starts the quiet time afresh; counted from
  // the first report, the banner would be gone before the check at 2.9 s.
  for (int i = 0; i < 3; ++i) {
    ramp->UpdateSubMissionsProgress(Sub::AirTime, 0.4f);
    Seconds(1);
  }
  ASSERT_EQ(stack->eventGOs.size(), 1u);
  EventContentController* banner = stack->eventGOs[0].get();
  EXPECT_EQ(banner->contentTxt->text, "1.20s");
  EXPECT_TRUE(Shows("Air time"));
  // The loop ended 1 s after the last report, so this makes 2.9 s, and the 0.2 s below makes 3.1
  // s: the two checks stand on either side of the 3 s limit.
  Seconds(1.9f);
  EXPECT_TRUE(ramp->hidden.empty()) << "2.9 s after the last report";
  Seconds(0.2f);
  ASSERT_EQ(ramp->hidden.size(), 1u);
  EXPECT_EQ(ramp->hidden[0].first, Sub::AirTime);
  EXPECT_NEAR(ramp->hidden[0].second, 1.2f, 1e-5);
  EXPECT_TRUE(stack->eventGOs.empty());
  // The banner has left the list, but its object lives on while it fades, so it can still be
  // reached here. The Ref turns false once the object is destroyed, which a raw pointer could not
  // show.
  Ref<GameObject> gone(banner->gameObject());
  Seconds(1.1f);
  EXPECT_FALSE(gone) << "faded out over 1 s, then destroyed";
  EXPECT_EQ(ramp->hidden.size(), 1u) << "paid once";
}

TEST_F(UIRampGamePlayManagerTest, AFourthKindRetiresTheOldestAndNewBannersEnterAtTheTop) {
  PayingRamp* ramp = StartRamp<PayingRamp>(0, 4);
  Play();
  savePoints[0]->Enter();
  EventsShowerController* stack = rampHud->eventsShowerController.get();
  // The first three kinds fill the stack to its limit. The two without a banner come last, so if
  // either took a row it would push out the oldest and show up in the recorded pay-outs.
  for (Sub type : {Sub::NitroMeter, Sub::NitroPickup, Sub::AirTime, Sub::RaceTime, Sub::PerfectLevel})
    ramp->UpdateSubMissionsProgress(type, 1);
  EXPECT_EQ(stack->eventGOs.size(), 3u) << "race time and perfect level have no banner";
  EXPECT_TRUE(ramp->hidden.empty());
  // Lets the slide come to rest, because the top row is compared exactly below.
  Seconds(0.6f);
  // Gives the whole anchored position. Rows run downwards from 0, so an older banner has a smaller
  // y.
  auto y = [](EventContentController* b) { return b->GetComponent<RectTransform>()->anchoredPosition; };
  EXPECT_EQ(y(stack->GetEventGo(Sub::AirTime)), glm::vec2(0, 0)) << "the newest on the top row, slid in";
  EXPECT_LT(y(stack->GetEventGo(Sub::NitroPickup)).y, 0);
  EXPECT_LT(y(stack->GetEventGo(Sub::NitroMeter)).y, y(stack->GetEventGo(Sub::NitroPickup)).y);
  // Each new kind pushes out one banner: the crash retires the nitro meter and the drift retires
  // the nitro pickup. No frame runs before the check, so the pay-out has to happen within the call
  // itself.
  ramp->UpdateSubMissionsProgress(Sub::ObstacleCrash, 2);
  ramp->UpdateSubMissionsProgress(Sub::Drift, 3.5f);
  ASSERT_EQ(ramp->hidden.size(), 2u);
  EXPECT_EQ(ramp->hidden[0].first, Sub::NitroMeter);
  EXPECT_EQ(ramp->hidden[1].first, Sub::NitroPickup);
  // The list runs from oldest to newest, the reverse of the rows on screen, where the newest is at
  // the top.
  std::vector<Sub> live;
  for (const auto& b : stack->eventGOs) live.push_back(b->missionType);
  EXPECT_EQ(live, (std::vector<Sub>{Sub::AirTime, Sub::ObstacleCrash, Sub::Drift}));
  EXPECT_EQ(stack->GetEventGo(Sub::Drift)->contentTxt->text, "3.50m");
  EXPECT_EQ(stack->GetEventGo(Sub::ObstacleCrash)->contentTxt->text, "x2");
}

TEST_F(UIRampGamePlayManagerTest, EachBannerKindWritesItsTotal) {
  struct Case {
    Sub type;
    float total;
    const char* text;
  };
  // Counts are cut to whole numbers, so 2.9 reads x2, while lengths and times are rounded to two
  // decimals, so 7.456 reads 7.46m.
  const Case cases[] = {{Sub::NitroMeter, 12.5f, "x12.50m"},
                        {Sub::NitroPickup, 2.9f, "x2"},
                        {Sub::ObstacleCrash, 3, "x3"},
                        {Sub::AirTime, 1.2f, "1.20s"},
                        {Sub::Drift, 7.456f, "7.46m"}};
  for (const Case& c : cases) {
    // A stack built by hand, with no run behind it. A new one for each kind gets a single call, so
    // neither adding up nor the limit of three has a part in the text.
    GameObject* go = GameObject::Create("Banner");
    auto* stack = go->AddComponent<EventsShowerController>();
    stack->container = go->AddComponent<RectTransform>();
    stack->UseRampTemplates();
    stack->ShowContent(c.type, c.total);
    ASSERT_NE(stack->GetEventGo(c.type), nullptr);
    EXPECT_EQ(stack->GetEventGo(c.type)->contentTxt->text, c.text) << ToString(c.type);
    GameObject::Destroy(go);
  }
}

// ---- main mission ---------------------------------------------------------------------------

TEST(MainMissionTexts, APointMissionIsABudgetToStayUnder) {
  // These tests run without the fixture, so they load the texts themselves.
  Localization::Load();
  struct Case {
    float progress;
    const char* value;
    int stars;
    bool over;
  };
  // The bound shown is the smallest one not yet passed, and reaching it exactly still counts: 4
  // keeps three stars, 5 moves on to 8 with two. Past the last bound 12 stays on show, with no
  // stars and the over flag set.
  const std::vector<float> bounds{4, 8, 12};
  for (const Case& c : {Case{0, "Crashes 0 / 4", 3, false}, Case{4, "Crashes 4 / 4", 3, false},
                        Case{5, "Crashes 5 / 8", 2, false}, Case{12, "Crashes 12 / 12", 1, false},
                        Case{13, "Crashes 13 / 12", 0, true}}) {
    MainMissionWidget::Texts t = MainMissionWidget::PointTexts(c.progress, bounds);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.stars, c.stars) << c.value;
    EXPECT_EQ(t.over, c.over) << c.value;
  }
}

TEST(MainMissionTexts, ATimeMissionShowsTheClockAndTheNextStarBound) {
  Localization::Load();
  const std::vector<float> bounds{45, 60, 90};
  // The clock reads minutes, seconds and milliseconds, so 41.25 s is 00:41:250. It is still under
  // the first bound, which is the one named as the target.
  MainMissionWidget::Texts t = MainMissionWidget::TimeTexts(41.25f, bounds);
  EXPECT_EQ(t.value, "00:41:250");
  EXPECT_NE(t.target.find("under 00:45"), std::string::npos) << t.target;
  EXPECT_EQ(t.stars, 3);
  // 65.25 s has passed both 45 and 60, so the target is 90 s, written 01:30, and one star is left.
  t = MainMissionWidget::TimeTexts(65.25f, bounds);
  EXPECT_EQ(t.value, "01:05:250");
  EXPECT_NE(t.target.find("under 01:30"), std::string::npos) << t.target;
  EXPECT_EQ(t.stars, 1);
  // With the last bound passed there is no time left to name, so the target changes to a fixed
  // sentence.
  t = MainMissionWidget::TimeTexts(91, bounds);
  EXPECT_TRUE(t.over);
  EXPECT_EQ(t.stars, 0);
  EXPECT_EQ(t.target, Tr("HUD_MISSION_TIME_OVER"));
}

TEST_F(UIRampGamePlayManagerTest, OnPlayTheLevelsMissionWidgetShowsAndCountsTheRun) {
  RampGameManager* ramp = StartRamp(0, 4);  // time mission 60 / 90 / 120
  EXPECT_FALSE(rampHud->timeMissionProgress->gameObject()->activeSelf()) << "nothing before Play";
  Play();
  EXPECT_TRUE(rampHud->timeMissionProgress->gameObject()->activeSelf());
  EXPECT_FALSE(rampHud->pointMissionProgress->gameObject()->activeSelf());
  // The mode must hold the very widget that is on show; otherwise its progress would go to one the
  // player cannot see.
  EXPECT_EQ(ramp->mainMissionProgressController.get(), rampHud->timeMissionProgress.get());
  savePoints[0]->Enter();
  Seconds(1);
  // Stops after the first digit of the milliseconds, so any clock from 1.000 to 1.099 s matches
  // and a frame more or less does no harm.
  EXPECT_TRUE(Shows("00:01:0")) << "the clock runs from the start line";
  EXPECT_TRUE(Shows("under 01:00"));
}

TEST_F(UIRampGamePlayManagerTest, APointLevelShowsItsCrashBudget) {
  RampGameManager* ramp = StartRamp(0, 5);  // points 2 / 4 / 6
  Play();
  ASSERT_TRUE(rampHud->pointMissionProgress->gameObject()->activeSelf());
  EXPECT_FALSE(rampHud->timeMissionProgress->gameObject()->activeSelf());
  Frames(1);
  EXPECT_TRUE(Shows("Crashes 0 / 2"));
  savePoints[0]->Enter();
  // Three crashes pass the first bound of 2, so the budget shown moves on to 4, and the check
  // after it makes sure the old one is gone.
  ramp->UpdateMainMissionProgress(Main::Point, 3);
  Frames(1);
  EXPECT_TRUE(Shows("Crashes 3 / 4"));
  EXPECT_FALSE(Shows("Crashes 3 / 2"));
}

// ---- checkpoint, wrong way, respawns --------------------------------------------------------

TEST_F(UIRampGamePlayManagerTest, TheCheckpointBannerSlidesInHoldsAndLeavesOnRealTime) {
  StartRamp(0, 4);
  Play();
  RectTransform* banner = rampHud->checkPointImg.get();
  float w = banner->rect().width;
  EXPECT_FLOAT_EQ(banner->anchoredPosition.x, -w) << "parked off the left edge";
  // The banner travels across the width of the car's controls. With a width of 1000 and a banner
  // of 200 it is parked at -200, holds at 500 - 100 = 400 and leaves at 1000.
  float crossing = rampHud->uiControlCar->GetComponent<RectTransform>()->rect().width;
  savePoints[0]->Enter();
  savePoints[1]->Enter();
  Time::SetTimeScale(0);  // the banner runs on real time, paused or not
  Seconds(0.3f);
  EXPECT_NEAR(banner->anchoredPosition.x, crossing / 2 - w / 2, 1) << "in the middle";
  Seconds(0.7f);
  EXPECT_NEAR(banner->anchoredPosition.x, crossing, 1) << "gone off the right";
  // The time scale is global, so it goes back to normal for whatever runs next.
  Time::SetTimeScale(1);
}

TEST_F(UIRampGamePlayManagerTest, TheWrongWayAlertBlinksAndComesBackOpaqueWhite) {
  StartRamp(0, 4);
  Play();
  rampHud->ShowWrongWayAlertVfx();
  EXPECT_TRUE(rampHud->wrongWayAlertContainer->activeSelf());
  Frames(1);
  EXPECT_TRUE(Shows(Tr("HUD_WRONG_WAY")));
  Seconds(1);
  EXPECT_NEAR(rampHud->wrongWayText->color.a, 0.5f, 0.03f);
  EXPECT_NEAR(rampHud->warningIcon->color.a, 0.5f, 0.03f);
  rampHud->HideWrongWayAlertVfx();
  EXPECT_FALSE(rampHud->wrongWayAlertContainer->activeSelf());
  // Time for a blink that was not stopped to write to the colours again; the exact comparison
  // below would catch it.
  Seconds(0.5f);
  EXPECT_EQ(rampHud->wrongWayText->color, glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(rampHud->warningIcon->color, glm::vec4(1, 1, 1, 1));
}

TEST_F(UIRampGamePlayManagerTest, TheRespawnCountFollowsEveryRespawn) {
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  EXPECT_TRUE(Shows("×5"));
  ramp->RespawnCar();
  Frames(1);
  EXPECT_TRUE(Shows("×4"));
  // One respawn is already used, so these four bring the count from 4 down to 0.
  for (int i = 0; i < 4; ++i) ramp->RespawnCar();
  Frames(1);
  EXPECT_TRUE(Shows("×0"));
  EXPECT_FALSE(Widget("RespawnIcon")->activeSelf()) << "the icon goes with the last respawn";
}

// ---- pausing ---------------------------------------------------------------------------------

TEST_F(UIRampGamePlayManagerTest, EscapeAndThePadsStartPauseAndWithoutAPanelResume) {
  StartRamp(0, 4);
  Play();
  // A press includes the release in a frame of its own, so the next Escape is a new press and not
  // the same key still held.
  hudtest::Press(KeyCode::Escape);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // The time scale is 0 at this point, so the key has to be read even while game time stands
  // still.
  hudtest::Press(KeyCode::Escape);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  hudtest::SetPadButton(hudtest::kPadStart, true);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  hudtest::SetPadButton(hudtest::kPadStart, false);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause) << "letting go changes nothing";
}

TEST_F(UIRampGamePlayManagerTest, ThePauseButtonPausesOnlyWhilePlaying) {
  StartRamp(0, 4);
  EXPECT_FALSE(rampHud->btnPause->Click()) << "greyed over the driver choice";
  // Called directly, past the greyed button, to show that the request itself also looks at the
  // game state.
  rampHud->RequestPause();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready) << "no pause over the driver choice";
  Play();
  rampHud->SwitchControl(false);
  // Measured once while playing; the same pixel is then asked again when paused and after
  // resuming, so only the state differs between the answers.
  glm::vec2 throttle = ScreenCentre(Widget("ButtonThrottle"));
  EXPECT_EQ(UiSystem::SelectableAt(throttle), Widget("ButtonThrottle")->GetComponent<Selectable>());
  rampHud->btnPause->Click();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_EQ(UiSystem::SelectableAt(throttle), nullptr) << "paused, the HUD takes no touch whatever draws above it";
  GameStateManager::Play();
  EXPECT_NE(UiSystem::SelectableAt(throttle), nullptr);
}

TEST_F(UIRampGamePlayManagerTest, LosingTheWindowsFocusPausesThePlay) {
  StartRamp(0, 4);
  Engine::ApplicationFocus(false);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready);
  // Focus is given back before Play, so that the next loss is a real change from focused to
  // unfocused.
  Engine::ApplicationFocus(true);
  Play();
  Engine::ApplicationFocus(false);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Engine::ApplicationFocus(true);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause) << "coming back does not resume by itself";
}

// ---- a way on --------------------------------------------------------------------------------

TEST_F(UIRampGamePlayManagerTest, WithNoEndScreenUpAFinishedRunOffersTheMenuAndEnterTakesIt) {
  StartRamp(0, 4);
  Play();
  GameStateManager::Complete();
  // Nothing after one second and the button after two: the wait may be tuned between these without
  // touching the test.
  Seconds(1);
  EXPECT_FALSE(rampHud->btnLeaveRun->gameObject()->activeSelf()) << "an end screen gets its moment first";
  Seconds(1);
  ASSERT_TRUE(rampHud->btnLeaveRun->gameObject()->activeSelf());
  EXPECT_TRUE(Shows(Tr("HUD_BACK_TO_MENU")));
  hudtest::Press(KeyCode::Return);
  // Going back to the menu may take a number of frames, so the state is polled, for at most 300 of
  // them.
  EXPECT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Main; }, 300));
}

TEST_F(UIRampGamePlayManagerTest, AnOpenEndScreenKeepsTheWayOnHidden) {
  StartRamp(0, 4);
  Play();
  GameObject* popup = UiBuilder::MakePanel(rampHud->UICanvas.get(), "Popup")->gameObject();
  auto* anim = popup->AddComponent<UIAnim>();
  // Set before Show, so that the panel already counts as a popup when it opens. A bare panel is
  // enough to play the end screen.
  anim->navigation = NavigationType::Popup;
  GameStateManager::Revice(false);
  anim->Show();
  // Longer than the two seconds after which the button is up in the test before, so it is the open
  // popup that keeps it hidden and not the wait.
  Seconds(3);
  EXPECT_FALSE(rampHud->btnLeaveRun->gameObject()->activeSelf());
  anim->Hide();
  Seconds(2);
  EXPECT_TRUE(rampHud->btnLeaveRun->gameObject()->activeSelf()) << "out of respawns with nothing on screen";
}

// ---- touch controls --------------------------------------------------------------------------

TEST_F(UIRampGamePlayManagerTest, HoldingATouchControlFeedsTheInputItsKeysFeed) {
  StartRamp(0, 4);
  Play();
  rampHud->SwitchControl(false);
  struct Case {
    const char* button;
    const char* axis;
    float value;
  };
  for (const Case& c : {Case{"ButtonThrottle", "Throttle", 1}, Case{"ButtonBrake", "Brake", 1},
                        Case{"ButtonSteerLeft", "Horizontal", -1}, Case{"ButtonSteerRight", "Horizontal", 1},
                        Case{"ButtonNitro", "Nitro", 1}}) {
    SCOPED_TRACE(c.button);
    glm::vec2 at = ScreenCentre(Widget(c.button));
    // The finger goes down on the widget, and the call further down lifts it at the same spot. A
    // frame runs after each so that the axis is read with the new state. Each case lets go before
    // the next, since both steering buttons drive the same axis with opposite signs.
    UiSystem::ProcessPointer({at, true, true, false, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), c.value);
    UiSystem::ProcessPointer({at, false, false, true, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), 0) << "let go: the keys have it again";
  }
  // Kept out of the table because it is checked as a held key and not as an axis value.
  glm::vec2 at = ScreenCentre(Widget("ButtonHandbrake"));
  UiSystem::ProcessPointer({at, true, true, false, 0});
  Frames(1);
  EXPECT_TRUE(Input::GetKey(KeyCode::Space)) << "the car reads the handbrake from its key";
  UiSystem::ProcessPointer({at, false, false, true, 0});
  Frames(1);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(UIRampGamePlayManagerTest, OnFootAndInTheCarEachSetOfControlsShowsWithItsKeyHints) {
  StartRamp(0, 4);
  EXPECT_FALSE(rampHud->uiControlCharacter->activeSelf()) << "no driver chosen yet";
  EXPECT_FALSE(rampHud->uiControlCar->activeSelf());
  GameObject* driver = GameObject::Create("Driver");
  // An empty object will do as the driver: what matters here is that the HUD has been given one,
  // which lets the on-foot controls show.
  rampHud->ActivePlayer(driver);
  Play();
  EXPECT_TRUE(rampHud->uiControlCharacter->activeSelf());
  EXPECT_FALSE(rampHud->uiControlCar->activeSelf());
  EXPECT_TRUE(Shows(Tr("HUD_HINT_JUMP")));
  EXPECT_TRUE(Shows(Tr("HUD_HINT_ON_FOOT")));
  rampHud->SwitchControl(false);
  Frames(1);
  EXPECT_TRUE(Shows(Tr("HUD_HINT_THROTTLE")));
  EXPECT_TRUE(Shows(Tr("HUD_HINT_NITRO")));
  EXPECT_FALSE(Shows(Tr("HUD_HINT_ON_FOOT")));
  EXPECT_TRUE(rampHud->getOutVehicle->gameObject()->activeSelf());
  savePoints[0]->Enter();
  EXPECT_FALSE(rampHud->getOutVehicle->gameObject()->activeSelf()) << "no getting out once the run is on";
}

// ---- banner ad ---------------------------------------------------------------------------------

// The HUD keeps clear of the bottom banner at the three window sizes: every widget sits above
// the banner's height and no two widgets overlap, on foot and in the car.
TEST_F(UIRampGamePlayManagerTest, EveryWidgetStaysAboveTheBannerAndClearOfTheOthers) {
  auto settings = std::make_shared<AdsSettings>();
  settings->useBanner = AdMediation::ADMOB;
  settings->bannerPosition = BannerPos::BottomCenter;
  // Put in place before StartRamp, so that the HUD is built with a bottom banner from the start.
  // The settings are global and are loaded anew at the end of the test.
  AdsSettings::SetInstance(settings);
  StartRamp(0, 4);
  GameObject* driver = GameObject::Create("Driver");
  rampHud->ActivePlayer(driver);
  Play();
  // The two sets are not on screen together, so each is checked for overlaps within itself. The
  // pause button, respawns, mission and event banners stand in both lists because they stay up
  // either way.
  const std::vector<std::string> footNames{"ButtonPause", "RespawnPlate", "TimeMissionProgress", "EventsContainer",
                                           "ButtonWalkLeft", "ButtonWalkBack", "ButtonWalkRight", "ButtonWalkForward",
                                           "ButtonJump", "ButtonRun", "OnFootHintPlate", "ButtonGetIn", "ButtonTryCar"};
  const std::vector<std::string> carNames{"ButtonPause", "RespawnPlate", "TimeMissionProgress", "EventsContainer",
                                          "ButtonSteerLeft", "ButtonSteerRight", "ButtonThrottle", "ButtonBrake",
                                          "ButtonNitro", "ButtonHandbrake", "ButtonRepair", "ButtonGetOut", "SpeedPlate",
                                          "CheckPoint", "WrongWayAlert"};
  // Switched on by hand so that ButtonTryCar, which is in the on-foot list, is active when it is
  // measured.
  rampHud->SetTryCarActive(true);
  for (glm::ivec2 size : {glm::ivec2{1280, 720}, glm::ivec2{1920, 1080}, glm::ivec2{800, 600}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    Screen::SetSize(size.x, size.y);
    Canvas* canvas = rampHud->UICanvas.get();
    // The placeholder measures the banner; the banner-area layout gives its height up.
    Frames(2);
    auto* area = rampHud->safeArea->GetComponent<AdsBannerArea>();
    // The area is given as a share of the canvas height: 100 units on a canvas 1000 high would be
    // 0.1. The canvas size depends on the window, so this has to follow SetSize and the frames
    // after it.
    area->SetArea(static_cast<float>(settings->customSafeBannerArea) / canvas->CanvasSize().y, BannerPos::BottomCenter);
    UiSystem::UpdateLayout();
    // The simulated banner: as wide as the screen, 50 to 90 points high.
    float bannerPixels = static_cast<float>(std::clamp(size.x / 6, 50, 90));
    for (bool onFoot : {true, false}) {
      rampHud->SwitchControl(onFoot);
      rampHud->SetGetInVehicleActive(true);  // as beside a car
      if (!onFoot) {
        rampHud->ShowWrongWayAlertVfx();
        // Written straight into the position, because the parked banner lies off the left edge and
        // would fail the check on the sides. No frame runs before the measuring, so no animation
        // moves it away again.
        rampHud->checkPointImg->anchoredPosition.x = 400;  // caught mid-crossing
      }
      UiSystem::UpdateLayout();
      std::vector<std::pair<std::string, UiRect>> rects;
      for (const std::string& name : onFoot ? footNames : carNames) {
        GameObject* go = Widget(name);
        ASSERT_NE(go, nullptr) << name;
        // A hidden widget still has a rectangle and could pass the checks below without being on
        // screen.
        EXPECT_TRUE(go->activeInHierarchy()) << name;
        UiRect r = go->GetComponent<RectTransform>()->WorldRect();
        float scale = canvas->ScaleFactor();
        // Heights are compared in pixels, since the banner's height is in pixels; the sides below
        // stay in canvas units. The half unit of slack there takes up rounding.
        EXPECT_GE(r.y * scale, bannerPixels) << name << " reaches under the banner";
        EXPECT_LE((r.y + r.height) * scale, static_cast<float>(size.y) + 0.5f) << name;
        EXPECT_GE(r.x, -0.5f) << name;
        EXPECT_LE(r.x + r.width, canvas->CanvasSize().x + 0.5f) << name;
        rects.emplace_back(name, r);
      }
      for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
          // Each pair is looked at once. Two widgets overlap only where the shared part is more
          // than half a unit both wide and high, so neighbours that just touch along an edge pass.
          UiRect both = rects[i].second.Intersect(rects[j].second);
          EXPECT_TRUE(both.width <= 0.5f || both.height <= 0.5f) << rects[i].first << " overlaps " << rects[j].first;
        }
    }
  }
  // Drops the settings and banner areas made here, both of them global, so that later tests do not
  // lay out around this banner.
  AdsSettings::Reload();
  AdsManager::AdsBannerAreaList.clear();
}

}  // namespace
}  // namespace ramptest
