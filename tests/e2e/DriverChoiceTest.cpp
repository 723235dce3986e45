// The driver choice in the real ramp scenes (mode scene and shipped level, real physics): the
// level's preview shows it, the player steps through the unlocked drivers and Play starts the
// run. Levels used to stop in Ready for good, since nothing answered the preview's request.
#include <gtest/gtest.h>

#include "Base/UIAnim.h"
#include "flow/LoadingScreen.h"
#include "flow/UILoading.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/vehicles/CharactersManager.h"
#include "menus/UISelectCharacterController.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "platform/vehicle/VehicleEnterExit.h"
#include "../gameplay/level/LevelRunSupport.h"

namespace {

// The fixture enters the first level with two drivers unlocked, and the tests check that the
// choice controller, the characters manager and the game state agree while the selection moves and
// the run starts. They act by direct calls, by a click on a named button or by injected keys, and
// Frames moves the game on in between. Focus and input are static state that outlives a test, so
// both are reset before the level is entered and again on teardown.
class DriverChoiceTest : public LevelRunTest {
 protected:
  UISelectCharacterController* choice = nullptr;
  CharactersManager* chars = nullptr;

  void SetUp() override {
    LevelRunTest::SetUp();
    UiSystem::ResetFocus();
    Input::Reset();
    // A second driver is unlocked, so there is a choice to make.
    UserDataManager* progress = UserDataManager::Instance();
    const auto& drivers = GameDataManager::Instance()->GetCharData().itemDatas;
    ASSERT_GE(drivers.size(), 2u);
    // Unlocked before EnterLevel, so the progress already holds the second driver when the level
    // is set up. The size assert above guards the index; if it fails, the test body is skipped but
    // TearDown still runs.
    progress->SetUserItemUnlock(&drivers[1]);
    EnterLevel(0, 0);
    Frames(5);
    // Looked up only once the level has been entered and has run a few frames. Each test asserts
    // that the choice is not null before using it.
    choice = UISelectCharacterController::Instance();
    chars = CharactersManager::instance();
  }
  void TearDown() override {
    Input::Reset();
    UiSystem::ResetFocus();
    LevelRunTest::TearDown();
  }
  // One key stroke takes two input frames, down and then up, each handed to the UI navigation
  // before the game advances a frame. The release matters: a key left down could not be pressed
  // afresh by a later call.
  static void Key(KeyCode key) {
    Input::BeginFrame();
    Input::InjectKey(key, true);
    UiSystem::ProcessNavigationInput();
    Frames(1);
    Input::BeginFrame();
    Input::InjectKey(key, false);
    UiSystem::ProcessNavigationInput();
    Frames(1);
  }
  // A driver counts as controllable only if both components exist and are enabled and the walker
  // accepts user control. A missing component gives false, just like a disabled one.
  static bool Controllable(GameObject* driver) {
    auto* walker = driver->GetComponent<ThirdPersonCharacter>();
    auto* kit = driver->GetComponent<VehicleEnterExit>();
    return walker && walker->enabled() && walker->userControl && kit && kit->enabled();
  }
};

TEST_F(DriverChoiceTest, ThePreviewShowsTheChoiceAndTheRunWaitsInReady) {
  ASSERT_NE(choice, nullptr);
  ASSERT_NE(chars, nullptr);
  ASSERT_GE(chars->playableCharacters.size(), 2u);
  EXPECT_TRUE(choice->IsShown());
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready);
  EXPECT_EQ(chars->selectedCharacter.get(), chars->GetCharacter(0));
  Frames(120);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready) << "nothing starts without the player";
  for (auto& d : chars->playableCharacters) EXPECT_FALSE(Controllable(d.get()));
  Selectable* focused = UiSystem::Focused();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->gameObject()->name(), "ButtonPlay") << "Play takes the first focus";
}

TEST_F(DriverChoiceTest, NextAndPreviousWrapAndPlayStartsWithTheOneShown) {
  ASSERT_NE(choice, nullptr);
  int count = static_cast<int>(chars->playableCharacters.size());
  // Stepping back from index 0 wraps to the last driver, and the two steps forward wrap to 0 and
  // then reach 1. With three drivers the indices run 0, 2, 0, 1.
  choice->PreviousCharacter();
  EXPECT_EQ(choice->currentChar, count - 1);
  EXPECT_EQ(chars->selectedCharacter.get(), chars->GetCharacter(count - 1));
  choice->NextCharacter();
  choice->NextCharacter();
  EXPECT_EQ(choice->currentChar, 1);
  GameObject* second = chars->GetCharacter(1);
  EXPECT_EQ(chars->selectedCharacter.get(), second);
  ASSERT_TRUE(UiSystem::ClickButton("ButtonPlay"));
  // No frame runs between the click and these checks, so the state, the control and the stored
  // name must change within the click itself. The panel gets one frame before it must be hidden.
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_TRUE(Controllable(second));
  EXPECT_FALSE(Controllable(chars->GetCharacter(0)));
  EXPECT_EQ(GameManager::Instance()->charName, second->name());
  Frames(1);
  EXPECT_FALSE(choice->IsShown());
}

TEST_F(DriverChoiceTest, KeyboardAloneChoosesTheSecondDriverAndStarts) {
  ASSERT_NE(choice, nullptr);
  // Play has the focus; Right moves it to ">" (the nearest to the right and up), Return steps.
  Key(KeyCode::UpArrow);
  ASSERT_NE(UiSystem::Focused(), nullptr);
  Key(KeyCode::RightArrow);
  // Fatal on purpose: with the focus elsewhere, Return would press another button and the later
  // checks would mislead.
  ASSERT_EQ(UiSystem::Focused()->gameObject()->name(), "ButtonNext");
  Key(KeyCode::Return);
  EXPECT_EQ(choice->currentChar, 1);
  Key(KeyCode::DownArrow);
  ASSERT_EQ(UiSystem::Focused()->gameObject()->name(), "ButtonPlay");
  Key(KeyCode::Return);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_TRUE(Controllable(chars->GetCharacter(1)));
}

TEST_F(DriverChoiceTest, BackLeavesForTheMenu) {
  ASSERT_NE(choice, nullptr);
  // An empty scene stands in for the menu, so leaving has something to load. It and the loading
  // screen must exist before Escape is pressed.
  SceneManager::SetBuildScene(5, "MainMenu", [](Scene&) {});
  LoadingScreen::Create();
  Frames(2);
  Key(KeyCode::Escape);
  ASSERT_NE(UILoading::instance(), nullptr);
  EXPECT_NE(UILoading::instance()->anim->status(), UIAnimStatus::IsHide) << "Esc pressed Back";
  // The scene change may take a number of frames, so the test polls for up to 300 instead of
  // expecting it at once.
  EXPECT_TRUE(FramesUntil([] { return SceneManager::GetSceneByName("MainMenu") != nullptr; }, 300));
  EXPECT_NE(GameStateManager::CurrentState(), GameState::Play);
}

}  // namespace
