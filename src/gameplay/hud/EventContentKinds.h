#pragma once
// The banner kinds of the stack, one per sub-mission type it shows. Each first does the base
// update, then writes its total: distances and times with two decimals, counts as whole numbers
// truncated toward zero ("x12.50m", "1.20s", "x3").
#include <string>

#include "gameplay/hud/EventContentController.h"

class EventNitroMeter : public EventContentController {
 public:
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventNitroMeter"; }
};

class EventNitroPicker : public EventContentController {
 public:
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventNitroPicker"; }
};

class EventAirTime : public EventContentController {
 public:
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventAirTime"; }
};

class EventObstacleCrash : public EventContentController {
 public:
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventObstacleCrash"; }
};

class EventPerfectLevel : public EventContentController {
 public:
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventPerfectLevel"; }
};

class EventDriftMeter : public EventContentController {
 public:
  void UpdateValue(float value) override;
  std::string_view TypeName() const override { return "EventDriftMeter"; }
};

namespace EventTexts {
// "12.50": two decimals.
std::string Fixed2(float value);
// Whole part, truncated toward zero.
std::string Whole(float value);
}  // namespace EventTexts
