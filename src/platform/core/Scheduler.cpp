/*
 * Drives coroutines and delayed calls by polling. Start runs a routine up to its first wait; after
 * that, each Run pass asks Ready about the innermost routine's wait and resumes the chain there if
 * it is due. Running code may append to the vectors, so positions are kept as indexes across a
 * resume or call. Stopped entries are only marked or emptied until Compact removes them at the end
 * of a pass.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using routine_detail::Handle;
using routine_detail::WaitKind;

namespace {

Handle Innermost(Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}

void LogRoutineError(const Component* owner, std::exception_ptr error) {
  std::string where = owner ? owner->DebugName() : std::string("routine");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Exception(e, where);
  } catch (...) {
    Log::Exception(where + ": unknown exception in routine");
  }
}

}  // namespace

// An empty routine yields a handle with id 0. The handle returned may already name a finished
// routine, since one without waits ends inside this call.
RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  Entry entry;
  entry.id = nextId_++;
  entry.owner = owner;
  if (owner) entry.ownerLife = owner->LifeToken();
  entry.root = routine.Release();
  entries_.push_back(std::move(entry));
  RoutineHandle handle(entries_.back().id);
  Resume(entries_.size() - 1);  // runs to its first wait at once
  return handle;
}

void Scheduler::Resume(std::size_t index) {
  Entry* e = &entries_[index];
  if (!e->root || e->stopRequested) return;
  std::uint64_t id = e->id;
  Handle inner = Innermost(e->root);
  e->running = true;
  // While this is above zero Compact does nothing, so a nested pass can't shift the entries and
  // `index` still fits afterwards.
  ++runDepth_;
  inner.resume();
  --runDepth_;
  // The vector may have grown while the routine ran.
  e = &entries_[index];
  if (e->id != id) return;
  e->running = false;
  if (e->root.promise().done || e->stopRequested) Finish(*e);
}

void Scheduler::Finish(Entry& entry) {
  if (!entry.root) return;
  // An entry without an owner has an empty token, which counts as expired, so its error takes the
  // second branch and is logged under a general name.
  if (entry.root.promise().done && entry.root.promise().error && !entry.ownerLife.expired())
    LogRoutineError(entry.owner, entry.root.promise().error);
  else if (entry.root.promise().done && entry.root.promise().error)
    LogRoutineError(nullptr, entry.root.promise().error);
  entry.root.destroy();
  entry.root = {};
}

void Scheduler::Stop(RoutineHandle handle) {
  for (auto& e : entries_) {
    if (e.id != handle.id() || !e.root) continue;
    // Destroying a coroutine that is not suspended is undefined behaviour, hence the mark.
    if (e.running) {
      e.stopRequested = true;  // freed when its resume returns
    } else {
      e.root.destroy();
      e.root = {};
    }
  }
}

void Scheduler::StopAll(const Component* owner) {
  for (auto& e : entries_) {
    if (e.owner != owner || !e.root) continue;
    if (e.running) {
      e.stopRequested = true;
    } else {
      e.root.destroy();
      e.root = {};
    }
  }
  // A null name matches all of the owner's delayed calls.
  CancelInvoke(owner, nullptr);
}

bool Scheduler::IsRunning(RoutineHandle handle) {
  for (auto& e : entries_)
    if (e.id == handle.id()) return e.root && !e.stopRequested;
  return false;
}

std::size_t Scheduler::RunningCount() {
  std::size_t n = 0;
  for (auto& e : entries_)
    if (e.root && !e.stopRequested) ++n;
  return n;
}

bool Scheduler::Ready(const routine_detail::Wait& w, Phase phase) {
  const std::int64_t frame = Time::frameCount();
  // A routine that waits for the end of the frame again from the end pass is not revisited in
  // that pass, so it resumes at the end of the next frame.
  if (w.kind == WaitKind::EndOfFrame) return phase == Phase::EndOfFrame;
  if (phase != Phase::Frame) return false;
  switch (w.kind) {
    case WaitKind::None: return true;
    // The frame test makes even a zero wait last until the next frame. The 1e-9 absorbs rounding:
    // ten steps of 0.1 add up to just under 1 in doubles, yet they end a wait due at 1.
    case WaitKind::Seconds: return frame > w.frame && Time::time() + 1e-9 >= w.until;
    case WaitKind::SecondsRealtime: return frame > w.frame && Time::unscaledTime() + 1e-9 >= w.until;
    case WaitKind::NextFrame: return frame > w.frame;
    // A missing predicate ends the wait in the next frame, here and for While.
    case WaitKind::Until: return frame > w.frame && (!w.predicate || w.predicate());
    case WaitKind::While: return frame > w.frame && !(w.predicate && w.predicate());
    default: return false;
  }
}

void Scheduler::Run(Phase phase) {
  const std::size_t count = entries_.size();  // routines started during this pass wait their turn
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.root || e.running) continue;
    // The owner test matters: the token of an ownerless entry always reads as expired.
    if (e.ownerLife.expired() && e.owner) {
      e.root.destroy();
      e.root = {};
      continue;
    }
    const auto& wait = Innermost(e.root).promise().wait;
    bool ready = false;
    try {
      ready = Ready(wait, phase);
    } catch (const std::exception& ex) {
      Log::Exception(ex, e.owner ? e.owner->DebugName() : std::string("routine"));
      // The predicate threw outside the coroutine, so no parent routine gets to catch it and the
      // root goes at once.
      e.root.destroy();
      e.root = {};
      continue;
    }
    if (ready) Resume(i);
  }

  if (phase == Phase::Frame) {
    const std::size_t callCount = calls_.size();
    for (std::size_t i = 0; i < callCount; ++i) {
      if (calls_[i].cancelled) continue;
      if (calls_[i].owner && calls_[i].ownerLife.expired()) {
        calls_[i].cancelled = true;
        continue;
      }
      if (Time::time() + 1e-9 < calls_[i].at) continue;
      auto call = calls_[i].call;  // the call may add or cancel calls
      // Rearmed or cancelled before the call, so a call that cancels itself is not revived. The
      // next time counts from the planned one, with one call per pass: due at 1 with rate 0.5, a
      // jump to 2.1 is caught up over successive passes, for 1, 1.5 and 2.
      if (calls_[i].rate > 0)
        calls_[i].at += calls_[i].rate;
      else
        calls_[i].cancelled = true;
      try {
        if (call) call();
      } catch (const std::exception& ex) {
        Log::Exception(ex, calls_[i].owner ? calls_[i].owner->DebugName() : std::string("Invoke"));
      }
    }
  }
  Compact();
}

void Scheduler::Compact() {
  if (runDepth_ > 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.root; }),
                 entries_.end());
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return c.cancelled; }),
               calls_.end());
}

void Scheduler::AddInvoke(Component* owner, const std::string& name, double delay, double rate,
                          std::function<void()> call) {
  DelayedCall c;
  c.owner = owner;
  if (owner) c.ownerLife = owner->LifeToken();
  c.name = name;
  c.at = Time::time() + delay;
  c.rate = rate;
  c.call = std::move(call);
  calls_.push_back(std::move(c));
}

// Only marks the calls, since a delayed call may come here while Run is still walking the vector.
void Scheduler::CancelInvoke(const Component* owner, const std::string* name) {
  for (auto& c : calls_)
    if (c.owner == owner && (!name || c.name == *name)) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner, const std::string& name) {
  for (auto& c : calls_)
    if (c.owner == owner && c.name == name && !c.cancelled) return true;
  return false;
}

// `nextId_` keeps counting, so a handle from before the reset doesn't match a new routine.
void Scheduler::Reset() {
  for (auto& e : entries_)
    if (e.root) e.root.destroy();
  entries_.clear();
  calls_.clear();
}
