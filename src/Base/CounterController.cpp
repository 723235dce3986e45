/*
 * Stops at zero unless looping; onComplete runs before the refill.
 */
#include "Base/CounterController.h"

void CounterController::ChangeValue(float value) {
  if (currentValue > 0 || isLoop) Step(value);
}

void CounterController::Complete() {
  onComplete();
  if (isLoop) currentValue = maxValue;
}
