#pragma once
// What every ad object does with a network answer, and how long it waits for one.
//
// Answers may arrive on any thread, late, twice or not at all. An object therefore hands each
// answer to the main-thread queue through an OnMainThread poster made while it is alive (the
// answer is dropped once the object has gone), tags each load and show with a sequence number
// (answers of an earlier request are ignored), and bounds every wait with a time-out below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/sim/AdNetwork.h"

struct AdsTimeouts {
  // Unscaled seconds: the game is paused while a full-screen ad covers it.
  static inline float initSeconds = 30;   // network start-up without an answer
  static inline float loadSeconds = 60;   // a load without an answer, when the caller gave none
  // A shown full-screen ad whose end never arrives is taken as closed this long after its cover
  // left the screen (the ad's own length, then this margin; room for late callbacks and a
  // reward sent after the dismissal)...
  static inline float showEndMarginSeconds = 3;
  // ...or after this long at most, should the cover never go (the longest ad runs two minutes).
  static inline float showSeconds = 150;
  static inline float showRequestSeconds = 30;  // a show request that no ad object followed up
  static inline float rewardAfterCloseSeconds = 1;  // a dismissal waits this long for a late reward
};

class OnMainThread {
 public:
  explicit OnMainThread(const Object* owner) : life_(owner->LifeToken()) {}
  // Queues `work` for the main thread; it runs only if the owner is still alive then.
  void operator()(std::function<void()> work) const;

 private:
  std::weak_ptr<char> life_;
};

// Decides when a shown full-screen ad whose end the network never reported is over: a short
// margin after its cover has gone (so the cover's Close always ends the show), or at the cap.
class ShowEndWatch {
 public:
  explicit ShowEndWatch(std::shared_ptr<const AdNetwork::FullScreenAd> ad) : ad_(std::move(ad)) {}
  // Advances by one frame of unscaled time; true once the show is to be taken as closed.
  bool Expired(double dt);
  double waited() const { return waited_; }

 private:
  std::shared_ptr<const AdNetwork::FullScreenAd> ad_;
  double waited_ = 0;
  double uncovered_ = 0;
};

// Trims blanks at both ends (unit ids from settings).
std::string TrimUnitId(const std::string& unit);
