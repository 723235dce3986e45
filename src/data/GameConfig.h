#pragma once
// The game's configuration record: the framework's tunable values plus the game's own.
#include "Base/GameConfigBase.h"
#include "Base/RecordFields.h"

class GameConfig : public Base::GameConfigBase {
 public:
  // Read by nothing; kept so the save file keeps its layout.
  bool addMoreHere() const { return _addMoreHere; }
  void SetAddMoreHere(bool value) { _addMoreHere = value; }

  template <class Self, class Visit>
  static void VisitOwnFields(Self& self, Visit&& visit) {
    visit(Base::FieldAccess::Private, "_addMoreHere", self._addMoreHere);
  }

 private:
  bool _addMoreHere = true;
};
