/*
 * Moves control between nested coroutines and turns each kind of wait into a record that the
 * scheduler polls. Awaiting a child links the two promises and jumps into the child; when it ends,
 * the final awaiter unlinks them and jumps back to the parent, which rethrows any error the child
 * left. A wait stores an absolute deadline or a predicate where its kind needs one, plus the
 * current frame.
 */
#include "platform/core/Routine.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

namespace routine_detail {

Routine Promise::get_return_object() { return Routine(Handle::from_promise(*this)); }

std::coroutine_handle<> Promise::FinalAwaiter::await_suspend(Handle h) noexcept {
  Promise& p = h.promise();
  p.done = true;
  if (p.parent) {
    Promise& parent = p.parent.promise();
    // Without this unlinking, a search for the innermost routine would still end at the finished
    // child.
    parent.child = {};
    parent.wait = {};
    return p.parent;  // the parent goes on at once, in the same frame
  }
  return std::noop_coroutine();
}

}  // namespace routine_detail

using routine_detail::Handle;
using routine_detail::Wait;
using routine_detail::WaitAwaiter;
using routine_detail::WaitKind;

void Routine::Destroy() {
  if (handle_) {
    handle_.destroy();
    handle_ = {};
  }
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
  parent.promise().child = child;
  parent.promise().wait = {};
  child.promise().parent = parent;
  return child;  // the child runs to its first wait now
}

// The finished child stays suspended at its final point, so its promise can still be read here. If
// the parent doesn't catch the error, it lands in the parent's own promise and climbs one level at
// a time.
void Routine::Awaiter::await_resume() {
  if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

namespace {
WaitAwaiter MakeWait(WaitKind kind, double until = 0, std::function<bool()> predicate = {}) {
  Wait w;
  w.kind = kind;
  w.until = until;
  w.frame = Time::frameCount();
  w.predicate = std::move(predicate);
  return WaitAwaiter{std::move(w)};
}
}  // namespace

// The deadline is fixed when this is called: at time 10, a wait of 0.25 seconds ends at 10.25.
WaitAwaiter WaitForSeconds(double seconds) { return MakeWait(WaitKind::Seconds, Time::time() + seconds); }
WaitAwaiter WaitForSecondsRealtime(double seconds) {
  return MakeWait(WaitKind::SecondsRealtime, Time::unscaledTime() + seconds);
}
WaitAwaiter NextFrame() { return MakeWait(WaitKind::NextFrame); }
WaitAwaiter EndOfFrame() { return MakeWait(WaitKind::EndOfFrame); }
WaitAwaiter WaitUntil(std::function<bool()> predicate) { return MakeWait(WaitKind::Until, 0, std::move(predicate)); }
WaitAwaiter WaitWhile(std::function<bool()> predicate) { return MakeWait(WaitKind::While, 0, std::move(predicate)); }

WaitAwaiter WaitForRoutine(RoutineHandle handle) {
  return WaitWhile([handle] { return handle.IsRunning(); });
}

bool RoutineHandle::IsRunning() const { return id_ != 0 && Scheduler::IsRunning(*this); }
