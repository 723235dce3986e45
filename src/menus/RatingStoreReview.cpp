/*
 * Answers both review steps with timed operations whose outcome is fixed when they are made: a
 * caller polls isDone, and Error and success hold back the result until the due time. The info of
 * a finished request is passed on to the launch. One process-wide state holds the behaviour, so
 * Configure affects operations made after it, not those already waiting.
 */
#include "menus/RatingStoreReview.h"

#include "ads/ui/AdsToast.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace {

struct State {
  StoreReview::Behaviour behaviour;
  int cardsShown = 0;
  int nextInfo = 1;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

const char* ToString(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
    case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
  }
  return "NoError";
}

bool StoreReview::Operation::isDone() const { return Time::realtimeSinceStartup() >= due; }

std::shared_ptr<StoreReview::Operation> StoreReview::RequestReviewFlow() {
  auto op = std::make_shared<Operation>();
  op->due = Time::realtimeSinceStartup() + S().behaviour.requestSeconds;
  op->error = S().behaviour.requestError;
  op->succeeds = op->error == ReviewErrorCode::NoError;
  // Ids start at 1; a failed request keeps id 0, which LaunchReviewFlow refuses.
  if (op->succeeds) op->info.id = S().nextInfo++;
  return op;
}

std::shared_ptr<StoreReview::Operation> StoreReview::LaunchReviewFlow(const PlayReviewInfo& info) {
  auto op = std::make_shared<Operation>();
  op->due = Time::realtimeSinceStartup() + S().behaviour.launchSeconds;
  op->succeeds = info.id > 0 && S().behaviour.launchSucceeds;
  op->error = op->succeeds ? ReviewErrorCode::NoError : ReviewErrorCode::ErrorLaunchingFlow;
  // The card is counted and shown at the call, while success turns true after launchSeconds, 0.6 s
  // by default.
  if (op->succeeds) {
    ++S().cardsShown;
    Log::Info("[StoreReview] review card shown");
    AdsToast::ShowNotice(Tr("RATE_REVIEW_CARD"), 2.0f);
  }
  return op;
}

void StoreReview::Configure(const Behaviour& behaviour) { S().behaviour = behaviour; }
const StoreReview::Behaviour& StoreReview::behaviour() { return S().behaviour; }
int StoreReview::cardsShown() { return S().cardsShown; }
void StoreReview::Reset() { S() = State{}; }
