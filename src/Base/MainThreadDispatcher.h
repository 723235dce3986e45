#pragma once
// The main-thread dispatch queue: service and network callbacks arrive on other threads and are
// posted here; the dispatcher object runs them in order on the main thread, once per frame.
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "platform/core/Component.h"

class MainThreadDispatcher : public Component {
 public:
  // Posting with no dispatcher in the scene throws this.
  struct MissingError : std::runtime_error {
    MissingError();
  };

  static MainThreadDispatcher* instance();
  static bool IsExist();
  // Any thread. A plain action runs once inside a routine; a routine factory starts a routine on
  // the dispatcher object.
  static void Enqueue(std::function<void()> action);
  static void EnqueueRoutine(std::function<Routine()> routine);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static Routine RunOnce(std::function<void()> action);
  static std::mutex& Mutex();
  static std::deque<std::function<void()>>& Queue();
  static inline MainThreadDispatcher* instance_ = nullptr;
};
