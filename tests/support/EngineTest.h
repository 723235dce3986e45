#pragma once
// Fixture for tests that run real frames: a clean engine, a fixed 1/60 s frame, and helpers to
// step it.
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

class EngineTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Engine::Reset();
  }
  void TearDown() override { Engine::Reset(); }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Tick(kFrame);
  }
  // Frames until `done` holds, at most `limit`; returns whether it held.
  static bool FramesUntil(const std::function<bool()>& done, int limit = 6000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Engine::Tick(kFrame);
    }
    return done();
  }
  static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
};
