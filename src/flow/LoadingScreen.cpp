/*
 * Builds the loading screen's object tree in code: a canvas, a panel with the background and fade
 * animation, and under it the title, bar and tip text. The finished widgets are then handed to a
 * UILoading on the panel, which moves the bar and changes pictures and tips from there on.
 */
#include "flow/LoadingScreen.h"

#include "Base/UIAnim.h"
#include "flow/UILoading.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace {

// Equal anchors make `size` the real size. Anchors from 0 to 1 stretch with the parent and `size`
// is added to the parent's, so 0 means just as large.
RectTransform* Rect(GameObject* go, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pos, glm::vec2 size) {
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

}  // namespace

GameObject* LoadingScreen::Create() {
  GameObject* canvasObject = GameObject::Create("LoadingCanvas");
  canvasObject->AddComponent<RectTransform>();
  // Must stay below the load failure message, which sorts at 31000 and appears over this screen.
  canvasObject->AddComponent<Canvas>()->sortingOrder = 100;

  GameObject* panel = GameObject::Create("UILoading", &canvasObject->transform());
  Rect(panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* background = panel->AddComponent<Image>();
  background->color = {1, 1, 1, 1};
  auto* anim = panel->AddComponent<UIAnim>();
  anim->animationIn = AnimType::FadeIn;
  anim->animationOut = AnimType::FadeOut;
  anim->positionStart = MovePosition::ParentPosition;
  anim->positionOut = MovePosition::ParentPosition;
  anim->timeAnimationIn = 0.2f;
  anim->timeAnimationOut = 0.25f;

  GameObject* title = GameObject::Create("Title", &panel->transform());
  Rect(title, {0.5f, 1}, {0.5f, 1}, {0, -160}, {1200, 140});
  auto* titleText = title->AddComponent<Text>();
  titleText->text = "AIRTIME";
  titleText->fontSize = 110;
  titleText->bold = true;

  GameObject* barBack = GameObject::Create("BarBackground", &panel->transform());
  Rect(barBack, {0.5f, 0}, {0.5f, 0}, {0, 150}, {1200, 36});
  auto* back = barBack->AddComponent<Image>();
  back->color = {0.05f, 0.07f, 0.12f, 0.75f};
  back->cornerRadius = 18;

  GameObject* barFill = GameObject::Create("BarFill", &barBack->transform());
  // Stretched with -8, the fill of the 1200 by 36 bar is 1192 by 28; its corner radius of 14 is
  // half that height, as 18 is for the back.
  Rect(barFill, {0, 0}, {1, 1}, {0, 0}, {-8, -8});
  auto* fill = barFill->AddComponent<Image>();
  fill->color = {1.0f, 0.72f, 0.1f, 1};
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->cornerRadius = 14;
  fill->SetFillAmount(0);

  GameObject* tip = GameObject::Create("Status", &panel->transform());
  Rect(tip, {0.5f, 0}, {0.5f, 0}, {0, 215}, {1600, 60});
  auto* status = tip->AddComponent<Text>();
  status->fontSize = 34;

  auto* loading = panel->AddComponent<UILoading>();
  loading->anim = anim;
  loading->imageBackground = background;
  loading->imageFill = fill;
  loading->status = status;
  loading->sprites = {"ui/loading_0.png", "ui/loading_1.png"};
  loading->tipTricks = {
      "Hold nitro on the ramp, not before it: you fly further.",
      "Land on all four wheels to keep your speed.",
      "Drift through long corners to fill your drift mission.",
      "Fell off? You restart at the last save point you crossed.",
      "Three stars pay the most coins. Replay a level to earn them.",
      "Crash through obstacles for the obstacle mission.",
  };
  // The main menu is loaded in Single mode while this screen is up; without this line the canvas
  // would go with the old scene.
  GameObject::DontDestroyOnLoad(canvasObject);
  return canvasObject;
}
