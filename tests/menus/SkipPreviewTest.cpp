// The skip-preview button: a press stops the level's fly-over where it is and hands over to the
// driver choice's camera; without a preview in the scene it does nothing.
#include <gtest/gtest.h>

#include "gameplay/level/PreviewMapController.h"
#include "menus/SkipPreviewButtonController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

namespace {

class SkipPreviewTest : public EngineTest {};

TEST_F(SkipPreviewTest, APressStopsTheFlyOverAndShowsTheDriverCamera) {
  Canvas* canvas = UiBuilder::MakeCanvas("Hud");
  Button* button = UiBuilder::MakeButton(canvas, "ButtonSkipPreview", "Skip");
  auto* skip = button->gameObject()->AddComponent<SkipPreviewButtonController>();
  EXPECT_EQ(skip->skipbtn, button) << "takes the button on its own object";
  EXPECT_TRUE(button->Click()) << "no preview in the scene: nothing happens";

  GameObject* characterCamera = GameObject::Create(PreviewMapController::kCharacterCameraName);
  auto* preview = GameObject::Create("Preview")->AddComponent<PreviewMapController>();
  preview->camCharacterGO = characterCamera;
  Frames(1);
  characterCamera->SetActive(false);
  GameObject* flyer = GameObject::Create("Flyer");
  float value = 0;
  TweenPtr tween = Tweens::Ptr(Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10, 5));
  preview->TweenStarted({flyer, tween});
  Seconds(1);
  ASSERT_TRUE(button->Click());
  float stoppedAt = value;
  Seconds(1);
  EXPECT_FLOAT_EQ(value, stoppedAt) << "the fly-over stopped";
  EXPECT_FALSE(flyer->activeSelf());
  EXPECT_TRUE(characterCamera->activeSelf());
}

}  // namespace
