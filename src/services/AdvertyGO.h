#pragma once
// Marks an object that exists only to carry an in-game ad. In-game ads are off, so the object
// removes itself as soon as it is enabled.
#include "platform/core/Component.h"

class AdvertyGO : public Component {
 public:
  void OnEnable() override;
  std::string_view TypeName() const override { return "AdvertyGO"; }
};
