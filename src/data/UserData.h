#pragma once
// The game's player profile: win and completion totals, the first-run flag, a level point
// driven by win and lose streaks, a level counter, shield and nitro.
#include <cstdint>

#include "Base/LevelData.h"
#include "Base/RecordFields.h"
#include "Base/UserDataBase.h"

class UserData : public Base::UserDataBase {
 public:
  UserData();

  std::int32_t totalWin = 0;
  std::int32_t totalComplete = 0;
  Base::LevelData levelData;  // level 1 of 10, process base 1000, scale 2.0
  float shield = 0;
  std::int32_t nitro = 0;

  bool isFirstTime() const { return _isFirstTime; }
  void SetIsFirstTime(bool value) { _isFirstTime = value; }

  // Never below 0.
  float levelPoint() const { return _levelPoint; }
  void SetLevelPoint(float value);
  // A stored value of 0 or less reads as 0.1 and is stored back.
  float winPoint();
  void SetWinPoint(float value) { _winPoint = value; }
  // A stored value of 0 or more reads as -1.0 and is stored back.
  float losePoint();
  void SetLosePoint(float value) { _losePoint = value; }

  // A positive streak clears the other one, so at most one of them counts.
  std::int32_t winStreak() const { return _winStreak; }
  void SetWinStreak(std::int32_t value);
  std::int32_t loseStreak() const { return _loseStreak; }
  void SetLoseStreak(std::int32_t value);

  // Applies the streaks to the level point and logs the result.
  void SetLevelPoint();

  template <class Self, class Visit>
  static void VisitOwnFields(Self& self, Visit&& visit) {
    visit(Base::FieldAccess::Public, "totalWin", self.totalWin);
    visit(Base::FieldAccess::Public, "totalComplete", self.totalComplete);
    visit(Base::FieldAccess::Private, "_isFirstTime", self._isFirstTime);
    visit(Base::FieldAccess::Private, "_levelPoint", self._levelPoint);
    visit(Base::FieldAccess::Private, "_winPoint", self._winPoint);
    visit(Base::FieldAccess::Private, "_losePoint", self._losePoint);
    visit(Base::FieldAccess::Private, "_winStreak", self._winStreak);
    visit(Base::FieldAccess::Private, "_loseStreak", self._loseStreak);
    visit(Base::FieldAccess::Public, "levelData", self.levelData);
    visit(Base::FieldAccess::Public, "shield", self.shield);
    visit(Base::FieldAccess::Public, "nitro", self.nitro);
  }

 private:
  bool _isFirstTime = true;
  float _levelPoint = 0.5f;
  float _winPoint = 0.1f;
  float _losePoint = -1.0f;
  std::int32_t _winStreak = 0;
  std::int32_t _loseStreak = 0;
};
