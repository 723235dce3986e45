// The pause panels on a real ramp level (the mode scene, the shipped level file, the HUD): Esc,
// the pad's Start, the pause button and focus loss open the ramp panel through the Pause state,
// the same keys and Resume close it, Restart reloads the level and Home goes to the menu. The
// menu shell's part (showing the mode's panel on Pause) is played by a small listener here.
#include <algorithm>
#include <string>

#include "Base/UIAnim.h"
#include "flow/SceneHelper.h"
#include "gameplay/hud/HudTestInput.h"
#include "gameplay/hud/UIRampGamePlayManager.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "Base/GameStateListener.h"
#include "gameplay/level/LevelRunSupport.h"
#include "menus/PausePanels.h"
#include "menus/UIPauseJumpController.h"
#include "menus/UIPauseRampController.h"
#include "menus/UIPauseSPCityController.h"
#include "platform/core/Engine.h"
#include "platform/core/Localization.h"
#include "platform/input/Input.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/CarController.h"

namespace {

class PausePanelsTest : public LevelRunTest {
 protected:
  PausePanels panels;
  int shellToken = 0;

  void SetUp() override {
    LevelRunTest::SetUp();
    Localization::Load();
    GameObject* helper = GameObject::Create("SceneHelper");
    helper->AddComponent<SceneHelper>();
    GameObject::DontDestroyOnLoad(helper);
    Canvas* shell = UiBuilder::MakeCanvas("UIInstance", 20);
    shell->gameObject()->AddComponent<UIAnimManager>();
    GameObject::DontDestroyOnLoad(shell->gameObject());
    panels = BuildPausePanels(shell);
    // The shell's reaction: the ramp's pause panel on Pause.
    shellToken = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
      if (current == GameState::Pause && panels.ramp) panels.ramp->Show();
    });
  }
  void TearDown() override {
    GameStateManager::OnGameStateChanged.Remove(shellToken);
    Input::Reset();
    LevelRunTest::TearDown();
  }

  // The shipped first level, the first driver in the first car: playing.
  void PlayFirstLevel() {
    EnterLevel(0, 0);
    ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 120));
    Frames(2);
    ASSERT_NE(ChooseFirstDriverAndGetIn(), nullptr);
    Frames(2);
    ASSERT_EQ(GameStateManager::CurrentState(), GameState::Play);
  }
  UIPauseRampController* Ramp() const { return panels.ramp->GetComponent<UIPauseRampController>(); }
  static bool Shows(const std::string& text) {
    auto texts = UiSystem::VisibleTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t == text; });
  }
};

TEST_F(PausePanelsTest, EscapeOpensTheRampPanelWithTheLevelsMissionsAndClosesIt) {
  PlayFirstLevel();
  hudtest::Press(KeyCode::Escape);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Seconds(0.5f);
  EXPECT_EQ(panels.ramp->status(), UIAnimStatus::IsShow) << "it fades in on real time, paused as the game is";
  EXPECT_TRUE(Shows(Tr("PAUSE_TITLE")));
  // "First Ramp": time 45 / 60 / 80, nitro pick-ups 2, perfect level.
  EXPECT_TRUE(Shows("Finish level in 00:45"));
  EXPECT_TRUE(Shows("Finish level in 01:00"));
  EXPECT_TRUE(Shows("Complete level"));
  EXPECT_TRUE(Shows("Nitro Pickp: 02 times"));
  EXPECT_TRUE(Shows("Complete level without respawn"));
  EXPECT_TRUE(Ramp()->btnResume->isCancel) << "Esc and B on the open panel resume";

  hudtest::Press(KeyCode::Escape);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Seconds(0.5f);
  EXPECT_EQ(panels.ramp->status(), UIAnimStatus::IsHide);
  EXPECT_FALSE(panels.ramp->gameObject()->activeSelf());
  for (auto& t : Ramp()->mainMissionTxt) EXPECT_TRUE(t->text.empty()) << "closing empties the read-out";
}

TEST_F(PausePanelsTest, ThePadsStartAndThePauseButtonOpenItAndResumeClosesIt) {
  PlayFirstLevel();
  using hudtest::kPadStart;
  hudtest::SetPadButton(kPadStart, true);
  hudtest::SetPadButton(kPadStart, false);
  Seconds(0.5f);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  hudtest::SetPadButton(kPadStart, true);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "Start again resumes";
  hudtest::SetPadButton(kPadStart, false);
  Seconds(0.5f);

  auto* hud = UIRampGamePlayManager::Instance();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(UiSystem::ClickButton("ButtonPause"));
  Seconds(0.5f);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  ASSERT_TRUE(UiSystem::ClickButton("ButtonResume")) << "the panel's button is on top of the HUD";
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  Seconds(0.5f);
  EXPECT_FALSE(panels.ramp->gameObject()->activeSelf());
}

// Return straight after pausing must not throw the run away: the focus opens on Resume.
TEST_F(PausePanelsTest, TheFocusOpensOnResumeSoReturnGoesOnPlaying) {
  PlayFirstLevel();
  hudtest::Press(KeyCode::Escape);
  Seconds(0.5f);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_EQ(UiSystem::Focused(), Ramp()->btnResume.get());
  NavigationSample submit;
  submit.submit = true;
  UiSystem::ProcessNavigation(submit);
  Frames(2);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  for (UIAnim* panel : {panels.jump, panels.spCity}) {
    auto* pause = panel->GetComponent<UIPauseBase>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->btnResume->isDefault) << panel->gameObject()->name();
  }
}

// The Return that presses Resume must not reach the HUD as well, where it would press the shown
// get-out button and leave the driver on foot. The runner's order: the frame's keys, the
// interface's navigation, then the frame.
TEST_F(PausePanelsTest, TheReturnThatResumesLeavesTheDriverInTheCar) {
  PlayFirstLevel();
  hudtest::Press(KeyCode::Escape);
  Seconds(0.5f);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  auto* hud = UIRampGamePlayManager::Instance();
  ASSERT_TRUE(hud && hud->getOutVehicle);
  int getOuts = 0;
  hud->getOutVehicle->onClick.Add([&getOuts] { ++getOuts; });
  for (bool down : {true, false}) {
    Input::BeginFrame();
    Input::InjectKey(KeyCode::Return, down);
    UiSystem::ProcessNavigationInput();
    Engine::Tick(hudtest::kFrame);
  }
  Seconds(0.5f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_EQ(getOuts, 0) << "the driver was put out of the car";
}

TEST_F(PausePanelsTest, LosingFocusWhilePlayingPausesWithThePanelUp) {
  PlayFirstLevel();
  Engine::ApplicationFocus(false);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  Engine::ApplicationFocus(true);
  Seconds(0.5f);
  EXPECT_EQ(panels.ramp->status(), UIAnimStatus::IsShow);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
}

TEST_F(PausePanelsTest, RestartReloadsTheLevelAndItStartsAgain) {
  PlayFirstLevel();
  Ref<RampGameManager> before(RampGameManager::Instance());
  Seconds(1);
  hudtest::Press(KeyCode::Escape);
  Seconds(0.5f);
  std::vector<GameState> seen;
  int token = GameStateManager::OnGameStateChanged.Add([&](GameState s, GameState, const std::any&) { seen.push_back(s); });
  ASSERT_TRUE(UiSystem::ClickButton("ButtonRestart"));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Restart);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  ASSERT_TRUE(FramesUntil([&before] {
    return !before && RampGameManager::Instance() && GameStateManager::CurrentState() == GameState::Ready &&
           SceneManager::GetSceneByName("SS0_LV0") && LevelManager::Instance();
  }, 300)) << "state " << ToString(GameStateManager::CurrentState());
  GameStateManager::OnGameStateChanged.Remove(token);
  EXPECT_EQ(seen.front(), GameState::Restart);
  EXPECT_TRUE(SceneManager::GetSceneByName("SS0_LV0")) << "the level scene is back on top";
  EXPECT_EQ(RampGameManager::Instance()->AmountRespawn(), 5) << "a fresh run";
  Seconds(0.5f);
  EXPECT_FALSE(panels.ramp->gameObject()->activeSelf());
}

TEST_F(PausePanelsTest, HomeStopsTheCarAndGoesToTheMenu) {
  PlayFirstLevel();
  CarController* car = GameManager::Instance()->ActivePlayerCar();
  ASSERT_NE(car, nullptr);
  hudtest::Press(KeyCode::Escape);
  Seconds(0.5f);
  // A menu to go back to (registered only now: the progress manager's first update would have
  // brought it in already).
  SceneManager::SetBuildScene(2, "MainMenu", [](Scene&) {
    GameObject::Create("MainMenuState")->AddComponent<MainMenuStateController>();
  });
  ASSERT_TRUE(UiSystem::ClickButton("ButtonHome"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(car->canControl());
  EXPECT_FALSE(car->engineRunning());
  ASSERT_TRUE(FramesUntil([] { return GameStateManager::CurrentState() == GameState::Main; }, 300));
  EXPECT_EQ(RampGameManager::Instance(), nullptr);
  Seconds(0.5f);
  EXPECT_FALSE(panels.ramp->gameObject()->activeSelf());
}

TEST_F(PausePanelsTest, EveryModeHasItsPanelBuiltHidden) {
  for (UIAnim* panel : {panels.ramp, panels.jump, panels.spCity}) {
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    auto* pause = panel->GetComponent<UIPauseBase>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->btnHome && pause->btnResume && pause->btnRestart);
  }
  EXPECT_NE(panels.jump->GetComponent<UIPauseJumpController>(), nullptr);
  EXPECT_NE(panels.spCity->GetComponent<UIPauseSPCityController>(), nullptr);
}

}  // namespace
