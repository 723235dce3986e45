/*
 * Loads, replaces and unloads small scenes built in code and checks what exists after each frame.
 * The fixture registers three named builders, two that create one marked object and one that
 * throws. A load request only returns an operation; the builder runs and listeners are told when a
 * later frame activates the scene, so the tests request first, run frames, then look.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/EngineTest.h"

namespace {

class Marker : public Component {
 public:
  // Shared by all markers and kept between tests in the same process, which is why SetUp sets it
  // back to 0.
  static inline int started = 0;
  void Start() override { ++started; }
};

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Marker::started = 0;
    SceneManager::AddToBuildList("TestA", [](Scene&) { GameObject::Create("inA")->AddComponent<Marker>(); });
    SceneManager::AddToBuildList("TestB", [](Scene&) { GameObject::Create("inB")->AddComponent<Marker>(); });
    SceneManager::AddToBuildList("Broken", [](Scene&) { throw std::runtime_error("bad level file"); });
  }
};

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyUntilActivationThenNotifies) {
  std::vector<std::string> loaded;
  // The handler refers to the local vector, so it is removed through its token before the test
  // returns; a later load must not write to a dead local.
  auto token = SceneManager::sceneLoaded.Add([&](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); });
  auto op = SceneManager::LoadSceneAsync("TestA");
  ASSERT_TRUE(op);
  op->SetAllowSceneActivation(false);
  Frames(3);
  // With activation held back, progress stops at 0.9 however many frames pass, and the builder has
  // not run, so inA does not exist yet.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(GameObject::Find("inA"), nullptr);
  op->SetAllowSceneActivation(true);
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(loaded, std::vector<std::string>{"TestA"});
  EXPECT_NE(GameObject::Find("inA"), nullptr);
  EXPECT_EQ(Marker::started, 0) << "Start waits for the next frame";
  Frames(1);
  EXPECT_EQ(Marker::started, 1);
  SceneManager::sceneLoaded.Remove(token);
}

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
  SceneManager::LoadSceneAsync("TestA");
  Frames(1);
  GameObject* keep = GameObject::Create("keep");
  GameObject::DontDestroyOnLoad(keep);
  SceneManager::LoadSceneAsync("TestB", LoadSceneMode::Additive);
  Frames(1);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestA");
  // Index 1 is the scene added second. An additive load leaves the active scene alone, so TestB
  // has to be made active explicitly.
  EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneAt(1)));
  SceneManager::LoadSceneAsync("TestA");
  Frames(1);
  // The single load removes both the old TestA and TestB, including the active one, and leaves
  // only the new TestA. The kept object does not count as a further scene.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(GameObject::Find("inB"), nullptr);
  EXPECT_EQ(GameObject::Find("keep"), keep);
}

TEST_F(SceneTest, UnknownSceneReturnsNoOperationAndSaysWhich) {
  LogCapture log;
  EXPECT_EQ(SceneManager::LoadSceneAsync("SS9_LV99"), nullptr);
  EXPECT_TRUE(log.Contains("SS9_LV99"));
  // An index outside the build list is refused like an unknown name, with a null operation, so
  // callers must check the result before using it.
  EXPECT_EQ(SceneManager::LoadSceneAsync(9999), nullptr);
}

TEST_F(SceneTest, SceneWhoseBuilderFailsNeverBecomesLoaded) {
  LogCapture log;
  auto op = SceneManager::LoadSceneAsync("Broken", LoadSceneMode::Additive);
  Frames(1);
  // The operation finishes even though the builder threw, so code waiting on it is not stuck;
  // isDone alone does not tell that the scene exists, and the lookup by name does.
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetSceneByName("Broken"), nullptr);
  EXPECT_TRUE(log.Contains("bad level file"));
}

TEST_F(SceneTest, UnloadRemovesObjectsAndNotifies) {
  SceneManager::LoadSceneAsync("TestA");
  SceneManager::LoadSceneAsync("TestB", LoadSceneMode::Additive);
  Frames(1);
  std::string unloaded;
  // The scene can still be read inside the callback, so the handler copies its name there and does
  // not keep the pointer past the unload.
  auto token = SceneManager::sceneUnloaded.Add([&](Scene* s) { unloaded = s->name(); });
  // Both loads finished in the same frame in the order requested, which puts TestB at index 1.
  SceneManager::UnloadSceneAsync(1);
  Frames(1);
  EXPECT_EQ(unloaded, "TestB");
  EXPECT_EQ(GameObject::Find("inB"), nullptr);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  SceneManager::sceneUnloaded.Remove(token);
}

}  // namespace
