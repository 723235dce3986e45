/*
 * Builds small GameObject hierarchies and checks the world poses their transforms report against
 * values worked out by hand. Local values go in at one level and world positions, directions,
 * scales or inverse-mapped points are read at another, so a wrong multiplication order or a stale
 * stored matrix shows up as a wrong number. The last test walks one three-level chain through a
 * list of changes, each building on the pose left by the one before, so its steps can't be
 * reordered alone.
 */
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "support/EngineTest.h"

namespace {

class TransformTest : public EngineTest {};

// Compares each component with an absolute tolerance, because poses pass through quaternions and
// matrices and pick up rounding error.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, ChildFollowsParentPoseAndScale) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("child", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});
  // +Z of a parent turned 90 degrees about Y is world +X; scale 2 doubles the offset.
  ExpectNear(child->transform().position(), {12, 0, 0});
  ExpectNear(child->transform().forward(), {1, 0, 0});
  // The inverse has to undo position, rotation and scale together: 12 - 10 leaves 2 along X,
  // turning back makes it 2 along Z, and dividing by the scale gives 1.
  ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {0, 0, 1});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseUnlessAsked) {
  GameObject* a = GameObject::Create("a");
  a->transform().SetPosition({5, 1, 0});
  GameObject* b = GameObject::Create("b");
  b->transform().SetPosition({1, 1, 1});
  // With no second argument the world pose is held and the local one recomputed: (1,1,1) - (5,1,0)
  // = (-4,0,1).
  b->transform().SetParent(&a->transform());
  ExpectNear(b->transform().position(), {1, 1, 1});
  ExpectNear(b->transform().localPosition(), {-4, 0, 1});
  GameObject* c = GameObject::Create("c");
  c->transform().SetLocalPosition({1, 0, 0});
  // Passing false holds the local position instead, so the object jumps to (5,1,0) + (1,0,0).
  c->transform().SetParent(&a->transform(), false);
  ExpectNear(c->transform().position(), {6, 1, 0});
}

TEST_F(TransformTest, CyclesAreRefusedAndFindWalksPaths) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", &a->transform());
  GameObject* c = GameObject::Create("c", &b->transform());
  // c already sits below a through b, so accepting this would close a loop and any walk up the
  // parents would never end. The call must leave a without a parent.
  a->transform().SetParent(&c->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
  EXPECT_EQ(a->transform().Find("b/x"), nullptr);
  EXPECT_TRUE(c->transform().IsChildOf(&a->transform()));
}

TEST_F(TransformTest, LookAtPointsForwardAtTarget) {
  GameObject* cam = GameObject::Create("cam");
  cam->transform().SetPosition({0, 0, -10});
  cam->transform().LookAt({0, 0, 0});
  ExpectNear(cam->transform().forward(), {0, 0, 1});
  // Target minus position is (10,0,0), so forward swings from +Z to +X.
  cam->transform().LookAt({10, 0, -10});
  ExpectNear(cam->transform().forward(), {1, 0, 0});
}

// World poses are kept between reads; every way of changing a transform or one above it must
// make the next read see the change.
TEST_F(TransformTest, KeptWorldPosesFollowEveryChangeAbove) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", &root->transform());
  GameObject* leaf = GameObject::Create("leaf", &mid->transform());
  Transform& t = leaf->transform();
  t.SetLocalPosition({0, 0, 1});
  ExpectNear(t.position(), {0, 0, 1});
  unsigned seen = t.worldVersion();
  ExpectNear(t.position(), {0, 0, 1});
  EXPECT_EQ(t.worldVersion(), seen) << "reading changes nothing";

  struct Step {
    const char* what;
    std::function<void()> change;
    glm::vec3 expected;
  };
  GameObject* other = GameObject::Create("other");
  other->transform().SetPosition({0, 100, 0});
  // The steps add up. Moving root gives 5 + the leaf's own Z of 1; turning mid swings that 1 onto
  // X for 6; scaling root doubles it for 7. Under the unscaled other parent the offset is 1 again,
  // at height 100.
  std::vector<Step> steps = {
      {"root moved", [&] { root->transform().SetLocalPosition({5, 0, 0}); }, {5, 0, 1}},
      {"mid turned", [&] { mid->transform().SetLocalEulerAngles({0, 90, 0}); }, {6, 0, 0}},
      {"root scaled", [&] { root->transform().SetLocalScale({2, 2, 2}); }, {7, 0, 0}},
      {"mid rotated by Rotate", [&] { mid->transform().Rotate({0, -90, 0}); }, {5, 0, 2}},
      {"root placed in world", [&] { root->transform().SetPosition({0, 0, 0}); }, {0, 0, 2}},
      {"mid turned in world", [&] { mid->transform().SetRotation(glm::quat(glm::radians(glm::vec3(0, 90, 0)))); },
       {2, 0, 0}},
      {"mid moved under another parent", [&] { mid->transform().SetParent(&other->transform(), false); },
       {1, 100, 0}},
      {"new parent moved", [&] { other->transform().Translate({1, 0, 0}); }, {2, 100, 0}},
  };
  // The kept inverse is exactly the inverse of the current pose, never the one before.
  auto expectFreshInverse = [](const Transform& x, const char* what) {
    // Compared with == and not a tolerance, so an inverse kept from even a slightly different pose
    // fails.
    EXPECT_TRUE(x.worldToLocalMatrix() == glm::inverse(x.localToWorldMatrix())) << what;
  };
  for (const Step& step : steps) {
    expectFreshInverse(t, step.what);  // read, and so kept, before the change
    expectFreshInverse(mid->transform(), step.what);
    step.change();
    EXPECT_NE(t.worldVersion(), seen) << step.what;
    seen = t.worldVersion();
    ExpectNear(t.position(), step.expected);
    ExpectNear(glm::vec3(t.localToWorldMatrix()[3]), step.expected);
    expectFreshInverse(t, step.what);
    expectFreshInverse(mid->transform(), step.what);
    // The expected point is the leaf's world position, so it must map to the leaf's local offset
    // in mid's space and to the origin in its own.
    ExpectNear(mid->transform().InverseTransformPoint(step.expected), {0, 0, 1});
    ExpectNear(t.InverseTransformPoint(step.expected), {0, 0, 0});
  }
  // Changes between two reads all show, even when nothing was read in between.
  root->transform().SetLocalPosition({1, 1, 1});
  // Root is no longer above the leaf, so its move must not count. The leaf follows the last of
  // these two writes: (0,-5,0) plus its X offset of 1.
  other->transform().SetLocalPosition({0, 0, 0});
  other->transform().SetLocalPosition({0, -5, 0});
  ExpectNear(t.position(), {1, -5, 0});
  ExpectNear(t.lossyScale(), {1, 1, 1});
  mid->transform().SetParent(&root->transform(), false);
  ExpectNear(t.lossyScale(), {2, 2, 2});  // from the new parent
}

}  // namespace
