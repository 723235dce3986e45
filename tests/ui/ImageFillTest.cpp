/*
 * Checks the geometry of partly filled images: the cut rectangle and texture range of a linear
 * fill, and the polygons of a radial one. A radial result is a flat point list plus a vertex count
 * per polygon. Area walks both to get the covered area and the winding, and Centroid then tells
 * which side of the centre was filled.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/ImageFill.h"

namespace {

using FM = Image::FillMethod;

// Shoelace sum per polygon: a is twice the signed area, positive when the points run
// counter-clockwise. No pieces at all give 0 and leave allCcw true, which the empty fill relies
// on.
float Area(const std::vector<glm::vec2>& pts, const std::vector<int>& counts, bool& allCcw) {
  float total = 0;
  std::size_t at = 0;
  allCcw = true;
  for (int n : counts) {
    float a = 0;
    for (int k = 0; k < n; ++k) {
      glm::vec2 p = pts[at + k], q = pts[at + (k + 1) % n];
      a += p.x * q.y - q.x * p.y;
    }
    if (a < 0) allCcw = false;
    total += a / 2;
    at += static_cast<std::size_t>(n);
  }
  return total;
}

// Mean of the vertices, not the centre of area, which is enough to tell a side. The list must not
// be empty, or this divides zero by zero.
glm::vec2 Centroid(const std::vector<glm::vec2>& pts) {
  glm::vec2 c{0};
  for (auto p : pts) c += p;
  return c / static_cast<float>(pts.size());
}

TEST(ImageFillTest, LinearFillsCutTheRectangleAndItsPicture) {
  UiRect r{100, 50, 200, 80};
  LinearFill f = LinearFillOf(r, FM::Horizontal, 0, 0.25f);
  EXPECT_FLOAT_EQ(f.rect.x, 100);
  EXPECT_FLOAT_EQ(f.rect.width, 50);
  EXPECT_FLOAT_EQ(f.uvMax.x, 0.25f);
  f = LinearFillOf(r, FM::Horizontal, 1, 0.25f);  // from the right
  // The right quarter starts at 100 + 200 * 0.75 = 250, and the texture is cut at the same 0.75 so
  // the picture is not squeezed.
  EXPECT_FLOAT_EQ(f.rect.x, 250);
  EXPECT_FLOAT_EQ(f.uvMin.x, 0.75f);
  f = LinearFillOf(r, FM::Vertical, 1, 0.5f);  // from the top
  EXPECT_FLOAT_EQ(f.rect.y, 90);
  EXPECT_FLOAT_EQ(f.rect.height, 40);
  EXPECT_FLOAT_EQ(f.uvMin.y, 0.5f);
  f = LinearFillOf(r, FM::Vertical, 0, 7);  // clamped
  EXPECT_FLOAT_EQ(f.rect.height, 80);
}

struct RadialCase {
  FM method;
  int origin;
  bool clockwise;
  float amount;
  float areaFraction;
  glm::vec2 centroidSide;  // signs of the pieces' mean point relative to the centre (0: either)
};

class RadialFillTest : public ::testing::TestWithParam<RadialCase> {};

TEST_P(RadialFillTest, PiecesCoverTheFilledShare) {
  const RadialCase& c = GetParam();
  UiRect r{0, 0, 200, 100};
  std::vector<glm::vec2> pts;
  std::vector<int> counts;
  RadialFillOf(r, c.method, c.origin, c.clockwise, c.amount, pts, counts);
  bool ccw = false;
  float area = Area(pts, counts, ccw);
  EXPECT_TRUE(ccw);
  EXPECT_NEAR(area / (r.width * r.height), c.areaFraction, 1e-3);
  if (!pts.empty()) {
    glm::vec2 m = Centroid(pts) - r.center();
    if (c.centroidSide.x != 0) {
      EXPECT_GT(m.x * c.centroidSide.x, 0) << m.x;
    }
    if (c.centroidSide.y != 0) {
      EXPECT_GT(m.y * c.centroidSide.y, 0) << m.y;
    }
  }
}

// Shares are of the rectangle's area, not of a true angle: in this 200 x 100 rectangle a real 45
// degree sweep from a corner would cover a quarter, while Radial90 at 0.5 must cover half.
INSTANTIATE_TEST_SUITE_P(
    Fills, RadialFillTest,
    ::testing::Values(
        // A clock hand from the bottom, clockwise: a quarter is the lower-left quarter.
        RadialCase{FM::Radial360, 0, true, 0.25f, 0.25f, {-1, -1}},
        RadialCase{FM::Radial360, 0, false, 0.25f, 0.25f, {1, -1}},
        RadialCase{FM::Radial360, 2, true, 0.25f, 0.25f, {1, 1}},
        RadialCase{FM::Radial360, 0, true, 0.5f, 0.5f, {-1, 0}},
        RadialCase{FM::Radial360, 1, true, 0.125f, 0.125f, {1, -1}},
        RadialCase{FM::Radial360, 0, true, 1, 1, {0, 0}},
        RadialCase{FM::Radial360, 0, true, 0, 0, {0, 0}},
        // Half of a corner fill is a triangle along the diagonal.
        RadialCase{FM::Radial90, 0, true, 0.5f, 0.5f, {-1, 1}},
        RadialCase{FM::Radial90, 0, false, 0.5f, 0.5f, {1, -1}},
        RadialCase{FM::Radial90, 2, true, 1, 1, {0, 0}},
        RadialCase{FM::Radial180, 0, true, 0.5f, 0.5f, {-1, 0}},
        RadialCase{FM::Radial180, 2, true, 0.25f, 0.25f, {1, 0}}));

}  // namespace
