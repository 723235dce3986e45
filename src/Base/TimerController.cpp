/*
 * Feeds each frame's time into the inherited countdown while the timer is active.
 */
#include "Base/TimerController.h"

#include "platform/core/Time.h"

void TimerController::Start() {
  CounterController::Start();
  if (isAutoStart) isActive = true;
}

void TimerController::LateUpdate() {
  if (!isActive) return;
  // The test comes before the subtraction, which takes the value off its maximum.
  if (currentValue == maxValue) onTimerStart();
  ChangeValue(Time::deltaTime());
}
