#pragma once
// Game time. The runner advances it once per frame: scaled time follows `timeScale` (0 freezes
// the world), unscaled time and real time always run. Headless runs advance both clocks by a
// fixed frame time, so real-time waits are as deterministic as scaled ones.
#include <cstdint>

class Time {
 public:
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float smoothDeltaTime() { return smoothDeltaTime_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  // During a fixed step `deltaTime` reads the fixed step, as callers of physics code expect.
  static double time() { return time_; }
  static double unscaledTime() { return unscaledTime_; }
  static double fixedTime() { return fixedTime_; }
  static double realtimeSinceStartup() { return realtime_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static std::int64_t frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixedStep_; }

  // Runner side.
  static void BeginFrame(float realDelta);
  static void Reset();
  // Runs `step` once per fixed step due from this frame's scaled time.
  template <typename F>
  static void RunFixedSteps(F&& step) {
    while (fixedTime_ + fixedDeltaTime_ <= time_ + 1e-9) {
      fixedTime_ += fixedDeltaTime_;
      inFixedStep_ = true;
      float saved = deltaTime_;
      deltaTime_ = fixedDeltaTime_;
      step();
      deltaTime_ = saved;
      inFixedStep_ = false;
    }
  }

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline float smoothDeltaTime_ = 1.0f / 60.0f;
  static inline float fixedDeltaTime_ = 0.02f;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double fixedTime_ = 0;
  static inline double realtime_ = 0;
  static inline float timeScale_ = 1;
  static inline std::int64_t frameCount_ = 0;
  static inline bool inFixedStep_ = false;
};
