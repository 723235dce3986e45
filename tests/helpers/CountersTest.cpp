// Counting on labels and the count-down controllers, on the fixed frame clock.
#include <gtest/gtest.h>

#include "Base/CounterController.h"
#include "Base/ProcessController.h"
#include "Base/TextExtension.h"
#include "Base/TimerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/Widgets.h"
#include "support/EngineTest.h"

namespace {

// Drives the number label and the three count-down or count-up components frame by frame, and
// checks how often their actions run as well as the values they show. EngineTest supplies the
// clock: Frames(n) advances the engine n steps of 1/60 s, so durations turn into exact frame
// counts. Tests create a component, set its public fields, add listeners that count into local
// variables, then step frames or call ChangeValue directly. Settings such as maxValue are given
// before the first frame, because the components start from them.
class CountersTest : public EngineTest {};

TEST_F(CountersTest, DONumberEndsOnItsValuePopsAndRunsTheActionOnce) {
  auto* label = GameObject::Create("Coins")->AddComponent<Text>();
  int done = 0;
  float maxScale = 1;
  // The 60 frames below make one second, which has to cover the whole count and the pop after it.
  TextExtension::DONumber(label, 0, 1250, [&] { ++done; });
  std::vector<int> shown;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    shown.push_back(std::stoi(label->text));
    // The peak is sampled in every frame because the scale is back at 1 by the end of the loop.
    // Checking only the end state would not show that the label popped at all.
    maxScale = std::max(maxScale, label->transform().localScale().x);
  }
  EXPECT_EQ(label->text, "1250");
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GT(shown[5], 0);
  EXPECT_LT(shown[5], 1250);  // it counts, it does not jump
  EXPECT_NEAR(maxScale, 1.1f, 0.02f);
  EXPECT_FLOAT_EQ(label->transform().localScale().x, 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(CountersTest, ANewCountFinishesTheRunningOneFirst) {
  auto* label = GameObject::Create("Coins")->AddComponent<Text>();
  int first = 0, second = 0;
  TextExtension::DONumber(label, 0, 100, [&] { ++first; });
  Frames(5);
  // Five frames in, the first count is still running. Starting the second must complete the first
  // within this call, so the checks below come before any further frame.
  TextExtension::DONumber(label, 100, 200, [&] { ++second; });
  EXPECT_EQ(first, 1);  // jumped to its end, pop and action included
  EXPECT_FLOAT_EQ(label->transform().localScale().x, 1.0f);
  Frames(60);
  EXPECT_EQ(label->text, "200");
  EXPECT_EQ(second, 1);
}

TEST_F(CountersTest, ADestroyedLabelStopsTheCount) {
  auto* label = GameObject::Create("Coins")->AddComponent<Text>();
  int done = 0;
  TextExtension::DONumber(label, 0, 100, [&] { ++done; });
  // Destroyed before a single frame has passed. The 60 frames would have been enough to finish, so
  // done staying 0 shows the action is dropped and not merely late.
  GameObject::Destroy(label->gameObject());
  Frames(60);
  EXPECT_EQ(done, 0);
  TextExtension::DONumber(nullptr, 0, 1, [&] { ++done; });
  EXPECT_EQ(done, 0);
}

TEST_F(CountersTest, TimerCountsDownOnceWithoutLooping) {
  auto* timer = GameObject::Create("Revive")->AddComponent<TimerController>();
  timer->maxValue = 5;
  timer->isAutoStart = true;
  int starts = 0, changes = 0, completes = 0;
  float last = 5;
  timer->onTimerStart.Add([&] { ++starts; });
  timer->onChange.Add([&](float v) {
    ++changes;
    // last starts at maxValue, so even the first reported value must already be below 5, and no
    // value may be reported twice.
    EXPECT_LT(v, last);
    last = v;
  });
  timer->onComplete.Add([&] { ++completes; });
  int frames = 0;
  // The limit of 400 frames ends the loop if the timer never completes, so a broken timer fails
  // the test and does not hang it.
  while (completes == 0 && frames < 400) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(completes, 1);
  // One frame of slack, since adding up 1/60 in floating point may cross zero a frame early or
  // late.
  EXPECT_NEAR(frames, 300, 1);  // 5 s of 1/60 s frames
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(changes, frames);  // one change a frame, the last one crossing 0
  EXPECT_LE(last, 0.0f);
  Frames(120);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(changes, frames);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(timer->IsActive());  // it does not switch itself off
}

TEST_F(CountersTest, ALoopingTimerRestartsWithItsStartAction) {
  auto* timer = GameObject::Create("Loop")->AddComponent<TimerController>();
  timer->maxValue = 0.99f;  // completes in the 60th frame, refills, starts again in the 61st
  timer->isLoop = true;
  int starts = 0, completes = 0;
  timer->onTimerStart.Add([&] { ++starts; });
  timer->onComplete.Add([&] { ++completes; });
  Frames(10);
  EXPECT_EQ(starts, 0);  // not started yet
  timer->SetIsActive(true);
  // At 1/60 s a frame, 0.99 s runs out in the 60th frame. Starts fall in frames 1, 61 and 121 and
  // completions in frames 60 and 120, which gives three starts and two completions.
  Frames(121);
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(starts, 3);
}

TEST_F(CountersTest, ProcessAndCounterRules) {
  auto* process = GameObject::Create("P")->AddComponent<ProcessController>();
  process->maxValue = 3;
  // The frame passes before the listeners are added, so seen holds nothing but the changes made by
  // the calls below.
  Frames(1);
  std::vector<float> seen;
  int completes = 0;
  process->onChange.Add([&](float v) { seen.push_back(v); });
  process->onComplete.Add([&] { ++completes; });
  // ChangeValue takes its argument away from the current value here: 3 - 1 = 2, then the clamp
  // back to 3, then 3 - 3 = 0, which completes.
  process->ChangeValue(1);
  process->SetCurrentValue(10);  // clamped to the maximum by the change of 0
  process->ChangeValue(3);
  process->ChangeValue(1);       // nothing once at 0
  EXPECT_EQ(seen, (std::vector<float>{2, 3, 0}));
  EXPECT_EQ(completes, 1);

  auto* counter = GameObject::Create("C")->AddComponent<CounterController>();
  counter->maxValue = 2;
  counter->isLoop = true;
  Frames(1);
  int loops = 0;
  counter->onComplete.Add([&] { ++loops; });
  // This one counts up and begins again at the maximum of 2. Five steps complete on the second and
  // the fourth, and the fifth leaves 1.
  for (int i = 0; i < 5; ++i) counter->ChangeValue(1);
  EXPECT_EQ(loops, 2);
  EXPECT_FLOAT_EQ(counter->CurrentValue(), 1);
}

}  // namespace
