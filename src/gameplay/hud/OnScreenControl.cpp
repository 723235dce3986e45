/*
 * Passes a button's held state on to Input, once per change, through a feed per axis shared by all
 * controls.
 */
#include "gameplay/hud/OnScreenControl.h"

#include <algorithm>
#include <map>

namespace {

// What the held controls feed into each axis, and how many hold it.
struct AxisFeed {
  float sum = 0;
  int holders = 0;
};

std::map<std::string, AxisFeed, std::less<>>& Feeds() {
  static std::map<std::string, AxisFeed, std::less<>> feeds;
  return feeds;
}

}  // namespace

bool OnScreenControl::IsHeld() const { return CurrentState() == State::Pressed; }

void OnScreenControl::LateUpdate() { Feed(IsHeld()); }

void OnScreenControl::OnDisable() { Feed(false); }

void OnScreenControl::Feed(bool held) {
  // Only changes pass, so every addition to the shared sum is matched by exactly one removal.
  if (held == feeding_) return;
  feeding_ = held;
  if (key != KeyCode::None) Input::InjectKey(key, held);
  if (axis.empty()) return;
  AxisFeed& feed = Feeds()[axis];
  feed.sum += held ? value : -value;
  feed.holders += held ? 1 : -1;
  // The sum is clamped only here, so releases subtract exactly what was added.
  if (feed.holders > 0) {
    Input::SetAxisOverride(axis, std::clamp(feed.sum, -1.0f, 1.0f));
  } else {
    Feeds().erase(axis);
    Input::ClearAxisOverride(axis);
  }
}
