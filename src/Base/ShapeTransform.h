#pragma once
// Arranges objects on a shape: the local position of each slot goes to the object of the same
// index (as many as both lists have).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Transform;

class ShapeTransform : public Component {
 public:
  std::vector<Ref<GameObject>> slots;
  std::vector<Ref<GameObject>> objects;

  void Apply();

  std::string_view TypeName() const override { return "ShapeTransform"; }
};
