#pragma once
// The store's in-app review as the rating popup uses it, simulated on the desktop: asking for a
// review flow answers a moment later with the review information or an error, and launching the
// flow shows the store's review card ("[StoreReview] review card shown" in the log and a short
// notice on screen) and completes with whether it succeeded. How it answers is set by
// `StoreReview::Configure` (tests); by default every request and launch succeeds.
//
// Answers come on the frame clock (real time), so a routine waits on `isDone` as it would on
// the store's own operation.
#include <memory>
#include <string>

enum class ReviewErrorCode { NoError = 0, PlayStoreNotFound = 1, ErrorRequestingFlow = 2, ErrorLaunchingFlow = 3 };
const char* ToString(ReviewErrorCode code);

struct PlayReviewInfo {
  int id = 0;
};

class StoreReview {
 public:
  struct Behaviour {
    ReviewErrorCode requestError = ReviewErrorCode::NoError;  // the answer to a request
    bool launchSucceeds = true;
    double requestSeconds = 0.2;
    double launchSeconds = 0.6;
  };

  // One asynchronous answer: done once its time has come.
  struct Operation {
    double due = 0;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    bool succeeds = true;
    PlayReviewInfo info;
    bool isDone() const;
    ReviewErrorCode Error() const { return isDone() ? error : ReviewErrorCode::NoError; }
    bool success() const { return isDone() && succeeds; }
  };

  static std::shared_ptr<Operation> RequestReviewFlow();
  static std::shared_ptr<Operation> LaunchReviewFlow(const PlayReviewInfo& info);

  static void Configure(const Behaviour& behaviour);
  static const Behaviour& behaviour();
  // Review cards shown so far (tests).
  static int cardsShown();
  static void Reset();
};
