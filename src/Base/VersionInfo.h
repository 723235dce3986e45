#pragma once
// The version label: "VERSION <application version> [<build number>]", written on its first
// update and after every data load. Tapping it counts towards the debug mode.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

class Text;
class Button;

class VersionInfo : public Component {
 public:
  Text* text = nullptr;      // else the label on this object
  Button* button = nullptr;  // else the button on this object, if any

  // The data manager's build number and its data-loaded notice; wired by the game setup
  // (this framework piece does not know the game's data manager). Unset: build 0, no notice.
  static inline std::function<int()> bundleVersion;
  static inline Event<>* dataLoaded = nullptr;

  std::string Label() const;
  void Refresh();
  // One tap: the debug-mode count goes up by one.
  void OnClick();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::string_view TypeName() const override { return "VersionInfo"; }

 private:
  Event<>* subscribed_ = nullptr;
  Ref<Button> boundButton_;
  Event<>::Token loadedToken_ = 0;
  Event<>::Token clickToken_ = 0;
};
