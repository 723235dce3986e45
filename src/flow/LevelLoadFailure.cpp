/*
 * Reports a failed level load to the log first, then to the optional handler, and only when that
 * declines, on a message canvas built in code. The OK button removes the canvas and hands over to
 * UILoading, whose finished bar triggers the switch to the main menu.
 */
#include "flow/LevelLoadFailure.h"

#include "flow/SceneNames.h"
#include "flow/UILoading.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

namespace {

// Above the loading screen, which stays up behind the message.
constexpr int kMessageOrder = 31000;

// The menu load is the bar's completion callback, so it needs a live UILoading. The value 1 means
// both a full bar and one second of filling.
void BackToMenu(GameObject* message) {
  GameObject::Destroy(message);
  UILoading::Show([] { SceneManager::LoadScene(SceneNames::MainMenu, LoadSceneMode::Single); }, 1, "");
}

}  // namespace

void LevelLoadFailure::Report(const std::string& sceneName, const std::string& reason) {
  Log::Error("[LevelLoadFailure] level " + sceneName + " failed to load: " + reason);
  if (handler && handler(sceneName, reason)) return;
  // A second failure replaces the message of the first instead of stacking another canvas on it.
  if (GameObject* old = GameObject::Find(kCanvasName)) GameObject::Destroy(old);

  Canvas* canvas = UiBuilder::MakeCanvas(kCanvasName, kMessageOrder);
  GameObject* root = canvas->gameObject();
  UiBuilder::MakePanel(canvas, "Shade", UiFill(), UiTheme::kBackdrop);
  Image* panel = UiBuilder::MakePanel(canvas, "Panel", {UiAnchor::Center, {0, 0}, {1100, 560}}, UiTheme::kPanel,
                                      UiTheme::kPanelRadius);
  UiBuilder::MakeLabel(panel, "Title", Tr("LEVEL_LOAD_FAILED_TITLE"), {UiAnchor::Top, {0, -50}, {1000, 80}},
                       UiTheme::kHeadingSize, TextAnchor::MiddleCenter, UiTheme::kText);
  Text* body = UiBuilder::MakeLabel(panel, "Body", Tr("LEVEL_LOAD_FAILED_BODY", sceneName, reason),
                                    {UiAnchor::Center, {0, 20}, {980, 260}}, UiTheme::kSmallSize,
                                    TextAnchor::MiddleCenter, UiTheme::kTextDim);
  // The reason can be any length while the box stays 980 by 260, so the text wraps and shrinks.
  body->wrap = true;
  body->shrinkToFit = true;
  Button* ok = UiBuilder::MakeButton(panel, kOkButtonName, Tr("COMMON_OK"),
                                     {UiAnchor::Bottom, {0, UiTheme::kMargin}, UiTheme::kButtonSize}, UiTheme::kAccent);
  ok->isCancel = true;
  if (Text* label = UiBuilder::LabelOf(ok)) label->color = UiTheme::kTextOnAccent;
  ok->onClick.Add([root] { BackToMenu(root); });
}
