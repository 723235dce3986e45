// The frame passes visit only the components with something to do, kept in a list between
// frames; what a pass calls stays what a walk over every component would call, also when
// components wake, sleep, come or go in the middle of a pass.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "support/EngineTest.h"

namespace {

std::vector<std::string> calls;

class Counter : public Component {
 public:
  std::string label;
  void Update() override { calls.push_back(label); }
  void LateUpdate() override { calls.push_back(label + ".late"); }
};

// Runs `act` during its first update, to change the components after it.
class Actor : public Component {
 public:
  std::function<void()> act;
  void Update() override {
    calls.push_back("actor");
    if (act) std::exchange(act, nullptr)();
  }
};

class Quiet : public Component {};  // empty callbacks: never called again once found idle

class FramePassTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    calls.clear();
  }
  static Counter* MakeCounter(const std::string& label) {
    auto* c = GameObject::Create(label)->AddComponent<Counter>();
    c->label = label;
    return c;
  }
  // One frame's calls.
  static std::vector<std::string> Frame() {
    calls.clear();
    Frames(1);
    return calls;
  }
};

using Calls = std::vector<std::string>;

TEST_F(FramePassTest, ChangesDuringAPassShowInThatPassAsInAFullWalk) {
  Actor* actor = GameObject::Create("actor")->AddComponent<Actor>();
  for (int i = 0; i < 50; ++i) GameObject::Create("quiet")->AddComponent<Quiet>();
  Counter* a = MakeCounter("a");
  Counter* b = MakeCounter("b");
  Counter* c = MakeCounter("c");
  Frames(2);  // everything started, the quiet ones found idle
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "b", "c", "a.late", "b.late", "c.late"}));

  // Put to sleep by a component earlier in the same pass: not called.
  actor->act = [&] { b->SetEnabled(false); };
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "c", "a.late", "c.late"}));
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "c", "a.late", "c.late"}));

  // Woken again (it has started before) by a component earlier in the pass: called at once.
  actor->act = [&] { b->SetEnabled(true); };
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "b", "c", "a.late", "b.late", "c.late"}));

  // Its object hidden and shown again.
  actor->act = [&] { c->gameObject()->SetActive(false); };
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "b", "a.late", "b.late"}));
  actor->act = [&] { c->gameObject()->SetActive(true); };
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "b", "c", "a.late", "b.late", "c.late"}));

  // Destroyed during the pass: gone from that frame's later passes on, and after.
  actor->act = [&] { GameObject::Destroy(a->gameObject()); };
  EXPECT_EQ(Frame(), (Calls{"actor", "a", "b", "c", "a.late", "b.late", "c.late"}));
  EXPECT_EQ(Frame(), (Calls{"actor", "b", "c", "b.late", "c.late"}));

  // Created during the pass: started next frame, then called like the others.
  actor->act = [&] { MakeCounter("d"); };
  EXPECT_EQ(Frame(), (Calls{"actor", "b", "c", "b.late", "c.late"}));
  EXPECT_EQ(Frame(), (Calls{"actor", "b", "c", "d", "b.late", "c.late", "d.late"}));
}

TEST_F(FramePassTest, AComponentEnabledFromOutsideThePassesIsCalledFromItsFirstFrame) {
  Counter* a = MakeCounter("a");
  Counter* b = MakeCounter("b");
  b->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(Frame(), (Calls{"a", "a.late"}));
  b->SetEnabled(true);
  EXPECT_EQ(Frame(), (Calls{"a", "b", "a.late", "b.late"}));
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Frame(), (Calls{"b", "b.late"}));
}

}  // namespace
