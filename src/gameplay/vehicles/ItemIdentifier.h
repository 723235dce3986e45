#pragma once
// Which catalogue item an object stands for: on every car and driver made from a template.
#include <cstdint>

#include "data/Tallowin/ItemType.h"
#include "platform/core/Component.h"

class ItemIdentifier : public Component {
 public:
  Base::Tallowin::ItemType type = Base::Tallowin::ItemType::None;
  std::int32_t id = 0;
  std::string_view TypeName() const override { return "ItemIdentifier"; }
};
