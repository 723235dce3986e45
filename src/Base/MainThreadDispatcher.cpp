/*
 * Callers append callables to one mutex-guarded queue, and the registered component empties it in
 * Update, starting a coroutine for each entry. Awake registers the component in an atomic pointer
 * that posting checks, so a post made before Awake or after OnDestroy throws. Plain actions are
 * wrapped in a one-step routine, so both kinds take the same path.
 */
#include "Base/MainThreadDispatcher.h"

#include <atomic>

#include "platform/core/GameObject.h"

namespace {
std::atomic<MainThreadDispatcher*> g_instance{nullptr};
}

MainThreadDispatcher::MissingError::MissingError()
    : std::runtime_error(
          "MainThreadDispatcher: the dispatcher object is missing from the scene. Add the "
          "MainThreadDispatcher object to the first scene so that actions can be posted to the main thread.") {}

MainThreadDispatcher* MainThreadDispatcher::instance() { return g_instance.load(); }
bool MainThreadDispatcher::IsExist() { return g_instance.load() != nullptr; }

// A local static is built on first use, so posting does not depend on the order in which other
// files' statics are set up.
std::mutex& MainThreadDispatcher::Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<std::function<void()>>& MainThreadDispatcher::Queue() {
  static std::deque<std::function<void()>> queue;
  return queue;
}

// The action is taken by value so that the coroutine frame owns a copy, which outlives the queue
// entry that created it.
Routine MainThreadDispatcher::RunOnce(std::function<void()> action) {
  action();
  co_return;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  EnqueueRoutine([action = std::move(action)]() { return RunOnce(action); });
}

void MainThreadDispatcher::EnqueueRoutine(std::function<Routine()> routine) {
  if (!IsExist()) throw MissingError();
  std::lock_guard lock(Mutex());
  // The factory is called only when the queue is drained, so the routine is created on the main
  // thread. The instance is looked up again because it may have gone since the post.
  Queue().push_back([routine = std::move(routine)] {
    if (MainThreadDispatcher* d = instance()) d->StartCoroutine(routine());
  });
}

void MainThreadDispatcher::Awake() {
  // The first dispatcher stays: a later one destroys its own object and never registers.
  if (instance() && instance() != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  g_instance.store(this);
  GameObject::DontDestroyOnLoad(gameObject());
}

void MainThreadDispatcher::Update() {
  // Take the lock for each action, so an action may post again without deadlock; what it posts
  // runs in this same pass.
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard lock(Mutex());
      if (Queue().empty()) return;
      action = std::move(Queue().front());
      Queue().pop_front();
    }
    action();
  }
}

void MainThreadDispatcher::OnDestroy() {
  MainThreadDispatcher* self = this;
  // The exchange succeeds only for the registered instance, so destroying a duplicate leaves the
  // pointer and the queued work alone.
  if (g_instance.compare_exchange_strong(self, nullptr)) {
    std::lock_guard lock(Mutex());
    Queue().clear();
  }
}
