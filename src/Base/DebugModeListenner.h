#pragma once
// Runs its `debugIsOn` or `debugIsOff` actions on every switch of the debug mode, from its
// creation to its destruction.
#include "Base/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class DebugModeListenner : public Component {
 public:
  ActionList debugIsOn;
  ActionList debugIsOff;

  void Awake() override;
  void OnDestroy() override;

  std::string_view TypeName() const override { return "DebugModeListenner"; }

 private:
  Event<bool>::Token token_ = 0;
};
