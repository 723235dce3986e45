/*
 * Compares the label's text and font size with the last values seen and lays the tree out again
 * when either differs. OnEnable does a first layout, and Start then records the values that
 * LateUpdate compares against.
 */
#include "presentation/ContentFitterRefresh.h"

#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

void ContentFitterRefresh::Awake() {
  if (!contentText) contentText = GetComponentInChildren<Text>(true);
}

void ContentFitterRefresh::OnEnable() { RefreshContentFitters(); }

void ContentFitterRefresh::Start() {
  watching_ = true;
  if (contentText) {
    seenText_ = contentText->text;
    seenSize_ = contentText->fontSize;
  }
}

void ContentFitterRefresh::LateUpdate() {
  if (!watching_ || !contentText) return;
  if (contentText->text == seenText_ && contentText->fontSize == seenSize_) return;
  // Recorded before the refresh, so a layout that throws is logged once per change and not again
  // every frame.
  seenText_ = contentText->text;
  seenSize_ = contentText->fontSize;
  RefreshContentFitters();
}

void ContentFitterRefresh::RefreshContentFitters() {
  try {
    if (auto* rect = GetComponent<RectTransform>()) Refresh(rect);
  } catch (const std::exception& e) {
    Log::Exception(e, DebugName());
  }
}

void ContentFitterRefresh::Refresh(RectTransform* rect) {
  GameObject* go = rect->gameObject();
  if (!go->activeInHierarchy()) return;
  for (Transform* child : go->transform().children())
    if (auto* childRect = child->gameObject()->GetComponent<RectTransform>()) Refresh(childRect);
  // The children are finished by now, so this object is measured from their new sizes.
  if (auto* group = go->GetComponent<LayoutGroup>()) group->SetLayout();
  if (go->GetComponent<ContentSizeFitter>()) LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}
