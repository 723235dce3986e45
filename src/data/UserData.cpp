/*
 * Keeps the level point at 0 or above and moves it by the streaks, each win adding the win point
 * and each loss the negative lose point. With the defaults, a win streak of 3 takes 0.5 to 0.8,
 * while one loss gives -0.5, stored as 0.
 */
#include "data/UserData.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"

namespace {

// Seven significant digits, the way the game's logs have always shown single floats.
std::string FloatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

}  // namespace

UserData::UserData() { levelData.processScale = 2.0f; }

void UserData::SetLevelPoint(float value) { _levelPoint = std::max(0.0f, value); }

float UserData::winPoint() {
  if (_winPoint <= 0) _winPoint = 0.1f;
  return _winPoint;
}

float UserData::losePoint() {
  if (_losePoint >= 0) _losePoint = -1.0f;
  return _losePoint;
}

void UserData::SetWinStreak(std::int32_t value) {
  _winStreak = value;
  // Only a positive value clears the other streak; setting 0 leaves it alone.
  if (value > 0) _loseStreak = 0;
}

void UserData::SetLoseStreak(std::int32_t value) {
  _loseStreak = value;
  if (value > 0) _winStreak = 0;
}

void UserData::SetLevelPoint() {
  const float win = winPoint();
  const float lose = losePoint();
  SetLevelPoint(_levelPoint + win * static_cast<float>(_winStreak) + lose * static_cast<float>(_loseStreak));
  Log::Info("Set Level Point: winStreak: " + std::to_string(_winStreak) + " loseStreak: " +
            std::to_string(_loseStreak) + " levelPoint: " + FloatText(_levelPoint));
}
