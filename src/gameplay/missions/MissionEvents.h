#pragma once
// The special-city side of mission reporting. The city mode manager implements this next to
// `GameManager`, so that the car's senders and the progress controllers reach it without
// knowing its class: drift and air-time reports go to `UpdateEvent` while the mode is
// SpecialCity, and the HUD's sub-mission accumulator registers itself as the event controller.
#include "data/Tallowin/SubMissionGameData.h"

class SubMissionsProgressController;

class MissionEventReceiver {
 public:
  virtual ~MissionEventReceiver() = default;
  // One stunt step (metres of drift, seconds in the air). (No type alias here: the city manager
  // also inherits GameManager's, and two would be ambiguous.)
  virtual void UpdateEvent(Base::Tallowin::SubMissionGameData::ESubMissionType type, float value) = 0;
  // The accumulator of this scene (`_eventController`).
  virtual void SetEventController(SubMissionsProgressController* controller) = 0;
};
