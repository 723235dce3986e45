/*
 * Turns a banner's running total into the text the player reads. Each kind lets the base class add
 * the report first, because the text is made from `currentValue` and would otherwise lag one
 * report behind. The kinds differ in the localised pattern and in how the number is written.
 */
#include "gameplay/hud/EventContentKinds.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"

namespace EventTexts {

// The largest float has 39 digits before the point; with sign, decimals and terminator that is 44
// characters, so 48 are enough.
std::string Fixed2(float value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  return buffer;
}

// 2.9 gives "2" and -2.9 gives "-2".
std::string Whole(float value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

}  // namespace EventTexts

namespace {

void Write(EventContentController& banner, const std::string& text) {
  if (Text* t = banner.contentTxt.get()) t->text = text;
}

}  // namespace

using namespace EventTexts;

void EventNitroMeter::UpdateValue(float value) {
  EventContentController::UpdateValue(value);
  Write(*this, Tr("HUD_EVENT_TIMES_METERS", Fixed2(currentValue)));
}

void EventNitroPicker::UpdateValue(float value) {
  EventContentController::UpdateValue(value);
  Write(*this, Tr("HUD_EVENT_TIMES", Whole(currentValue)));
}

void EventAirTime::UpdateValue(float value) {
  EventContentController::UpdateValue(value);
  Write(*this, Tr("HUD_EVENT_SECONDS", Fixed2(currentValue)));
}

void EventObstacleCrash::UpdateValue(float value) {
  EventContentController::UpdateValue(value);
  Write(*this, Tr("HUD_EVENT_TIMES", Whole(currentValue)));
}

void EventPerfectLevel::UpdateValue(float value) {
  EventContentController::UpdateValue(value);
  Write(*this, Tr("HUD_EVENT_TIMES", Whole(currentValue)));
}

void EventDriftMeter::UpdateValue(float value) {
  EventContentController::UpdateValue(value);
  Write(*this, Tr("HUD_EVENT_METERS", Fixed2(currentValue)));
}
