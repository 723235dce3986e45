/*
 * Getters and setters for settings that have a valid range. Each getter passes its field by
 * reference to Repaired, which overwrites a bad value with the fallback before returning it, so a
 * getter can change the object. The reward setters drop a bad value instead, leaving the previous
 * one in place.
 */
#include "Base/GameConfigBase.h"

namespace Base {

namespace {

// A stored value outside its range is repaired in place, so later reads and the save file
// agree with what the game used.
template <typename T, typename Bad>
T Repaired(T& stored, Bad isBad, T replacement) {
  if (isBad(stored)) stored = replacement;
  return stored;
}

}  // namespace

std::int32_t GameConfigBase::adShowFromLevel() {
  return Repaired(_adShowFromLevel, [](std::int32_t v) { return v < 0; }, 0);
}

std::int32_t GameConfigBase::rewardLevel() {
  // The fallback differs from the initial value in the class: a fresh object returns 50, while a
  // stored 0 or -3 becomes 10.
  return Repaired(_rewardLevel, [](std::int32_t v) { return v <= 0; }, 10);
}
void GameConfigBase::SetRewardLevel(std::int32_t value) {
  if (value > 0) _rewardLevel = value;
}

std::int32_t GameConfigBase::rewardByAd() {
  return Repaired(_rewardByAd, [](std::int32_t v) { return v <= 0; }, 100);
}
void GameConfigBase::SetRewardByAd(std::int32_t value) {
  if (value > 0) _rewardByAd = value;
}

float GameConfigBase::rewardLevelScale() {
  return Repaired(_rewardLevelScale, [](float v) { return v <= 0; }, 0.05f);
}
void GameConfigBase::SetRewardLevelScale(float value) {
  if (value > 0) _rewardLevelScale = value;
}

std::int32_t GameConfigBase::reviceCountDown() {
  return Repaired(_reviceCountDown, [](std::int32_t v) { return v < 0; }, 5);
}
std::int32_t GameConfigBase::reviceCountMax() {
  return Repaired(_reviceCountMax, [](std::int32_t v) { return v < 0; }, 0);
}
std::int32_t GameConfigBase::reviceNoThankCountDown() {
  return Repaired(_reviceNoThankCountDown, [](std::int32_t v) { return v < 0; }, 2);
}

}  // namespace Base
