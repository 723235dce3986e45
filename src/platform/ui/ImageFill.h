#pragma once
// The part of a rectangle a filled image shows. Linear fills are a smaller rectangle; radial
// fills are convex pieces of a pie, each at most a quarter turn, cut to the rectangle. Each
// quarter turn sweeps over a quarter (Radial360), a half (Radial180) or all (Radial90) of the
// rectangle as if that part were square, so half of a corner fill splits it along the diagonal
// whatever its shape.
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

struct LinearFill {
  UiRect rect;
  glm::vec2 uvMin{0, 0}, uvMax{1, 1};  // 0..1 of the picture, v up
};

// Horizontal or Vertical fill of `rect`.
LinearFill LinearFillOf(const UiRect& rect, Image::FillMethod method, int origin, float amount);

// Radial fill pieces; every piece is counter-clockwise (y up). `points` holds the corners of all
// pieces one after another, `counts` the corner count of each. Both are cleared first.
void RadialFillOf(const UiRect& rect, Image::FillMethod method, int origin, bool clockwise, float amount,
                  std::vector<glm::vec2>& points, std::vector<int>& counts);
