#pragma once
// The tracking-permission step of the start-up: on this platform there is no permission
// dialog; after a short pause it starts attribution through the AppsFlyerHelper on the same
// object, then pauses again.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class AppsFlyerHelper;

class ATTHelper : public Component {
 public:
  ::AppsFlyerHelper* appsFlyerHelper = nullptr;

  static ATTHelper* instance() { return instance_; }
  // The instance's helper, or null.
  static ::AppsFlyerHelper* AppsFlyerHelper();

  // Waits 0.1 s, starts attribution, waits 0.1 s.
  static Routine DOCheckATT();

  void Awake() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "ATTHelper"; }

 private:
  static inline ATTHelper* instance_ = nullptr;
};
