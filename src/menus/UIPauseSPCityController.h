#pragma once
// The special city's pause panel: the common buttons. Its Restart only asks for the Restart
// state; the city run reloads itself.
#include "menus/UIPauseBase.h"

class UIPauseSPCityController : public UIPauseBase {
 public:
  std::string_view TypeName() const override { return "UIPauseSPCityController"; }
};
