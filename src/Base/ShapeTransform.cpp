/*
 * Copies slot positions onto objects pair by pair, passing over a pair in which either reference
 * is empty.
 */
#include "Base/ShapeTransform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

void ShapeTransform::Apply() {
  std::size_t n = std::min(slots.size(), objects.size());
  for (std::size_t i = 0; i < n; ++i)
    if (slots[i] && objects[i]) objects[i]->transform().SetLocalPosition(slots[i]->transform().localPosition());
}
