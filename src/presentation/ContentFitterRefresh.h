#pragma once
// Keeps an automatic layout right when a label's text changes: whenever `contentText` shows a
// different text (checked after every frame's updates, from its first update on) and when it
// is enabled, it lays out its rectangle's tree depth-first, children before parents, skipping
// inactive objects: layout groups recompute their layout and content-size fitters are rebuilt.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Text;
class RectTransform;

class ContentFitterRefresh : public Component {
 public:
  Text* contentText = nullptr;  // else the first label below this object

  void RefreshContentFitters();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  std::string_view TypeName() const override { return "ContentFitterRefresh"; }

 private:
  void Refresh(RectTransform* rect);
  bool watching_ = false;
  std::string seenText_;
  float seenSize_ = 0;
};
