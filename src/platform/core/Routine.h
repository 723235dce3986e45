#pragma once
// Timed routines: C++20 coroutines that the engine resumes once per frame.
//
//   Routine DOLoad() {
//     co_await WaitForSeconds(0.25f);      // scaled time: never ends while the time scale is 0
//     co_await WaitForSecondsRealtime(2);  // unscaled time
//     co_await NextFrame();                // resumes in the next frame's routine pass
//     co_await EndOfFrame();               // resumes after drawing, this frame
//     co_await WaitUntil([&] { return ready; });
//     co_await WaitWhile([&] { return busy; });
//     co_await OtherRoutine();             // runs it to its end, then goes on
//   }
//
// A routine does nothing until `Component::StartCoroutine` hands it to the scheduler, which runs
// it at once up to its first wait. It belongs to that component: it stops when the component is
// destroyed or its game object is deactivated. An exception escaping a routine is logged with
// the owner's name and ends that routine only.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

class Routine;

namespace routine_detail {

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until, While, Child };

struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;           // Seconds: scaled time; SecondsRealtime: unscaled time
  std::int64_t frame = 0;     // the frame in which the wait was set
  std::function<bool()> predicate;
};

struct Promise;
using Handle = std::coroutine_handle<Promise>;

struct Promise {
  Wait wait;
  Handle child;     // innermost-first chain: a parent awaiting a nested routine
  Handle parent;
  std::exception_ptr error;
  bool done = false;

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  template <typename A>
  A&& await_transform(A&& awaitable) { return std::forward<A>(awaitable); }
};

// Awaiter that records a wait in the innermost running promise.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

}  // namespace routine_detail

class Routine {
 public:
  using promise_type = routine_detail::Promise;

  Routine() = default;
  explicit Routine(routine_detail::Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  routine_detail::Handle Release() { return std::exchange(handle_, {}); }

  // `co_await child` runs the child routine inside the parent, to its end.
  //
  // g++ 12 destroys a lambda temporary twice when it is written inside a co_await expression, so
  // a lambda that captures anything with a destructor (shared_ptr, string, function) must be
  // passed from a named routine or a named lambda:
  //   Routine show = ad->Show([shown](AdEvent e) { *shown = e; });  co_await show; The parent is
  // suspended before the child starts (symmetric transfer), so a child that ends at once hands
  // control straight back instead of resuming the parent inside its own await.
  struct Awaiter {
    routine_detail::Handle child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(routine_detail::Handle parent) noexcept;
    void await_resume();
  };
  Awaiter operator co_await() const noexcept { return Awaiter{handle_}; }

 private:
  void Destroy();
  routine_detail::Handle handle_;
};

routine_detail::WaitAwaiter WaitForSeconds(double seconds);
routine_detail::WaitAwaiter WaitForSecondsRealtime(double seconds);
routine_detail::WaitAwaiter NextFrame();
routine_detail::WaitAwaiter EndOfFrame();
routine_detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);
routine_detail::WaitAwaiter WaitWhile(std::function<bool()> predicate);

// Names a started routine so that it can be stopped alone or awaited by another routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  bool IsRunning() const;
  explicit operator bool() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

// co_await on a handle waits until that routine has ended (or was stopped).
routine_detail::WaitAwaiter WaitForRoutine(RoutineHandle handle);
