/*
 * Checks the searches UiSystem runs over the live interface: which texts are visible, and which
 * button a name leads to. The tests build small element trees, change activity, enabled flags,
 * alpha or interactability, and query again. The queries take no tree as an argument, so they
 * depend on the clean engine that the shared fixture sets up.
 */
#include <gmock/gmock.h>

#include "ui/UiTestSupport.h"

#include "platform/ui/UiBuilder.h"

namespace {

using ::testing::ElementsAre;

class UiQueriesTest : public UiTest {};

TEST_F(UiQueriesTest, VisibleTextsListsShownTextsInDrawingOrder) {
  Canvas* back = UiBuilder::MakeCanvas("Back", 0);
  Canvas* front = UiBuilder::MakeCanvas("Front", 3);
  // The front canvas gets its label first, yet that label is expected last: sorting order 3 beats
  // 0, whatever the order of creation.
  UiBuilder::MakeLabel(front, "Toast", "Reward <color=#ffcc00>+100</color>");
  UiBuilder::MakeLabel(back, "Title", "<b>GARAGE</b>");
  Image* panel = UiBuilder::MakePanel(back, "Panel");
  UiBuilder::MakeLabel(panel, "Coins", "1250");
  UiBuilder::MakeLabel(panel, "Empty", "");
  Text* clear = UiBuilder::MakeLabel(panel, "Invisible", "ghost");
  clear->color.a = 0;
  Text* off = UiBuilder::MakeLabel(panel, "Disabled", "off");
  off->SetEnabled(false);
  Image* hidden = UiBuilder::MakePanel(back, "Hidden");
  UiBuilder::MakeLabel(hidden, "Inside", "not shown");
  hidden->gameObject()->SetActive(false);
  Image* faded = UiBuilder::MakePanel(back, "Faded");
  faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
  UiBuilder::MakeLabel(faded, "Inside", "faded out");
  GameObject* loose = GameObject::Create("NoCanvas");
  loose->AddComponent<RectTransform>();
  loose->AddComponent<Text>()->text = "outside";

  EXPECT_THAT(UiSystem::VisibleTexts(), ElementsAre("GARAGE", "1250", "Reward +100"));
  // Disabling the Canvas component is enough to drop its texts, although its objects stay active.
  back->SetEnabled(false);
  EXPECT_THAT(UiSystem::VisibleTexts(), ElementsAre("Reward +100"));
}

TEST_F(UiQueriesTest, ToggleCheckmarkTextFollowsTheToggle) {
  Canvas* canvas = UiBuilder::MakeCanvas("C");
  Toggle* t = UiBuilder::MakeToggle(canvas, "Sound", "Sound", true);
  Text* mark = UiBuilder::MakeLabel(t, "Mark", "ON");
  t->graphic = mark;
  // The silent setter skips the listeners but must still hide the graphic.
  t->SetIsOnWithoutNotify(false);
  EXPECT_THAT(UiSystem::VisibleTexts(), ElementsAre("Sound"));
  t->SetIsOn(true);
  EXPECT_THAT(UiSystem::VisibleTexts(), ElementsAre("Sound", "ON"));
}

TEST_F(UiQueriesTest, FindButtonPrefersTheTopmostInteractableOne) {
  Canvas* back = UiBuilder::MakeCanvas("Back", 0);
  Canvas* front = UiBuilder::MakeCanvas("Front", 1);
  Button* under = UiBuilder::MakeButton(back, "ButtonClose", "X");
  Button* first = UiBuilder::MakeButton(front, "ButtonClose", "X");
  // Same canvas and same name, so the later sibling, drawn on top, has to win.
  Button* last = UiBuilder::MakeButton(front, "ButtonClose", "X");
  int clicks[3] = {0, 0, 0};
  under->onClick.Add([&] { ++clicks[0]; });
  first->onClick.Add([&] { ++clicks[1]; });
  last->onClick.Add([&] { ++clicks[2]; });

  EXPECT_EQ(UiSystem::FindButton("ButtonClose"), last);
  last->interactable = false;
  EXPECT_EQ(UiSystem::FindButton("ButtonClose"), first);
  first->gameObject()->SetActive(false);
  EXPECT_TRUE(UiSystem::ClickButton("ButtonClose"));
  EXPECT_EQ(clicks[0], 1);
  // The group blocks both front buttons, so making the last one interactable again does not bring
  // it back into the search.
  front->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  last->interactable = true;
  EXPECT_EQ(UiSystem::FindButton("ButtonClose"), under);

  EXPECT_EQ(UiSystem::FindButton("ButtonNope"), nullptr);
  EXPECT_FALSE(UiSystem::ClickButton("ButtonNope"));
  // With the front group still blocking, this removes the remaining candidate.
  under->gameObject()->SetActive(false);
  EXPECT_FALSE(UiSystem::ClickButton("ButtonClose"));
  EXPECT_EQ(clicks[1] + clicks[2], 0);
}

TEST_F(UiQueriesTest, ButtonsOffEveryCanvasAreNotFound) {
  GameObject* go = GameObject::Create("ButtonLoose");
  go->AddComponent<RectTransform>();
  go->AddComponent<Button>();
  EXPECT_EQ(UiSystem::FindButton("ButtonLoose"), nullptr);
}

}  // namespace
