/*
 * Shows and hides UIAnim panels under a UIAnimManager root and checks their position, opacity,
 * status and callbacks frame by frame. A panel is hidden by its first update, which is why the
 * tests step a frame before the first Show. From there it passes from IsHide through IsShowing to
 * IsShow, and back through IsHiding. Popups and nested panels add rules about when one panel may
 * start or must follow another.
 */
#include "Base/UIAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTest.h"

namespace {

class UIAnimTest : public EngineTest {
 protected:
  GameObject* root = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    // Expected edge positions are worked out from this size, whose half extents are 960 and 540.
    Screen::SetSize(1920, 1080);
    // Both lists are static, so entries from an earlier test would otherwise still count here.
    UIAnimManager::ScreenList.clear();
    UIAnimManager::PopupList.clear();
    root = GameObject::Create("UIRoot");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    root->AddComponent<UIAnimManager>();
  }

  UIAnim* Panel(const std::string& name, NavigationType nav = NavigationType::None, float height = 200,
                Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? parent : &root->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = {400, height};
    auto* anim = go->AddComponent<UIAnim>();
    anim->navigation = nav;
    return anim;
  }
};

TEST_F(UIAnimTest, SlidesFromBottomEdgeToCentre) {
  UIAnim* panel = Panel("Panel");
  Frames(1);  // first update hides it
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  panel->Show();
  // Just off the lower edge: half the screen height plus half the panel height, 540 + 100 = 640,
  // below the centre.
  EXPECT_EQ(panel->rectTransform->anchoredPosition, glm::vec2(0, -640));
  EXPECT_EQ(panel->status(), UIAnimStatus::IsShowing);
  Frames(16);
  EXPECT_EQ(panel->status(), UIAnimStatus::IsShow);
  EXPECT_EQ(panel->rectTransform->anchoredPosition, glm::vec2(0, 0));
}

TEST_F(UIAnimTest, SecondPopupRefusedWhileFirstSlidesIn) {
  UIAnim* a = Panel("PopupA", NavigationType::Popup);
  UIAnim* b = Panel("PopupB", NavigationType::Popup);
  Frames(1);
  a->Show();
  LogCapture log;
  // Refused because the first popup is still sliding in. The log gives the panel's name, the call
  // and the status it stays in. Once the slide is over, the same call is accepted.
  b->Show();
  EXPECT_EQ(b->status(), UIAnimStatus::IsHide);
  EXPECT_TRUE(log.ContainsExact("PopupB Show IsHide"));
  Frames(20);
  b->Show();
  EXPECT_EQ(b->status(), UIAnimStatus::IsShowing);
}

TEST_F(UIAnimTest, ShowWhileShownWarnsAndHideOnHiddenNeedsForce) {
  UIAnim* p = Panel("P");
  Frames(1);
  p->Show();
  Frames(20);
  LogCapture log;
  p->Show();
  EXPECT_TRUE(log.ContainsExact("P Show IsShow"));

  UIAnim* hidden = Panel("H");
  Frames(1);
  int done = 0;
  // Hiding a hidden panel is ignored and its callback is dropped, not postponed. With force set
  // the callback does run.
  hidden->Hide([&] { ++done; });
  Frames(20);
  EXPECT_EQ(done, 0);
  hidden->Hide([&] { ++done; }, true);
  Frames(20);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(hidden->status(), UIAnimStatus::IsHide);
}

TEST_F(UIAnimTest, FadeOutOnlyPanelFadesBothWays) {
  UIAnim* anim = nullptr;
  {
    ConstructionScope scope;  // as a scene builder sets fields before Awake
    GameObject* go = GameObject::Create("Fader", &root->transform());
    go->AddComponent<RectTransform>()->sizeDelta = {100, 100};
    anim = go->AddComponent<UIAnim>();
    // Only the way out is set to fade, yet the panel must also fade in on Show and stay in place.
    anim->animationOut = AnimType::FadeOut;
    anim->positionStart = MovePosition::ParentPosition;
  }
  ASSERT_NE(anim->canvasGroup, nullptr) << "a fade type adds an opacity group";
  Frames(1);
  anim->Show();
  EXPECT_FLOAT_EQ(anim->canvasGroup->alpha, 0);
  // 8 frames land in the middle of the fade, so the opacity must lie strictly between its two
  // ends.
  Frames(8);
  EXPECT_GT(anim->canvasGroup->alpha, 0.1f);
  EXPECT_LT(anim->canvasGroup->alpha, 1.0f);
  EXPECT_EQ(anim->rectTransform->anchoredPosition, glm::vec2(0, 0)) << "a fading panel does not move";
  Frames(10);
  EXPECT_FLOAT_EQ(anim->canvasGroup->alpha, 1);
}

TEST_F(UIAnimTest, HideCompletedActionsRunOnceInOrder) {
  UIAnim* p = Panel("P");
  Frames(1);
  std::vector<std::string> order;
  p->onHideCompleted.Add("scene", [&] { order.push_back("onHideCompleted"); });
  p->Show({}, {}, [&] { order.push_back("kept"); });
  Frames(20);
  p->Hide([&] { order.push_back("onCompleted"); });
  Frames(20);
  // The action handed to Show runs first, then the onHideCompleted handlers, then the action
  // handed to Hide.
  EXPECT_EQ(order, (std::vector<std::string>{"kept", "onHideCompleted", "onCompleted"}));
  EXPECT_FALSE(p->gameObject()->activeSelf());
  p->Show();
  Frames(20);
  p->Hide();
  Frames(20);
  // The first hide recorded three entries. The second adds just the onHideCompleted handler, which
  // stays registered, making four.
  EXPECT_EQ(order.size(), 4u) << "the kept action ran only once";
}

TEST_F(UIAnimTest, HidingWhileShowingCompletesShowFirst) {
  UIAnim* p = Panel("P");
  Frames(1);
  bool showDone = false;
  std::vector<UIAnimStatus> statuses;
  p->OnAnimStatusChanged.Add([&](UIAnimStatus s) { statuses.push_back(s); });
  p->Show({}, [&] { showDone = true; });
  Frames(3);
  // Hide during a slide in finishes the show at once, so its callback has run before Hide returns.
  // IsHiding is announced before that completion sets IsShow, so the status reads IsShow while the
  // panel is on its way out. Code that watches the status must cope with this order.
  p->Hide();
  EXPECT_TRUE(showDone);
  EXPECT_EQ(p->status(), UIAnimStatus::IsShow);
  Frames(20);
  EXPECT_EQ(p->status(), UIAnimStatus::IsHide);
  EXPECT_EQ(statuses, (std::vector<UIAnimStatus>{UIAnimStatus::IsShowing, UIAnimStatus::IsHiding,
                                                 UIAnimStatus::IsShow, UIAnimStatus::IsHide}));
}

TEST_F(UIAnimTest, ChildrenFollowParent) {
  UIAnim* parent = Panel("Parent");
  UIAnim* child = Panel("Child", NavigationType::None, 50, &parent->transform());
  Frames(1);
  parent->gameObject()->SetActive(true);
  parent->Show();
  // The child waits for the parent's slide to end, and after one frame it hasn't begun. On the way
  // out it doesn't wait: one frame after the parent's Hide it is hiding too.
  Frames(1);
  EXPECT_EQ(child->status(), UIAnimStatus::IsHide);
  Frames(15);
  EXPECT_EQ(child->status(), UIAnimStatus::IsShowing) << "children start once the parent arrived";
  Frames(20);
  parent->Hide();
  Frames(1);
  EXPECT_EQ(child->status(), UIAnimStatus::IsHiding);
}

TEST_F(UIAnimTest, EdgePositionsAndMissingRoot) {
  GameObject* go = GameObject::Create("Edge", &root->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = {300, 200};
  rt->pivot = {0.5f, 0.5f};
  // Half the screen plus half the panel: 540 + 100 = 640 vertically and 960 + 150 = 1110 sideways.
  // The centred pivot makes opposite edges mirror each other.
  EXPECT_EQ(UIAnimManager::GetPosBy(rt, MovePosition::TopScreenEdge), glm::vec2(0, 640));
  EXPECT_EQ(UIAnimManager::GetPosBy(rt, MovePosition::RightScreenEdge), glm::vec2(1110, 0));
  EXPECT_EQ(UIAnimManager::GetPosBy(rt, MovePosition::LeftScreenEdge), glm::vec2(-1110, 0));
  LogCapture log;
  EXPECT_EQ(UIAnimManager::GetPosBy(rt, static_cast<MovePosition>(42)), glm::vec2(0, 0));
  EXPECT_TRUE(log.Contains("[UIAnimaion] This should not happen!"));
  // Without the root the answer is the origin, with the error; the panel itself outlives it.
  go->transform().SetParent(nullptr);
  // The panel was detached first, since destroying the root would take its children along.
  GameObject::Destroy(root);
  Frames(1);
  EXPECT_EQ(UIAnimManager::GetPosBy(rt, MovePosition::TopScreenEdge), glm::vec2(0, 0));
  EXPECT_TRUE(log.Contains("[UIAnimaion] GetPosition: "));
}

}  // namespace
