/*
 * Awake publishes the component as the static instance, which DOCheckATT looks up only after its
 * first wait; a helper missing at that moment gives a warning and the routine still completes.
 */
#include "ads/consent/ATTHelper.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "services/AppsFlyerHelper.h"

::AppsFlyerHelper* ATTHelper::AppsFlyerHelper() { return instance_ ? instance_->appsFlyerHelper : nullptr; }

Routine ATTHelper::DOCheckATT() {
  co_await WaitForSeconds(0.1);
  if (::AppsFlyerHelper* helper = AppsFlyerHelper())
    helper->StartSDK();
  else
    Log::Warning("ATTHelper: no AppsFlyerHelper, attribution is not started");
  co_await WaitForSeconds(0.1);
}

void ATTHelper::Awake() {
  static const bool resetHooked = (Engine::onReset.Add([] { instance_ = nullptr; }), true);
  (void)resetHooked;
  if (!appsFlyerHelper) appsFlyerHelper = GetComponent<::AppsFlyerHelper>();
  instance_ = this;
}

void ATTHelper::OnDestroy() {
  // An older object destroyed after a newer one woke must not clear the newer instance.
  if (instance_ == this) instance_ = nullptr;
}
