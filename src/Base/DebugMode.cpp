/*
 * Keeps one debug switch in a static cache backed by the settings store, and ties the panel's
 * controls to it. Taps arrive through SetCount, which calls SetIsOn; that stores the state and
 * then tells the OnChanged listeners. Awake picks the single instance, Start announces the stored
 * state and binds the controls, and OnDestroy undoes the bindings.
 */
#include "Base/DebugMode.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"

bool DebugMode::IsOn() {
  // Reads the store only while the cache holds -1. A stored value other than 1 counts as off.
  if (isOn == -1) isOn = SettingsStore::GetInt(kKey, 0);
  return isOn == 1;
}

void DebugMode::SetIsOn(bool on) {
  if (!on && instance_) instance_->count = 0;
  isOn = on ? 1 : 0;
  SettingsStore::SetInt(kKey, isOn);
  SettingsStore::Save();
  Log::Info(std::string("Debug mode is ") + (on ? "ON" : "OFF"));
  OnChanged(on);
}

int DebugMode::Count() { return instance_ ? instance_->count : 0; }

void DebugMode::SetCount(int value) {
  if (!instance_) return;
  instance_->count = value;
  if (value == kTapsToSwitchOn) {
    SetIsOn(true);
  } else if (value > kTapsToSwitchOn) {
    instance_->count = 0;
    SetIsOn(false);
  }
}

bool DebugMode::IsAutoPlay() { return instance_ && instance_->autoPlayToggle && instance_->autoPlayToggle->isOn(); }

bool DebugMode::IsSlowMotion() {
  return instance_ && instance_->slowMotionToggle && instance_->slowMotionToggle->isOn();
}

void DebugMode::Awake() {
  // A second object, such as one from a reloaded scene, removes itself; the first keeps its state.
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  instance_ = this;
  GameObject::DontDestroyOnLoad(gameObject());
}

void DebugMode::Start() {
  // The duplicate must neither announce the state again nor bind controls.
  if (instance_ != this) return;
  OnChanged(IsOn());
  BindControls();
}

void DebugMode::OnDestroy() {
  // The bound references are tested because a control may be gone before this object. The handlers
  // capture this object, so they must not outlive it.
  if (Toggle* t = boundSlowMotion_.get()) t->onValueChanged.Remove(slowMotionToken_);
  if (Toggle* t = boundShowHide_.get()) t->onValueChanged.Remove(showHideToken_);
  if (Button* b = boundNitro_.get()) b->onClick.Remove(nitroToken_);
  // A duplicate being destroyed must not clear the surviving instance.
  if (instance_ == this) instance_ = nullptr;
}

void DebugMode::BindControls() {
  if (slowMotionToggle) {
    boundSlowMotion_ = slowMotionToggle;
    slowMotionToken_ =
        slowMotionToggle->onValueChanged.Add([this](bool on) { Time::SetTimeScale(on ? slowMotion : 1.0f); });
  }
  if (showHideToggle) {
    boundShowHide_ = showHideToggle;
    showHideToken_ = showHideToggle->onValueChanged.Add([this](bool on) { ShowHide(on); });
  }
  if (Nitro99) {
    boundNitro_ = Nitro99;
    nitroToken_ = Nitro99->onClick.Add([] {
      if (addNitro) addNitro(99);
    });
  }
}

// The debug panel is this object's first child: its backdrop fades to a hint and every other
// control on it hides, except the toggle that brings them back.
void DebugMode::ShowHide(bool on) {
  if (transform().childCount() == 0) return;
  Transform* panel = transform().GetChild(0);
  if (auto* backdrop = panel->gameObject()->GetComponent<Image>()) backdrop->color.a = on ? 0.1f : 0.0f;
  for (Transform* child : panel->children()) {
    if (showHideToggle && child->gameObject() == showHideToggle->gameObject()) continue;
    child->gameObject()->SetActive(on);
  }
}
