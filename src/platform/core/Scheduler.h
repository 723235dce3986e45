/*
 * Declares a scheduler whose state is all static: one list of routines and one of delayed calls,
 * shared by the whole program and kept without locks, so its calls belong on one thread.
 */
#pragma once
// Runs the timed routines and named delayed calls of every component. Engine internals.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Routine.h"

class Component;

class Scheduler {
 public:
  // EndOfFrame serves only routines waiting for it; the other waits and the delayed calls belong
  // to Frame.
  enum class Phase { Frame, EndOfFrame };

  static RoutineHandle Start(Component* owner, Routine routine);
  static void Stop(RoutineHandle handle);
  static void StopAll(const Component* owner);
  static bool IsRunning(RoutineHandle handle);
  static std::size_t RunningCount();

  static void AddInvoke(Component* owner, const std::string& name, double delay, double rate,
                        std::function<void()> call);
  static void CancelInvoke(const Component* owner, const std::string* name);
  static bool IsInvoking(const Component* owner, const std::string& name);

  // Resumes every routine whose wait is over in `phase`, then runs the delayed calls due.
  static void Run(Phase phase);
  static void Reset();

 private:
  struct Entry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    // Expires with the owner; the raw pointer alone can't show that the owner is gone.
    std::weak_ptr<char> ownerLife;
    // The outermost routine of the chain, owned by this entry; empty means it has ended and the
    // entry can be removed.
    routine_detail::Handle root;
    bool running = false;
    bool stopRequested = false;
  };
  struct DelayedCall {
    Component* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    std::string name;
    // Scaled time at which the next call is due.
    double at = 0;
    // Interval between calls; zero or less means a single call.
    double rate = 0;
    std::function<void()> call;
    bool cancelled = false;
  };

  static bool Ready(const routine_detail::Wait& wait, Phase phase);
  static void Resume(std::size_t index);
  static void Finish(Entry& entry);
  static void Compact();

  static inline std::vector<Entry> entries_;
  static inline std::vector<DelayedCall> calls_;
  // Starts at 1 because id 0 stands for no routine.
  static inline std::uint64_t nextId_ = 1;
  static inline int runDepth_ = 0;
};
