#pragma once
// A count-down on the frame clock (the revive offers' timer). While active, after every
// frame's updates: `onTimerStart` when the value is full, then the frame time is subtracted.
// It does not switch itself off at 0: it just stops counting, or refills when it loops (and
// starts again, with `onTimerStart`).
#include "Base/CounterController.h"

class TimerController : public CounterController {
 public:
  Event<> onTimerStart;
  bool isAutoStart = false;
  bool isActive = false;

  bool IsActive() const { return isActive; }
  void SetIsActive(bool active) { isActive = active; }

  void Start() override;
  void LateUpdate() override;

  std::string_view TypeName() const override { return "TimerController"; }
};
