/*
 * Drives small test components through the engine's frame loop and compares the callbacks they log
 * with the expected order. The components append label and callback name to one shared log, which
 * the fixture empties before each test and which several tests empty again once their objects are
 * built, so that only the step under test is compared. Objects are created first, then frames are
 * run, since Start, the updates and deferred destruction happen only inside a frame. Other tests
 * here count calls or watch a Ref turn false instead of reading the log.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "support/EngineTest.h"

namespace {

std::vector<std::string> g_calls;

// Logs its callbacks as "label.Callback". The label comes from the arguments given to
// AddComponent, so it is already set when Awake runs inside that call.
class Recorder : public Component {
 public:
  explicit Recorder(std::string label = "r") : label_(std::move(label)) {}
  void Awake() override { g_calls.push_back(label_ + ".Awake"); }
  void OnEnable() override { g_calls.push_back(label_ + ".OnEnable"); }
  void Start() override { g_calls.push_back(label_ + ".Start"); }
  void Update() override { g_calls.push_back(label_ + ".Update"); }
  void LateUpdate() override { g_calls.push_back(label_ + ".LateUpdate"); }
  void FixedUpdate() override { g_calls.push_back(label_ + ".FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(label_ + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(label_ + ".OnDestroy"); }
  std::string label_;
};

// Clears the log after the base set-up, so that nothing logged by an earlier test or during set-up
// reaches the comparisons.
class LifecycleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(LifecycleTest, AwakeAndEnableRunAtCreationStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  // No frame has run yet: both callbacks come from within AddComponent itself, while Start is
  // still pending.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  g_calls.clear();
  Time::SetFixedDeltaTime(1.0f / 60.0f);  // exactly one fixed step per frame
  Frames(1);
  // Start comes before the first FixedUpdate as well as before the first Update, so fixed-step
  // code can rely on what Start prepared.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ConstructionScopeDefersAwakeUntilObjectIsBuilt) {
  // The starting -1 tells "Awake has not run" apart from 0, which would mean that Awake ran before
  // value was set.
  int seenValue = -1;
  struct Configured : Component {
    int* seen;
    int value = 0;
    explicit Configured(int* s) : seen(s) {}
    void Awake() override { *seen = value; }
  };
  {
    // While the scope is open Awake is held back, which leaves time to set fields after
    // AddComponent returns. Closing the scope runs it, so it sees 7 and not the default 0.
    ConstructionScope scope;
    auto* c = GameObject::Create("b")->AddComponent<Configured>(&seenValue);
    c->value = 7;
    EXPECT_EQ(seenValue, -1);
  }
  EXPECT_EQ(seenValue, 7);
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameChildrenFirst) {
  GameObject* parent = GameObject::Create("p");
  parent->AddComponent<Recorder>("p");
  GameObject* child = GameObject::Create("c", &parent->transform());
  child->AddComponent<Recorder>("c");
  // The Ref follows the object's lifetime and tests false once it is gone, whereas the raw parent
  // pointer would dangle after the frame.
  Ref<GameObject> ref(parent);
  Frames(1);
  g_calls.clear();
  GameObject::Destroy(parent);
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_TRUE(g_calls.empty());
  Frames(1);
  EXPECT_FALSE(ref);
  // The object still gets its usual updates in its last frame, so only the last four log entries
  // belong to the destruction. The child is disabled and destroyed completely before the parent's
  // own callbacks begin.
  std::vector<std::string> tail(g_calls.end() - 4, g_calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
  EXPECT_EQ(GameObject::Find("c"), nullptr);
}

// A reset walks every object once; roots free their children on the way and an OnDestroy may free
// other roots, so the walk must never touch an object that is already gone.
TEST_F(LifecycleTest, ResetDestroysNestedTreesAndObjectsFreedByOthers) {
  // Frees a separate root from inside OnDestroy, which changes the set of objects while the reset
  // is still walking it.
  struct DestroysOther : Component {
    GameObject* other = nullptr;
    void OnDestroy() override { World::DestroyNow(other); }
  };
  GameObject* root = GameObject::Create("root");
  root->AddComponent<Recorder>("root");
  GameObject* child = GameObject::Create("child", &root->transform());
  child->AddComponent<Recorder>("child");
  GameObject::Create("grandchild", &child->transform())->AddComponent<Recorder>("grandchild");
  GameObject* victim = GameObject::Create("victim");
  victim->AddComponent<Recorder>("victim");
  root->AddComponent<DestroysOther>()->other = victim;
  g_calls.clear();
  Engine::Reset();
  // A count of 0 would mean an object was skipped, and 2 that it was destroyed both through its
  // parent or DestroysOther and again by the walk.
  for (const char* label : {"root", "child", "grandchild", "victim"})
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), std::string(label) + ".OnDestroy"), 1) << label;
  EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

// At 60 frames a second, 20 frames are about 0.33 s, short of the 0.5 s delay, and 35 frames are
// about 0.58 s, past it.
TEST_F(LifecycleTest, DelayedDestroyWaitsScaledSeconds) {
  Ref<GameObject> ref(GameObject::Create("d"));
  GameObject::Destroy(ref.get(), 0.5f);
  Frames(20);
  EXPECT_TRUE(ref);
  Frames(15);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenAndReactivationEnablesWithoutSecondAwake) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", &parent->transform());
  child->AddComponent<Recorder>("c");
  g_calls.clear();
  // Only the parent is switched, yet the child's components are disabled and enabled with it,
  // because they follow activeInHierarchy. Awake is missing from the expected log since it runs
  // once in a component's life.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

// A component added to an inactive object gets no callback at all, even when a frame passes; Awake
// and OnEnable both wait for the first activation.
TEST_F(LifecycleTest, InactiveObjectAwakensWhenFirstActivated) {
  GameObject* go = GameObject::Create("x");
  go->SetActive(false);
  go->AddComponent<Recorder>("x");
  EXPECT_TRUE(g_calls.empty());
  Frames(1);
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
}

TEST_F(LifecycleTest, ExceptionInCallbackIsLoggedWithOwnerAndFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  LogCapture log;
  // The throwing component is created first, so the recorder's two updates in two frames show that
  // the exception neither cuts the pass short nor stops later frames.
  GameObject::Create("bad")->AddComponent<Thrower>();
  GameObject::Create("good")->AddComponent<Recorder>("g");
  Frames(2);
  EXPECT_TRUE(log.Contains("bad (")) << "owner named";
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "g.Update"), 2);
}

TEST_F(LifecycleTest, FindByNameTagAndType) {
  GameObject* a = GameObject::Create("Alpha");
  a->SetTag("Player");
  a->AddComponent<Recorder>("a");
  GameObject* b = GameObject::Create("Beta");
  b->AddComponent<Recorder>("b");
  // Deactivating Beta hides it from Find and from the plain type search. Passing true includes
  // inactive objects, hence 1 result against 2.
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("Alpha"), a);
  EXPECT_EQ(GameObject::Find("Beta"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player"), a);
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, FixedStepFollowsScaledTimeAndStopsAtScaleZero) {
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = GameObject::Create("f")->AddComponent<Counter>();
  Seconds(1.0f);
  // One second gives about 50 fixed steps, that is one per 0.02 s; the tolerance of 1 allows for
  // rounding where the second begins or ends.
  EXPECT_NEAR(c->fixed, 50, 1);
  // At scale 0 no scaled time builds up, so another second of frames must add no fixed step.
  Time::SetTimeScale(0);
  int before = c->fixed;
  Seconds(1.0f);
  EXPECT_EQ(c->fixed, before);
}

}  // namespace
