#pragma once
// A count-down that can loop: when `isLoop` is set it keeps counting after completing, refilled
// to `maxValue` each time it completes.
#include "Base/ProcessController.h"

class CounterController : public ProcessController {
 public:
  bool isLoop = false;

  void ChangeValue(float value) override;
  void Complete() override;

  std::string_view TypeName() const override { return "CounterController"; }
};
