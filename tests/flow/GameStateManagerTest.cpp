/*
 * Drives the static GameStateManager operations and records what listeners hear, covering order,
 * arguments, nesting, exceptions and a missing manager. The fixture creates one manager and
 * registers a recording listener that also reads the current state back during the callback, which
 * shows whether the state had changed before listeners were told. The listener list is static and
 * outlives a single test, so handlers that capture locals are removed before those locals go away.
 * The last tests cover the components that react to states or set the first one.
 */
#include <any>
#include <vector>

#include "Base/GameStateListener.h"
#include "Base/GameStateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/EngineTest.h"

namespace {

// The first two fields are the arguments a listener got, and read is what CurrentState() returned
// inside that callback. They differ when another change has run in the meantime.
struct Heard {
  GameState current, last, read;
  bool operator==(const Heard&) const = default;
};

class GameStateManagerTest : public EngineTest {
 protected:
  std::vector<Heard> heard;
  GameStateManager::Listeners::Token token = 0;
  void SetUp() override {
    EngineTest::SetUp();
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    token = GameStateManager::OnGameStateChanged.Add([this](GameState c, GameState l, const std::any&) {
      heard.push_back({c, l, GameStateManager::CurrentState()});
    });
  }
  void TearDown() override {
    // The listener captures this, so leaving it in the static list would let a later test call
    // into a destroyed fixture.
    GameStateManager::OnGameStateChanged.Remove(token);
    EngineTest::TearDown();
  }
};

// A forced Main from Play passes through None, so listeners hear Play to None and then None to
// Main, and the state read back matches at both steps.
TEST_F(GameStateManagerTest, ForcedMainNotifiesTwiceWithTwoLogLines) {
  GameStateManager::Play();
  // Drops the entry that Play() itself recorded, leaving just the changes under test.
  heard.clear();
  LogCapture log;
  GameStateManager::Main(true);
  EXPECT_EQ(heard, (std::vector<Heard>{{GameState::None, GameState::Play, GameState::None},
                                       {GameState::Main, GameState::None, GameState::Main}}));
  EXPECT_TRUE(log.ContainsExact("StateChanged: Play --> None"));
  EXPECT_TRUE(log.ContainsExact("StateChanged: None --> Main"));
}

// Asking for the state already in force must neither notify nor log, yet the new payload still
// replaces the old one: 1 becomes 2.
TEST_F(GameStateManagerTest, RepeatedRequestOnlyReplacesPayload) {
  GameStateManager::Main(false, std::any(1));
  heard.clear();
  LogCapture log;
  GameStateManager::Main(false, std::any(2));
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(std::any_cast<int>(GameStateManager::instance()->data), 2);
}

TEST_F(GameStateManagerTest, OperationsReachTheirStates) {
  struct Case {
    void (*op)();
    GameState expected;
  };
  const Case cases[] = {
      {[] { GameStateManager::Revice(true); }, GameState::ReviceCheckPoint},
      {[] { GameStateManager::Revice(false); }, GameState::ReviceContinue},
      {[] { GameStateManager::instance()->SetGameOver(); }, GameState::GameOver},
      {[] { GameStateManager::WaitComplete(); }, GameState::WaitComplete},
      {[] { GameStateManager::Pause(); }, GameState::Pause},
      {[] { GameStateManager::Ready(); }, GameState::Ready},
  };
  // The cases share one manager, so each operation starts from the state the previous case left.
  for (const Case& c : cases) {
    c.op();
    EXPECT_EQ(GameStateManager::CurrentState(), c.expected) << ToString(c.expected);
  }
  // Pins the numeric values, so inserting or reordering enumerators can't shift them unnoticed.
  EXPECT_EQ(static_cast<int>(GameState::ReviceCheckPoint), 8);
  EXPECT_EQ(static_cast<int>(GameState::Other), 999);
}

// The nester is registered before the late listener and calls Complete() in the middle of the
// WaitComplete notification. The inner change runs to its end first, so the late listener hears
// Complete before WaitComplete. When the outer call reaches it, the arguments still say
// WaitComplete from Play while the state read back is already Complete.
TEST_F(GameStateManagerTest, NestedChangeRunsAtOnceAndLaterListenersHearOuterArguments) {
  auto nester = GameStateManager::OnGameStateChanged.Add([](GameState c, GameState, const std::any&) {
    if (c == GameState::WaitComplete) GameStateManager::Complete();
  });
  std::vector<Heard> late;
  auto lateToken = GameStateManager::OnGameStateChanged.Add([&](GameState c, GameState l, const std::any&) {
    late.push_back({c, l, GameStateManager::CurrentState()});
  });
  GameStateManager::Play();
  late.clear();
  GameStateManager::WaitComplete();
  EXPECT_EQ(late, (std::vector<Heard>{{GameState::Complete, GameState::WaitComplete, GameState::Complete},
                                      {GameState::WaitComplete, GameState::Play, GameState::Complete}}));
  GameStateManager::OnGameStateChanged.Remove(nester);
  GameStateManager::OnGameStateChanged.Remove(lateToken);
}

// The state is set before listeners are called, so an exception leaves Play in force. It travels
// out to the caller, and listeners registered after the thrower aren't reached.
TEST_F(GameStateManagerTest, ListenerErrorStopsNotificationAfterStateChanged) {
  auto thrower = GameStateManager::OnGameStateChanged.Add([](GameState, GameState, const std::any&) {
    throw std::runtime_error("listener failed");
  });
  std::vector<Heard> after;
  auto afterToken = GameStateManager::OnGameStateChanged.Add([&](GameState c, GameState l, const std::any&) {
    after.push_back({c, l, c});
  });
  EXPECT_THROW(GameStateManager::Play(), std::runtime_error);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_TRUE(after.empty());
  GameStateManager::OnGameStateChanged.Remove(thrower);
  GameStateManager::OnGameStateChanged.Remove(afterToken);
}

// The loaded scene brings its own manager. The existing one must survive the load, remain the
// instance and keep Play, while the newcomer goes.
TEST_F(GameStateManagerTest, SecondManagerRemovesItselfAndStateSurvivesLoad) {
  SceneManager::AddToBuildList("WithManager", [](Scene&) {
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  });
  GameStateManager* first = GameStateManager::instance();
  GameStateManager::Play();
  SceneManager::LoadSceneAsync("WithManager");
  Frames(2);
  EXPECT_EQ(GameStateManager::instance(), first);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_EQ(GameObject::FindObjectsOfType<GameStateManager>().size(), 1u);
}

// Uses plain TEST so that no fixture creates a manager. Reading the state gives None, and Pause,
// SetCurrentState and Ready pass quietly, but Play, a forced Main and Last throw MissingError.
TEST(GameStateManagerMissing, MissingManagerRulesPerOperation) {
  Engine::Reset();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
  EXPECT_NO_THROW(GameStateManager::Pause());
  EXPECT_NO_THROW(GameStateManager::SetCurrentState(GameState::Play));
  EXPECT_NO_THROW(GameStateManager::Ready());
  try {
    GameStateManager::Play();
    FAIL() << "Play without a manager must raise";
  } catch (const GameStateManager::MissingError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("GameStateManager"), std::string::npos);
    EXPECT_NE(what.find("missing"), std::string::npos);
  }
  EXPECT_THROW(GameStateManager::Main(true), GameStateManager::MissingError);
  EXPECT_THROW(GameStateManager::Last(), GameStateManager::MissingError);
}

TEST_F(GameStateManagerTest, ListenerComponentsFollowTheirRules) {
  int fired = 0, firedStrict = 0;
  GameObject* go = GameObject::Create("Listeners");
  auto* loose = go->AddComponent<GameStateListener>();
  loose->state = GameState::Pause;
  loose->onStateChanged.Add("count", [&] { ++fired; });
  auto* strict = go->AddComponent<GameStateListener>();
  strict->state = GameState::Pause;
  strict->listeningOnDisable = false;
  strict->onStateChanged.Add("count strict", [&] { ++firedStrict; });
  // Both listeners sit on the object being switched off. The one left at its default still fires,
  // and the one with listeningOnDisable set to false stays silent.
  go->SetActive(false);
  GameStateManager::Pause();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedStrict, 0);

  int first = 0, second = 0;
  auto* table = GameObject::Create("Table")->AddComponent<GameStateListeners>();
  GameStateListeners::GameStateEvent a, b;
  // Two entries for the same state: the first match runs and the second is skipped, so the order
  // of the table matters.
  a.state = b.state = GameState::Play;
  a.action.Add("first", [&] { ++first; });
  b.action.Add("second", [&] { ++second; });
  table->events.push_back(std::move(a));
  table->events.push_back(std::move(b));
  LogCapture log;
  GameStateManager::Play();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(log.ContainsExact("Table Play"));
  EXPECT_TRUE(log.ContainsExact("Table Play first"));
}

TEST_F(GameStateManagerTest, MainMenuStarterSetsMainAndTimeScaleOnFirstUpdate) {
  Time::SetTimeScale(0);
  GameObject::Create("Starter")->AddComponent<MainMenuStateController>();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
  // The state is set in the first update and not when the component is added. That update has to
  // run although the time scale is still 0.
  Frames(1);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Main);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
