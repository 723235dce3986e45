#include "platform/core/Time.h"

void Time::BeginFrame(float realDelta) {
  // A stalled frame (debugger, window drag) must not make physics catch up for seconds.
  constexpr float kMaxDelta = 1.0f / 3.0f;
  if (realDelta > kMaxDelta) realDelta = kMaxDelta;
  if (realDelta < 0) realDelta = 0;
  ++frameCount_;
  unscaledDeltaTime_ = realDelta;
  deltaTime_ = realDelta * timeScale_;
  unscaledTime_ += realDelta;
  realtime_ += realDelta;
  time_ += deltaTime_;
  smoothDeltaTime_ += (deltaTime_ - smoothDeltaTime_) * 0.2f;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  smoothDeltaTime_ = 1.0f / 60.0f;
  fixedDeltaTime_ = 0.02f;
  time_ = unscaledTime_ = fixedTime_ = realtime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  inFixedStep_ = false;
}
