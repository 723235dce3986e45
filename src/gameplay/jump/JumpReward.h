#pragma once
// How a car jump is rated and paid: the distance flown from the end gate sets the rating, and
// the rating sets the coins per metre and per second in the air. Both parts are truncated to
// whole coins.
//
//   rating      distance d (m)     coins / m   coins / s in the air
//   NotBad      d < 200                 5           10
//   Great       200 <= d < 400         10           40
//   Excellent   d >= 400               20          100
//   Fail, None  -                       0            0
//
// A flight of exactly 400 m is Excellent: every band starts at its lower bound, as Great does
// at 200, so no distance goes unrated.
#include "gameplay/GameplayHud.h"

namespace JumpReward {
inline constexpr float kGreatFrom = 200;
inline constexpr float kExcellentFrom = 400;

FinishType RatingForDistance(float distance);
int DistanceRate(FinishType rating);
int TimeRate(FinishType rating);
// The two pay-out lines.
int DistanceCoins(FinishType rating, float distance);
int TimeCoins(FinishType rating, float secondsInAir);
int Total(FinishType rating, float distance, float secondsInAir);
}  // namespace JumpReward
