/*
 * Runs the countdown through Step, which reports each new value before it signals completion.
 */
#include "Base/ProcessController.h"

#include <algorithm>

void ProcessController::SetCurrentValue(float value) {
  currentValue = value;
  // The change of 0 still clamps and reports. A value of 0 or less stops at the guard in
  // ChangeValue, so neither event fires.
  ChangeValue(0);
}

void ProcessController::ChangeValue(float value) {
  if (currentValue <= 0) return;
  Step(value);
}

void ProcessController::Step(float value) {
  // Clamping comes before the subtraction: with a maximum of 10, a value of 12 less 3 gives 7.
  currentValue = std::min(currentValue, maxValue);
  currentValue -= value;
  onChange(currentValue);
  if (currentValue <= 0) Complete();
}

void ProcessController::Complete() { onComplete(); }

void ProcessController::Start() { currentValue = maxValue; }
