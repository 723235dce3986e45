// The one-line helpers on engine objects the game leans on: children in order, world
// positions under a moved parent, scales (at once and tweened), opacity, layers, the two-key
// dictionary and shape slots.
#include <gtest/gtest.h>

#include "Base/ColorExtend.h"
#include "Base/MultiKeyDictionary.h"
#include "Base/ShapeTransform.h"
#include "Base/TransformExtend.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

namespace {

// Checks small helpers that read or change a Transform, a Graphic or a GameObject in place. Most
// tests build a little hierarchy, call one helper and read the result back from the engine object
// itself. The immediate helpers are checked right after the call, while the tweened scale needs
// Frames to move on. The two-key dictionary is a plain container, so its test does without this
// fixture.
class EngineHelpersTest : public EngineTest {};

TEST_F(EngineHelpersTest, ChildrenInOrderAndWorldPositionsUnderAMovedParent) {
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().SetPosition({10, 0, 0});
  GameObject* a = GameObject::Create("A", &parent->transform());
  GameObject* b = GameObject::Create("B", &parent->transform());
  GameObject::Create("Grandchild", &a->transform());
  // Only direct children are listed, in the order they were created. The grandchild under A is
  // left out.
  EXPECT_EQ(TransformExtend::GetChilds(parent->transform()),
            (std::vector<Transform*>{&a->transform(), &b->transform()}));

  // SetPosition takes world coordinates: with the parent at x = 10, world x 12 becomes local x 2.
  TransformExtend::SetPosition(b->transform(), {12, 3, 0});
  EXPECT_EQ(b->transform().localPosition(), glm::vec3(2, 3, 0));
  // Just y changes, and x and z keep their world values of 12 and 0.
  TransformExtend::SetPositionY(b->transform(), -1);
  EXPECT_EQ(b->transform().position(), glm::vec3(12, -1, 0));
  // Local x 0 puts the child on the parent, so its world x reads 10.
  TransformExtend::SetLocalPositionX(b->transform(), 0);
  EXPECT_FLOAT_EQ(TransformExtend::GetPositionX(b->transform()), 10);
}

TEST_F(EngineHelpersTest, ScalesAtOnceAndTweenedThenTellsWhenDone) {
  GameObject* go = GameObject::Create("Badge");
  TransformExtend::SetScale(go->transform(), 2);
  EXPECT_EQ(go->transform().localScale(), glm::vec3(2));
  TransformExtend::SetScale(go->transform(), 1, 2, 3);
  EXPECT_EQ(go->transform().localScale(), glm::vec3(1, 2, 3));
  int done = 0;
  // A quarter of a second is 15 frames of 1/60 s. After 6 frames the tween is under way and must
  // not have reported, and after 18 it is over.
  TransformExtend::DOScale(go->transform(), 0.5f, 0.25f, [&] { ++done; });
  Frames(6);
  EXPECT_EQ(done, 0);
  // z started at 3 and is heading for 0.5, so any progress shows as a value below 3.
  EXPECT_LT(go->transform().localScale().z, 3.0f);
  Frames(12);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(go->transform().localScale(), glm::vec3(0.5f));

  // A tween on an object that is destroyed dies with it, quietly.
  TransformExtend::DOScale(go->transform(), 4, 0.25f, [&] { ++done; });
  GameObject::Destroy(go);
  // Twice the length of the tween, so a surviving tween would have run its action by now and
  // raised done to 2.
  Frames(30);
  EXPECT_EQ(done, 1);
}

TEST_F(EngineHelpersTest, OpacityAndLayers) {
  GameObject* root = GameObject::Create("Panel");
  auto* image = root->AddComponent<Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1};
  // Replaces the alpha and keeps red, green and blue.
  ColorExtend::SetAlpha(image, 0.25f);
  EXPECT_EQ(image->color, glm::vec4(0.2f, 0.4f, 0.6f, 0.25f));
  EXPECT_FLOAT_EQ(ColorExtend::GetAlpha(image), 0.25f);
  // The cast gives the null pointer a type that the call can be resolved with.
  ColorExtend::SetAlpha(static_cast<Graphic*>(nullptr), 1);  // ignored

  GameObject* child = GameObject::Create("Child", &root->transform());
  GameObject* deeper = GameObject::Create("Deeper", &child->transform());
  // The layer goes down the whole tree, so the check looks at the grandchild and not just at the
  // child.
  TransformExtend::SetLayer(root, 5);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(deeper->layer(), 5);
}

TEST_F(EngineHelpersTest, ShapeSlotsPlaceObjectsSlotBySlot) {
  auto* shape = GameObject::Create("Shape")->AddComponent<ShapeTransform>();
  GameObject* s1 = GameObject::Create("Slot1");
  GameObject* s2 = GameObject::Create("Slot2");
  s1->transform().SetLocalPosition({1, 0, 0});
  s2->transform().SetLocalPosition({0, 2, 0});
  GameObject* o1 = GameObject::Create("O1");
  // Slots and objects are paired by index: O1 takes the place of Slot1, and Slot2 has no partner
  // and is passed over.
  shape->slots = {s1, s2};
  shape->objects = {o1};  // fewer objects than slots
  shape->Apply();
  EXPECT_EQ(o1->transform().localPosition(), glm::vec3(1, 0, 0));
}

TEST(MultiKeyDictionaryTest, FirstKeyReadMakesTheInnerDictionary) {
  MultiKeyDictionary<std::string, int, std::string> d;
  EXPECT_FALSE(d.ContainsKey("banner"));
  // Indexing with an unknown first key creates its inner dictionary, so this can be written
  // without adding "banner" first.
  d["banner"][1] = "top";
  EXPECT_TRUE(d.ContainsKey("banner", 1));
  EXPECT_FALSE(d.ContainsKey("banner", 2));
  std::string out;
  EXPECT_TRUE(d.TryGetValue("banner", 1, out));
  EXPECT_EQ(out, "top");
  EXPECT_FALSE(d.TryGetValue("native", 1, out));
  // Reading through the index also creates an entry. "native" now exists with nothing in it, and
  // Count, which counts first keys, gives 2.
  EXPECT_TRUE(d["native"].empty());
  EXPECT_EQ(d.Count(), 2u);
  EXPECT_TRUE(d.Remove("banner", 1));
  // The pair is already gone, and the result tells the caller that nothing was removed.
  EXPECT_FALSE(d.Remove("banner", 1));
}

}  // namespace
