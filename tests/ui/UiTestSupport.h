#pragma once
// Shared set-up for the interface tests: a clean engine, a 1920 x 1080 screen, no pointer state,
// and small makers for elements placed by hand.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(1920, 1080);
    UiSystem::ResetPointer();
  }
  void TearDown() override {
    UiSystem::ResetPointer();
    EngineTest::TearDown();
    Screen::SetSize(1920, 1080);
  }

  static Canvas* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>()->Stretch();
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }

  // An element under `parent` pinned at the parent's centre, with the given size and offset.
  static RectTransform* MakeRect(Component* parent, const std::string& name, glm::vec2 size,
                                 glm::vec2 position = {0, 0}) {
    GameObject* go = GameObject::Create(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    return rt;
  }

  template <typename T>
  static T* Make(Component* parent, const std::string& name, glm::vec2 size, glm::vec2 position = {0, 0}) {
    return MakeRect(parent, name, size, position)->gameObject()->template AddComponent<T>();
  }
};

inline void ExpectRect(const UiRect& r, float x, float y, float w, float h, float tol = 1e-3f) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
  EXPECT_NEAR(r.width, w, tol);
  EXPECT_NEAR(r.height, h, tol);
}
