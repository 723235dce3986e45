/*
 * Runs coroutines, delayed calls, the main-thread dispatcher and tweens frame by frame and checks
 * in which frame each step happens. Coroutines are started on a host component, which owns them,
 * and run at once up to their first wait; later steps need Frames or Seconds to advance the clock.
 * Most expected numbers follow from 60 frames a second, so 30 frames make half a second. Tests
 * that set the time scale to 0 tell waits on scaled time from those on real time.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Base/MainThreadDispatcher.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "support/EngineTest.h"

namespace {

class Host : public Component {};

class RoutineTest : public EngineTest {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
};

// The parameter is copied into the coroutine frame but the vector behind it is not, so the
// caller's log must outlive the routine.
Routine Steps(std::vector<int>* log) {
  log->push_back(1);
  co_await NextFrame();
  log->push_back(2);
  co_await WaitForSeconds(0.5);
  log->push_back(3);
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
  std::vector<int> log;
  host->StartCoroutine(Steps(&log));
  EXPECT_EQ(log, std::vector<int>{1});
  Frames(1);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  // The 0.5 s wait begins in the frame that logged 2. After 29 more frames about 0.483 s have
  // passed, so nothing is added; the 30th reaches 0.5 s and logs 3.
  Frames(29);
  EXPECT_EQ(log.size(), 2u);
  Frames(1);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST_F(RoutineTest, ScaledWaitFreezesAtScaleZeroRealtimeWaitDoesNot) {
  bool scaled = false, real = false;
  // A lambda coroutine reaches its captures through the closure object, which is not copied into
  // the coroutine frame. The lambda therefore has to be a named local that outlives the routine; a
  // temporary would leave the resumed body reading a dead closure.
  auto waitScaled = [&]() -> Routine { co_await WaitForSeconds(1); scaled = true; };
  auto waitReal = [&]() -> Routine { co_await WaitForSecondsRealtime(1); real = true; };
  Time::SetTimeScale(0);
  host->StartCoroutine(waitScaled());
  host->StartCoroutine(waitReal());
  Seconds(2);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  Time::SetTimeScale(1);
  // The scaled wait still needs its full second once the scale is back at 1, as the two paused
  // seconds counted for nothing; the extra 0.05 s absorbs frame rounding.
  Seconds(1.05f);
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, StopsWithOwnerDestroyOrDeactivation) {
  int ticks = 0;
  auto loop = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  host->StartCoroutine(loop());
  Frames(3);
  // One tick at the start plus one in each of three frames makes 4.
  EXPECT_EQ(ticks, 4);
  host->gameObject()->SetActive(false);
  Frames(3);
  EXPECT_EQ(ticks, 4);
  // Reactivating the host does not revive its stopped loop: if it did, the final count would be
  // above 6. The second loop adds a fifth tick when started and a sixth in the frame that ends
  // with the destruction.
  host->gameObject()->SetActive(true);
  auto* other = GameObject::Create("o")->AddComponent<Host>();
  other->StartCoroutine(loop());
  GameObject::Destroy(other->gameObject());
  Frames(3);
  EXPECT_EQ(ticks, 6) << "one resume in the frame of the Destroy call, then none";
}

TEST_F(RoutineTest, NestedRoutineRunsToEndBeforeParentGoesOn) {
  std::vector<int> log;
  auto child = [&]() -> Routine {
    log.push_back(10);
    co_await NextFrame();
    log.push_back(11);
  };
  auto parent = [&]() -> Routine {
    log.push_back(1);
    co_await child();
    log.push_back(2);
  };
  host->StartCoroutine(parent());
  // The child runs up to its own first wait within StartCoroutine, so 10 is logged before any
  // frame.
  EXPECT_EQ(log, (std::vector<int>{1, 10}));
  Frames(1);
  // When the child ends, the parent goes on in the same frame, so 11 and 2 both appear after one
  // frame and no extra frame is lost.
  EXPECT_EQ(log, (std::vector<int>{1, 10, 11, 2}));
}

// Children that end without ever waiting hand control straight back; the parent's locals stay
// alive across them and the parent ends exactly once.
TEST_F(RoutineTest, ChildrenThatEndAtOnceResumeTheParentInPlace) {
  std::vector<int> log;
  auto instant = [&](int mark) -> Routine {
    log.push_back(mark);
    co_return;
  };
  auto parent = [&]() -> Routine {
    // Three elements of value 7: the size gives the 3 logged before the wait, and element 2 gives
    // the final 7, which shows that the local survived both the children and the frame change.
    auto kept = std::make_shared<std::vector<int>>(3, 7);
    co_await instant(10);
    co_await instant(11);
    log.push_back(static_cast<int>(kept->size()));
    co_await NextFrame();
    co_await instant(12);
    log.push_back((*kept)[2]);
  };
  host->StartCoroutine(parent());
  EXPECT_EQ(log, (std::vector<int>{10, 11, 3}));
  // The first frame finishes the parent; the second would reveal a parent that was resumed again
  // after its end.
  Frames(2);
  EXPECT_EQ(log, (std::vector<int>{10, 11, 3, 12, 7}));
}

TEST_F(RoutineTest, WaitUntilWhileAndEndOfFrame) {
  bool flag = false;
  std::vector<std::string> order;
  auto until = [&]() -> Routine { co_await WaitUntil([&] { return flag; }); order.push_back("until"); };
  auto whileBusy = [&]() -> Routine { co_await WaitWhile([&] { return !flag; }); order.push_back("while"); };
  auto end = [&]() -> Routine { co_await EndOfFrame(); order.push_back("end"); };
  host->StartCoroutine(until());
  host->StartCoroutine(whileBusy());
  Frames(5);
  // Both conditions still hold the routines back after five frames, so neither has gone on early.
  EXPECT_TRUE(order.empty());
  flag = true;
  host->StartCoroutine(end());
  Frames(1);
  // The conditions are tested during the frame and the EndOfFrame wait is released after them, all
  // within the one frame that follows the change of flag.
  EXPECT_EQ(order, (std::vector<std::string>{"until", "while", "end"}));
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndNamesOwner) {
  LogCapture log;
  bool otherRan = false;
  auto bad = [&]() -> Routine { co_await NextFrame(); throw std::runtime_error("routine failed"); };
  // Waits one frame longer than the failing routine, so it must be resumed after the exception to
  // set otherRan.
  auto good = [&]() -> Routine { co_await NextFrame(); co_await NextFrame(); otherRan = true; };
  host->StartCoroutine(bad());
  host->StartCoroutine(good());
  Frames(3);
  EXPECT_TRUE(otherRan);
  EXPECT_TRUE(log.Contains("host (Host"));
  EXPECT_TRUE(log.Contains("routine failed"));
}

TEST_F(RoutineTest, StopCoroutineFromInsideItself) {
  RoutineHandle self;
  int after = 0;
  auto r = [&]() -> Routine {
    // This wait lets StartCoroutine return and fill self first. Without it the body would reach
    // StopCoroutine during the start, while self is still an empty handle.
    co_await NextFrame();
    host->StopCoroutine(self);
    // The stop is requested from running code, so at the latest this wait is where the routine
    // ends; it is never resumed to count.
    co_await NextFrame();
    ++after;
  };
  self = host->StartCoroutine(r());
  Frames(3);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, InvokeAndCancelInvoke) {
  int calls = 0;
  // By 0.55 s LoadAd has fired once and Tick at about 0.1, 0.2, 0.3, 0.4 and 0.5 s, six calls in
  // all. The check for at least 5 leaves room for one call shifted by frame rounding.
  host->Invoke("LoadAd", 0.5f, [&] { ++calls; });
  host->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++calls; });
  EXPECT_TRUE(host->IsInvoking("LoadAd"));
  Seconds(0.55f);
  EXPECT_FALSE(host->IsInvoking("LoadAd"));
  host->CancelInvoke("Tick");
  int after = calls;
  Seconds(1);
  EXPECT_EQ(calls, after);
  EXPECT_GE(after, 5);
}

TEST_F(RoutineTest, DispatcherRunsActionsFromOtherThreadsInOrder) {
  // Enqueue throws when no dispatcher is present, so the component has to exist before the worker
  // starts.
  GameObject::Create("Dispatcher")->AddComponent<MainThreadDispatcher>();
  std::vector<int> seen;
  std::atomic<int> posted{0};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      MainThreadDispatcher::Enqueue([&seen, i] { seen.push_back(i); });
      ++posted;
    }
  });
  // Joining before the frame makes sure all 100 actions are queued, so a single frame must run
  // them all. The worker only queues; seen is changed by the actions on the main thread and needs
  // no lock.
  worker.join();
  Frames(1);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST_F(RoutineTest, DispatcherMissingRaisesError) {
  EXPECT_FALSE(MainThreadDispatcher::IsExist());
  EXPECT_THROW(MainThreadDispatcher::Enqueue([] {}), MainThreadDispatcher::MissingError);
  // EXPECT_THROW checks the type but gives no access to the message, hence the second call.
  try {
    MainThreadDispatcher::Enqueue([] {});
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("missing from the scene"), std::string::npos);
  }
}

TEST_F(RoutineTest, TweenOnRealTimeRunsWhilePausedAndCompleteJumpsToEnd) {
  float value = 0;
  bool done = false;
  Time::SetTimeScale(0);
  Tweens::To([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 0.5f)
      .SetUpdate(true)
      .SetEase(Ease::Linear)
      .OnComplete([&] { done = true; });
  Frames(15);
  // 15 frames are 0.25 s of 0.5 s, half way on a linear ease. One frame moves the value by about
  // 0.033, so the tolerance of 0.02 also catches a tween that is a whole frame off.
  EXPECT_NEAR(value, 0.5f, 0.02f);
  Frames(16);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_TRUE(done);

  float v2 = 0;
  bool done2 = false;
  Tween& t = Tweens::To([&] { return v2; }, [&](const float& v) { v2 = v; }, 5.0f, 10.0f).OnComplete([&] { done2 = true; });
  t.SetTarget(&v2);
  // Finds the tween by the target set just above and ends it at once: no frame runs, yet the value
  // is 5 and the completion callback has been called, despite the length of 10 s and the time
  // scale of 0.
  Tweens::Complete(&v2);
  EXPECT_FLOAT_EQ(v2, 5.0f);
  EXPECT_TRUE(done2);
}

TEST_F(RoutineTest, TweenKillSkipsCompletionAndLoopsRestart) {
  float v = 0;
  int completes = 0;
  Tween& t = Tweens::To([&] { return v; }, [&](const float& x) { v = x; }, 1.0f, 0.25f)
                 .SetEase(Ease::Linear)
                 .SetLoops(2, LoopType::Restart)
                 .OnComplete([&] { ++completes; });
  // A loop lasts 15 frames, so frame 20 is 5 frames into the second and v is about 0.33. Below 0.5
  // shows that the value started again, and completion waits for the last loop.
  Frames(20);  // inside the second loop
  EXPECT_LT(v, 0.5f);
  EXPECT_EQ(completes, 0);
  t.Kill();
  // Far enough to pass the end at frame 30, where OnComplete would have run had the tween not been
  // killed.
  Frames(30);
  EXPECT_EQ(completes, 0);
}

TEST_F(RoutineTest, DelayedCallOnRealTime) {
  bool called = false;
  Time::SetTimeScale(0);
  Tweens::DelayedCall(0.5f, [&] { called = true; });
  // 29 frames are about 0.483 s and 31 about 0.517 s, on either side of the 0.5 s delay. The time
  // scale is 0, so the delay runs on real time without being asked to.
  Frames(29);
  EXPECT_FALSE(called);
  Frames(2);
  EXPECT_TRUE(called);
}

}  // namespace
