#pragma once
// The framework's player identity record.
#include <optional>
#include <string>

#include "Base/RecordFields.h"

namespace Base {

class PlayerDataBase {
 public:
  virtual ~PlayerDataBase() = default;

  // Texts may be null in a save file; a null text stays null when written back.
  std::optional<std::string> id = std::string();
  std::optional<std::string> name = std::string();
  std::optional<std::string> countryCode = std::string();

  template <class Self, class Visit>
  static void VisitOwnFields(Self& self, Visit&& visit) {
    visit(FieldAccess::Public, "id", self.id);
    visit(FieldAccess::Public, "name", self.name);
    visit(FieldAccess::Public, "countryCode", self.countryCode);
  }
};

}  // namespace Base
