#pragma once
// The framework's level counter: a level that rises when enough process has been gathered.
// (Not the level content record of the catalogue.)
#include <cstdint>

#include "Base/RecordFields.h"

namespace Base {

class LevelData {
 public:
  std::int32_t levelMax = 10;
  std::int32_t processBase = 1000;
  std::int32_t processStep = 0;
  float processScale = 1.0f;

  float process() const { return _process; }
  void SetProcess(float value);
  // The stored level capped at levelMax; the writer stores the value unchanged.
  std::int32_t level() const;
  void SetLevel(std::int32_t value) { _level = value; }

  // Process needed for the next level: a whole number held in a float.
  float processComplete() const;
  float currentProcessPercent() const { return _process / processComplete(); }
  bool isLevelUp() const { return currentProcessPercent() >= 1.0f; }
  bool isLevelMax() const { return false; }
  // Spends one level's process and moves up; the stored level may pass levelMax by one.
  void LevelUp();

  template <class Self, class Visit>
  static void VisitOwnFields(Self& self, Visit&& visit) {
    visit(FieldAccess::Private, "_process", self._process);
    visit(FieldAccess::Private, "_level", self._level);
    visit(FieldAccess::Public, "levelMax", self.levelMax);
    visit(FieldAccess::Public, "processBase", self.processBase);
    visit(FieldAccess::Public, "processStep", self.processStep);
    visit(FieldAccess::Public, "processScale", self.processScale);
  }

 private:
  float _process = 0;
  std::int32_t _level = 1;
};

}  // namespace Base
