#pragma once
// A value counted down from `maxValue`: each change subtracts from it and reports the new value;
// reaching 0 or less completes it. The first update fills it.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class ProcessController : public Component {
 public:
  float maxValue = 0;
  float currentValue = 0;
  Event<float> onChange;
  Event<> onComplete;

  void SetMaxValue(float value) { maxValue = value; }
  void ResetValue() { currentValue = maxValue; }
  // Sets the value, then reports it through a change of 0.
  void SetCurrentValue(float value);
  // Nothing once the value is 0 or less; otherwise clamps it to maxValue, subtracts `value`,
  // reports the result and completes at 0 or less.
  virtual void ChangeValue(float value);
  virtual void Complete();
  float CurrentValue() const { return currentValue; }
  Event<float>& OnChange() { return onChange; }
  Event<>& OnComplete() { return onComplete; }

  void Start() override;

  std::string_view TypeName() const override { return "ProcessController"; }

 protected:
  void Step(float value);  // clamp, subtract, report, complete
};
