/*
 * Turns a flight's length and air time into a rating and whole coins. Distance alone picks the
 * rating; the coin functions look up a rate for it, multiply and truncate. No state is kept, so a
 * caller passes the same rating to each call.
 */
#include "gameplay/jump/JumpReward.h"

#include <cmath>

#include "data/Constant.h"

FinishType JumpReward::RatingForDistance(float distance) {
  // NaN would fail both comparisons below and come out as Excellent.
  if (!std::isfinite(distance)) return FinishType::None;
  if (distance < kGreatFrom) return FinishType::NotBad;
  if (distance < kExcellentFrom) return FinishType::Great;
  return FinishType::Excellent;
}

int JumpReward::DistanceRate(FinishType rating) {
  switch (rating) {
    case FinishType::NotBad: return Constant::JUMP_LEVEL_DISTANCE_REWARD_NOTBAD;
    case FinishType::Great: return Constant::JUMP_LEVEL_DISTANCE_REWARD_GREAT;
    case FinishType::Excellent: return Constant::JUMP_LEVEL_DISTANCE_REWARD_EXCELLENT;
    default: return 0;
  }
}

int JumpReward::TimeRate(FinishType rating) {
  switch (rating) {
    case FinishType::NotBad: return Constant::JUMP_LEVEL_TIME_REWARD_NOTBAD;
    case FinishType::Great: return Constant::JUMP_LEVEL_TIME_REWARD_GREAT;
    case FinishType::Excellent: return Constant::JUMP_LEVEL_TIME_REWARD_EXCELLENT;
    default: return 0;
  }
}

namespace {
// The product is taken in single precision, as the game's measures are.
int Truncated(float value) {
  // Converting NaN or infinity to int is undefined, and a negative measure must not take coins
  // away.
  if (!std::isfinite(value) || value <= 0) return 0;
  return static_cast<int>(value);
}
}  // namespace

int JumpReward::DistanceCoins(FinishType rating, float distance) {
  return Truncated(distance * static_cast<float>(DistanceRate(rating)));
}

int JumpReward::TimeCoins(FinishType rating, float secondsInAir) {
  return Truncated(secondsInAir * static_cast<float>(TimeRate(rating)));
}

// Each part is truncated before the sum: at 10 per metre and 40 per second, 250.19 m and 2.04 s
// pay 2501 + 81 = 2582.
int JumpReward::Total(FinishType rating, float distance, float secondsInAir) {
  return DistanceCoins(rating, distance) + TimeCoins(rating, secondsInAir);
}
