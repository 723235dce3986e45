/*
 * Writes the version label into a text widget and counts taps on a button. Awake finds the widgets
 * and hooks the tap, Start writes the label and hooks the data-loaded event, and OnDestroy removes
 * both handlers.
 */
#include "platform/core/GameObject.h"
#include "Base/VersionInfo.h"

#include "Base/DebugMode.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

std::string VersionInfo::Label() const {
  int build = bundleVersion ? bundleVersion() : 0;
  return "VERSION " + Application::version() + " [" + std::to_string(build) + "]";
}

void VersionInfo::Refresh() {
  if (text) text->text = Label();
}

void VersionInfo::OnClick() {
  DebugMode::SetCount(DebugMode::Count() + 1);
  Log::Info("VersionInfo " + std::to_string(DebugMode::Count()) + " click");
}

void VersionInfo::Awake() {
  if (!text) text = GetComponent<Text>();
  if (!button) button = GetComponent<Button>();
  if (button) {
    boundButton_ = button;
    clickToken_ = button->onClick.Add([this] { OnClick(); });
  }
}

void VersionInfo::Start() {
  Refresh();
  if (dataLoaded) {
    // The token belongs to this event, so the event is remembered in case the static pointer is
    // changed later.
    subscribed_ = dataLoaded;
    loadedToken_ = dataLoaded->Add([this] { Refresh(); });
  }
}

void VersionInfo::OnDestroy() {
  if (subscribed_) subscribed_->Remove(loadedToken_);
  if (Button* b = boundButton_.get()) b->onClick.Remove(clickToken_);
}
