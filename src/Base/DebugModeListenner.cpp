/*
 * Subscribes in Awake and unsubscribes in OnDestroy, because the handler captures this object.
 */
#include "Base/DebugModeListenner.h"

#include "Base/DebugMode.h"

void DebugModeListenner::Awake() {
  token_ = DebugMode::OnChanged.Add([this](bool on) { (on ? debugIsOn : debugIsOff).Invoke(); });
}

void DebugModeListenner::OnDestroy() {
  DebugMode::OnChanged.Remove(token_);
  token_ = 0;
}
