#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "support/EngineTest.h"

namespace {

class TransformTest : public EngineTest {};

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
  ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {0, 0, 1});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseUnlessAsked) {
  GameObject* a = GameObject::Create("a");
  a->transform().SetPosition({5, 1, 0});
  GameObject* b = GameObject::Create("b");
  b->transform().SetPosition({1, 1, 1});
  b->transform().SetParent(&a->transform());
  ExpectNear(b->transform().position(), {1, 1, 1});
  ExpectNear(b->transform().localPosition(), {-4, 0, 1});
  GameObject* c = GameObject::Create("c");
  c->transform().SetLocalPosition({1, 0, 0});
  c->transform().SetParent(&a->transform(), false);
  ExpectNear(c->transform().position(), {6, 1, 0});
}

TEST_F(TransformTest, CyclesAreRefusedAndFindWalksPaths) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", &a->transform());
  GameObject* c = GameObject::Create("c", &b->transform());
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
  cam->transform().LookAt({10, 0, -10});
  ExpectNear(cam->transform().forward(), {1, 0, 0});
}

}  // namespace
