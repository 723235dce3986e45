/*
 * Passes network answers to the main thread while their owner lives, times out shows that report
 * no end, and trims unit ids.
 */
#include "ads/AdsCallbacks.h"

#include "Base/MainThreadDispatcher.h"
#include "platform/core/Log.h"

void OnMainThread::operator()(std::function<void()> work) const {
  std::weak_ptr<char> life = life_;
  try {
    MainThreadDispatcher::Enqueue([life, work = std::move(work)] {
      if (life.expired()) return;
      work();
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("[AdsManager] a network answer was lost: ") + e.what());
  }
}

bool ShowEndWatch::Expired(double dt) {
  waited_ += dt;
  if (ad_ && ad_->IsCoveringScreen())
    uncovered_ = 0;
  else
    uncovered_ += dt;
  // With the 3 s margin, a cover gone for 2.9 s still waits and 3 s ends the show; covering again
  // zeroes the count.
  return uncovered_ >= AdsTimeouts::showEndMarginSeconds || waited_ >= AdsTimeouts::showSeconds;
}

std::string TrimUnitId(const std::string& unit) {
  const char* blanks = " \t\r\n";
  std::size_t first = unit.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  std::size_t last = unit.find_last_not_of(blanks);
  return unit.substr(first, last - first + 1);
}
