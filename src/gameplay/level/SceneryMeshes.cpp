/*
 * Builds a level's meshes from code alone: decks, gantry, pickups, plants, buildings, pavements,
 * street paint and crowd stands. Each maker fills a local SceneryMeshBuilder with simple solids
 * and takes the result with Finish. The solids end in Triangle or QuadUv, which are given a point
 * on the inner side of the surface and turn the face away from it, so callers need only list
 * corners in order round the edge. The texture scale and the fixed UV are builder state that lasts
 * until changed, so they must be set before the shapes they are meant for. Variety comes from
 * hashing a seed with a salt, with no random state kept between calls.
 */
#include "gameplay/level/SceneryMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "gameplay/level/LevelTextures.h"
#include "gameplay/level/Scenery.h"

namespace {

// A small deterministic hash for seeded variety (same input, same output, on every machine).
std::uint32_t Hash(std::uint32_t x) {
  // Every step here can be undone in 32-bit arithmetic (shift-xors and odd multipliers), so two
  // different inputs never give the same output. Zero maps to zero.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// The low 24 bits fit a float exactly, so the result spans 0 to 1 with both ends possible. The
// salt separates several draws from one seed; using a salt twice repeats the same number.
float Unit(std::uint32_t seed, std::uint32_t salt) { return static_cast<float>(Hash(seed * 2654435761U + salt) & 0xffffff) / 16777215.0f; }

// Point `j` of a unit circle in the XZ plane. `j` equal to `segments` comes back to the start only
// to within float rounding.
glm::vec3 Ring(int j, int segments) {
  float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
  return {std::cos(phi), 0, std::sin(phi)};
}

// The clamp lets callers pass factors above 1 to brighten without a channel leaving 0..1.
glm::vec3 Shade(glm::vec3 c, float f) { return glm::clamp(c * f, glm::vec3(0), glm::vec3(1)); }

// A beam of square section `thick` from `a` to `b`.
void Beam(SceneryMeshBuilder& b, glm::vec3 from, glm::vec3 to, float thick, glm::vec3 color) {
  glm::vec3 axis = to - from;
  // A beam shorter than 0.1 mm has no usable direction, and normalising it would divide by almost
  // zero.
  if (glm::dot(axis, axis) < 1e-8f) return;
  glm::vec3 dir = glm::normalize(axis);
  // For a nearly vertical beam the cross product with +Y shrinks towards zero, so the X axis
  // serves as the side instead.
  glm::vec3 side = std::abs(dir.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::normalize(glm::cross(glm::vec3(0, 1, 0), dir));
  glm::vec3 up = glm::normalize(glm::cross(dir, side));
  side *= thick * 0.5f;
  up *= thick * 0.5f;
  glm::vec3 inside = (from + to) * 0.5f;
  // The corners run round the section, so each one and the next bound one long side of the beam.
  glm::vec3 c[4] = {side + up, -side + up, -side - up, side - up};
  for (int i = 0; i < 4; ++i) {
    glm::vec3 p = c[i], q = c[(i + 1) % 4];
    b.Quad(from + p, to + p, to + q, from + q, color, inside);
  }
  b.Quad(from + c[0], from + c[1], from + c[2], from + c[3], color, inside);
  b.Quad(to + c[0], to + c[1], to + c[2], to + c[3], color, inside);
}

// A surface over x in [-hx, hx], z in [-hz, hz] at height `y(z)`, banded by chevrons that point
// towards +Z: bands of `band` metres every `pitch` metres, bent back `sweep` metres per metre
// from the middle.
void ChevronSurface(SceneryMeshBuilder& b, float hx, float hz, const std::function<float(float)>& y, glm::vec3 base,
                    glm::vec3 stripe, float pitch, float band, float sweep) {
  // Each entry gives z as a function of x, and neighbouring entries bound one strip. The rear edge
  // comes first, then two lines per chevron (its start and its end), then the front edge. They
  // stay in order only while `band` is not larger than `pitch`.
  std::vector<std::function<float(float)>> lines;
  lines.push_back([hz](float) { return -hz; });
  // The loop runs past the front edge by the full sweep, because a chevron whose tip lies beyond
  // it still shows near the sides, where its arms are bent back. Lines that fall outside are
  // clamped onto the edge, and the strips that collapse there are dropped by Triangle.
  for (float c = -hz + pitch * 0.5f; c < hz + sweep * hx; c += pitch)
    for (float offset : {0.0f, band})
      lines.push_back([c, offset, sweep, hz](float x) { return std::clamp(c + offset - sweep * std::abs(x), -hz, hz); });
  lines.push_back([hz](float) { return hz; });
  // An even number of columns puts a vertex at x = 0, where the chevrons have their tip; an odd
  // number would cut the tip flat.
  constexpr int kColumns = 8;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    glm::vec3 color = (i % 2 == 1) ? stripe : base;
    for (int j = 0; j < kColumns; ++j) {
      float x0 = -hx + 2 * hx * j / kColumns, x1 = -hx + 2 * hx * (j + 1) / kColumns;
      float a0 = lines[i](x0), a1 = lines[i](x1), b0 = lines[i + 1](x0), b1 = lines[i + 1](x1);
      glm::vec3 p0(x0, y(a0), a0), p1(x1, y(a1), a1), p2(x1, y(b1), b1), p3(x0, y(b0), b0);
      // A point one metre under the patch makes both triangles face up.
      glm::vec3 below = (p0 + p1 + p2 + p3) * 0.25f - glm::vec3(0, 1, 0);
      b.Triangle(p0, p1, p2, color, below);
      b.Triangle(p0, p2, p3, color, below);
    }
  }
}

// Support columns from `top` down to `groundY` at (x, z).
void Pillar(SceneryMeshBuilder& b, float x, float z, float top, float groundY, glm::vec3 color) {
  // Also covers ground that lies above `top`, where the difference is negative and no column is
  // wanted.
  if (top - groundY < 0.3f) return;
  b.Box({x - 0.45f, groundY, z - 0.45f}, {x + 0.45f, top, z + 0.45f}, color);
}

void Supports(SceneryMeshBuilder& b, float hx, float hz, float top, float groundY, glm::vec3 color) {
  // About one row per 22 m and at least one, each in the middle of its equal share. A 60 m deck
  // gives 60 / 22 = 2.7, so 3 rows at z = -20, 0 and 20.
  int rows = std::max(1, static_cast<int>(std::round(hz * 2 / 22)));
  for (int i = 0; i < rows; ++i) {
    float z = -hz + hz * 2 * (i + 0.5f) / rows;
    // Decks wider than 10 m stand on pairs of columns joined by a crossbeam; narrower ones on a
    // single middle column.
    if (hx > 5) {
      Pillar(b, -hx + 1.5f, z, top, groundY, color);
      Pillar(b, hx - 1.5f, z, top, groundY, color);
      b.Box({-hx + 1, top - 0.8f, z - 0.4f}, {hx - 1, top, z + 0.4f}, Shade(color, 0.9f));
    } else {
      Pillar(b, 0, z, top, groundY, color);
    }
  }
}

}  // namespace

// ---- builder ---------------------------------------------------------------------------------

SceneryMeshBuilder::SceneryMeshBuilder() : mesh_(std::make_shared<Mesh>()) {}

// Without a fixed UV the position is projected along the normal's largest axis, so floors use x
// and z, and walls use height with the horizontal axis they run along. UVs are metres divided by
// the scale: with a scale of 6 the texture repeats every 6 m, and faces in the same plane line up
// without seams.
unsigned SceneryMeshBuilder::Vertex(glm::vec3 p, glm::vec3 n, glm::vec3 color) {
  if (fixedUv_) return Vertex(p, n, color, *fixedUv_);
  glm::vec3 a = glm::abs(n);
  glm::vec2 uv = a.y >= a.x && a.y >= a.z ? glm::vec2(p.x, p.z) : a.x >= a.z ? glm::vec2(p.z, p.y) : glm::vec2(p.x, p.y);
  return Vertex(p, n, color, uv / uvScale_);
}

// The four arrays grow together, so the returned index is valid in each of them. Nothing is shared
// between faces, which gives every face its own normal and a flat, faceted look.
unsigned SceneryMeshBuilder::Vertex(glm::vec3 p, glm::vec3 n, glm::vec3 color, glm::vec2 uv) {
  mesh_->vertices.push_back(p);
  mesh_->normals.push_back(n);
  mesh_->colors.push_back(color);
  mesh_->uvs.push_back(uv);
  return static_cast<unsigned>(mesh_->vertices.size() - 1);
}

// Takes one normal from `a`, `b` and `c`, so the four corners must lie in one plane. The UVs
// passed in are used as they are; neither the scale nor a fixed UV touches them.
void SceneryMeshBuilder::QuadUv(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ua, glm::vec2 ub,
                                glm::vec2 uc, glm::vec2 ud, glm::vec3 color, glm::vec3 inside) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // If the first three corners lie on a line the whole quad is dropped, whereas Quad tests its two
  // halves separately.
  if (len < 1e-7f) return;
  n /= len;
  const bool flip = glm::dot(n, (a + b + c + d) * 0.25f - inside) < 0;
  if (flip) n = -n;
  unsigned i = Vertex(a, n, color, ua), j = Vertex(b, n, color, ub), k = Vertex(c, n, color, uc), l = Vertex(d, n, color, ud);
  // The corners keep their places, since each is tied to its own UV; only the index order is
  // reversed to match the flipped normal.
  if (flip)
    mesh_->indices.insert(mesh_->indices.end(), {i, k, j, i, l, k});
  else
    mesh_->indices.insert(mesh_->indices.end(), {i, j, k, i, k, l});
}

// `inside` only decides which way the face looks. It must lie off the triangle's plane, or the
// test gives zero and the order of the corners decides.
void SceneryMeshBuilder::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color, glm::vec3 inside) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // Zero-area triangles are expected, not errors: clamped chevron strips and the top pole of a
  // Ball produce them. Dropping them avoids a division by zero in the normal.
  if (len < 1e-7f) return;
  n /= len;
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) {
    // The swap has to happen before the vertices are added, so that winding and normal agree.
    std::swap(b, c);
    n = -n;
  }
  unsigned i = Vertex(a, n, color), j = Vertex(b, n, color), k = Vertex(c, n, color);
  mesh_->indices.insert(mesh_->indices.end(), {i, j, k});
}

// Split along the diagonal from `a` to `c`, with a normal for each half, so a slightly bent quad
// still shades correctly. If one half collapses the other is still drawn.
void SceneryMeshBuilder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color, glm::vec3 inside) {
  Triangle(a, b, c, color, inside);
  Triangle(a, c, d, color, inside);
}

// The darker sides and bottom are baked into the vertex colours, which makes the edges readable
// whatever the lighting. The middle of the box serves as the inside point for all six faces.
void SceneryMeshBuilder::Box(glm::vec3 lo, glm::vec3 hi, glm::vec3 color) {
  glm::vec3 m = (lo + hi) * 0.5f;
  auto P = [&](int x, int y, int z) { return glm::vec3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z); };
  Quad(P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1), color, m);                 // top
  Quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), Shade(color, 0.6f), m);    // bottom
  Quad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), Shade(color, 0.92f), m);   // -Z
  Quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1), Shade(color, 0.92f), m);   // +Z
  Quad(P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0), Shade(color, 0.85f), m);   // -X
  Quad(P(1, 0, 0), P(1, 0, 1), P(1, 1, 1), P(1, 1, 0), Shade(color, 0.85f), m);   // +X
}

// Builds the side and, when `r1` is above 0, a top cap; there is no bottom face. An `r1` of 0
// makes a cone, whose sides are single triangles because both upper corners meet at the tip.
void SceneryMeshBuilder::Frustum(glm::vec3 base, float r0, float r1, float height, int segments, glm::vec3 color) {
  glm::vec3 inside = base + glm::vec3(0, height * 0.5f, 0);
  glm::vec3 top = base + glm::vec3(0, height, 0);
  for (int j = 0; j < segments; ++j) {
    glm::vec3 u = Ring(j, segments), v = Ring(j + 1, segments);
    glm::vec3 a = base + u * r0, b = base + v * r0, c = top + v * r1, d = top + u * r1;
    if (r1 > 0) {
      Quad(a, b, c, d, color, inside);
      // The reference point is moved down by the full height, which keeps it under the cap, so the
      // cap faces up.
      Triangle(top, d, c, Shade(color, 1.05f), inside - glm::vec3(0, height, 0));
    } else {
      Triangle(a, b, top, color, inside);
    }
  }
}

void SceneryMeshBuilder::Ball(glm::vec3 centre, glm::vec3 radii, int segments, glm::vec3 color, float roughness,
                              std::uint32_t seed) {
  // At least two rings, so that there is one between the poles. 7 segments give 3 rings.
  int rings = std::max(segments / 2, 2);
  std::vector<glm::vec3> p;
  for (int i = 0; i <= rings; ++i) {
    float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    for (int j = 0; j < segments; ++j) {
      glm::vec3 r = Ring(j, segments);
      glm::vec3 dir(r.x * std::sin(theta), std::cos(theta), r.z * std::sin(theta));
      // The poles are one point each, so every ring of the pole shares the same push.
      std::uint32_t key = (i == 0 || i == rings) ? static_cast<std::uint32_t>(i * 1000) : static_cast<std::uint32_t>(i * 64 + j);
      // Scales the point's distance from the centre by 1 - roughness to 1 + roughness: 0.28 gives
      // 0.72 to 1.28. Roughness must stay below 1, or points could pass through the centre and
      // turn faces inside out.
      float push = 1 + roughness * (Unit(seed, key) * 2 - 1);
      p.push_back(centre + dir * radii * push);
    }
  }
  // The column index wraps, so the last column reuses the first one's points and the seam closes
  // exactly, bumps included.
  auto at = [&](int i, int j) { return p[static_cast<std::size_t>(i * segments + (j % segments))]; };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // Salts from 7000 up keep the tint apart from the bumps, whose keys stay at 3000 or less for
      // the 3-ring balls built here. The tint varies from 0.9 to 1.1 per patch.
      float tint = 0.9f + 0.2f * Unit(seed, static_cast<std::uint32_t>(7000 + i * 64 + j));
      glm::vec3 c = Shade(color, tint);
      Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), c, centre);
      Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), c, centre);
    }
}

// Hands the mesh over and starts an empty one, so later calls on the builder cannot change what
// was returned. The UV scale and fixed UV carry over.
std::shared_ptr<Mesh> SceneryMeshBuilder::Finish(bool textured) {
  if (!textured) mesh_->uvs.clear();
  auto out = mesh_;
  mesh_ = std::make_shared<Mesh>();
  return out;
}

// ---- track -----------------------------------------------------------------------------------

std::shared_ptr<Mesh> SceneryMeshes::RoadDeck(glm::vec3 size, float groundY, const LevelLook& look, glm::vec3 padColor) {
  SceneryMeshBuilder b;
  b.SetUvScale(6);
  // The deck's origin is the centre of its box, and `groundY` is measured from there too.
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, top = size.y * 0.5f;
  const glm::vec3 below(0, -top - 1, 0);
  auto cell = [&](float x0, float x1, float z0, float z1, glm::vec3 c) {
    b.Quad({x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}, c, below);
  };
  // The width alone decides: from 30 m the deck is drawn as an open platform, below that as a road
  // with lanes.
  const bool plaza = size.x >= 30;
  if (plaza) {
    // Asphalt with a white border a little in from the edge.
    glm::vec3 ground = glm::mix(look.asphalt, padColor, 0.3f);
    std::vector<float> xs{-hx, -hx + 1.5f, -hx + 1.8f, hx - 1.8f, hx - 1.5f, hx};
    std::vector<float> zs{-hz, -hz + 1.5f, -hz + 1.8f, hz - 1.8f, hz - 1.5f, hz};
    for (int i = 0; i + 1 < 6; ++i)
      for (int j = 0; j + 1 < 6; ++j) {
        // Columns and rows 1 and 3 are the 0.3 m line. Requiring the cell to be `inner` as well
        // closes the line into a rectangle instead of letting it run out to the deck's edges.
        bool lineX = i == 1 || i == 3, lineZ = j == 1 || j == 3;
        bool inner = i >= 1 && i <= 3 && j >= 1 && j <= 3;
        cell(xs[i], xs[i + 1], zs[j], zs[j + 1], inner && (lineX || lineZ) ? look.roadLine : ground);
      }
  } else {
    // Across the road: curb, gap, edge line, lane, centre line, lane, edge line, gap, curb.
    const float curb = std::min(0.6f, hx * 0.1f);
    // On a 10 m wide road the curb is 0.5 m (a tenth of the half width, at most 0.6) and the edge
    // line starts 0.8 m in.
    const float edge = curb + 0.3f, line = 0.18f;
    struct Strip { float x0, x1; int kind; };  // 0 asphalt, 1 line, 2 curb, 3 centre dash
    // Each strip starts where the previous one ends, so they cover the deck from -hx to hx without
    // gaps. When a width changes, both neighbours have to follow.
    std::vector<Strip> strips{{-hx, -hx + curb, 2}, {-hx + curb, -hx + edge, 0}, {-hx + edge, -hx + edge + line, 1},
                              {-hx + edge + line, -line * 0.5f, 0}, {-line * 0.5f, line * 0.5f, 3},
                              {line * 0.5f, hx - edge - line, 0}, {hx - edge - line, hx - edge, 1},
                              {hx - edge, hx - curb, 0}, {hx - curb, hx, 2}};
    for (const Strip& s : strips) {
      if (s.kind < 2) {
        cell(s.x0, s.x1, -hz, hz, s.kind ? look.roadLine : look.asphalt);
        continue;
      }
      float piece = s.kind == 2 ? 2.0f : 3.0f;
      // The count is rounded and the pieces stretched to fit, so the pattern always ends at the
      // deck's end. A 50 m road gives 50 / 3 = 16.7, so 17 centre pieces of 2.94 m, coloured and
      // asphalt in turn.
      int n = std::max(1, static_cast<int>(std::round(size.z / piece)));
      for (int i = 0; i < n; ++i) {
        glm::vec3 c = s.kind == 2 ? (i % 2 ? look.curbWhite : look.curbRed) : (i % 2 ? look.asphalt : look.centreLine);
        cell(s.x0, s.x1, -hz + size.z * i / n, -hz + size.z * (i + 1) / n, c);
      }
    }
  }
  // Sides: a pale band under the road's edge, then the deck's concrete. The start platform
  // stands solid down to the ground; the road rides on supports.
  const float foot = plaza ? std::min(groundY, -top) : -top;
  // The top is above the origin and the foot below it, so the origin works as the inside point for
  // all the sides and the underside.
  const glm::vec3 m(0, 0, 0);
  const float band = top - 0.35f;
  for (float sx : {-1.0f, 1.0f}) {
    b.Quad({sx * hx, band, -hz}, {sx * hx, band, hz}, {sx * hx, top, hz}, {sx * hx, top, -hz}, look.curbWhite, m);
    b.Quad({sx * hx, foot, -hz}, {sx * hx, foot, hz}, {sx * hx, band, hz}, {sx * hx, band, -hz}, look.deckSide, m);
  }
  for (float sz : {-1.0f, 1.0f}) {
    b.Quad({-hx, band, sz * hz}, {hx, band, sz * hz}, {hx, top, sz * hz}, {-hx, top, sz * hz}, look.curbWhite, m);
    b.Quad({-hx, foot, sz * hz}, {hx, foot, sz * hz}, {hx, band, sz * hz}, {-hx, band, sz * hz}, Shade(look.deckSide, 0.9f), m);
  }
  b.Quad({-hx, foot, -hz}, {hx, foot, -hz}, {hx, foot, hz}, {-hx, foot, hz}, Shade(look.deckSide, 0.5f), m);
  if (!plaza) Supports(b, hx, hz, -top, groundY, look.pillar);
  return b.Finish(true);
}

std::shared_ptr<Mesh> SceneryMeshes::RampDeck(glm::vec3 size, float groundY, const LevelLook& look, glm::vec3 chevronColor) {
  SceneryMeshBuilder b;
  b.SetUvScale(6);
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
  // Unlike the road deck, the ramp has its origin at the height of its low edge: 0 at -hz, rising
  // evenly to `h` at +hz. For a 3 m high ramp the middle is at 1.5 m.
  auto y = [&](float z) { return h * (z + hz) / size.z; };
  ChevronSurface(b, hx, hz, y, look.rampSurface, chevronColor, 2.4f, 1.0f, 0.45f);
  // Must lie under the slope to orient the sides. At this z the slope is at 0.65 of `h`, well
  // above the point's 0.3.
  const glm::vec3 inside(0, h * 0.3f, hz * 0.3f);
  // The body goes 2 m below the low edge, and the supports start from there.
  const float skirt = -2;
  for (float sx : {-1.0f, 1.0f}) {
    b.Triangle({sx * hx, 0, -hz}, {sx * hx, 0, hz}, {sx * hx, h, hz}, look.deckSide, inside);
    b.Quad({sx * hx, skirt, -hz}, {sx * hx, skirt, hz}, {sx * hx, 0, hz}, {sx * hx, 0, -hz}, Shade(look.deckSide, 0.85f), inside);
    // The rail: posts every few metres and a bar along the slope.
    float x = sx * (hx - 0.08f);
    // At least two posts, because the spacing divides by `posts - 1`. A 12 m ramp gets 5 posts,
    // 2.95 m apart and 0.1 m in from each end.
    int posts = std::max(2, static_cast<int>(size.z / 3) + 1);
    for (int i = 0; i < posts; ++i) {
      float z = -hz + 0.1f + (size.z - 0.2f) * i / (posts - 1);
      Beam(b, {x, y(z), z}, {x, y(z) + 0.75f, z}, 0.1f, look.rail);
    }
    Beam(b, {x, y(-hz) + 0.75f, -hz}, {x, y(hz) + 0.75f, hz}, 0.14f, look.curbRed);
  }
  b.Quad({-hx, skirt, hz}, {hx, skirt, hz}, {hx, h, hz}, {-hx, h, hz}, Shade(look.deckSide, 0.9f), inside);
  b.Quad({-hx, skirt, -hz}, {hx, skirt, -hz}, {hx, 0, -hz}, {-hx, 0, -hz}, Shade(look.deckSide, 0.9f), inside);
  b.Quad({-hx, skirt, -hz}, {hx, skirt, -hz}, {hx, skirt, hz}, {-hx, skirt, hz}, Shade(look.deckSide, 0.5f), inside);
  Supports(b, hx, hz, skirt, groundY, look.pillar);
  return b.Finish(true);
}

std::shared_ptr<Mesh> SceneryMeshes::FinishGantry(float width, float height) {
  SceneryMeshBuilder b;
  const glm::vec3 post{0.85f, 0.12f, 0.1f}, black{0.06f, 0.06f, 0.07f}, white{0.96f, 0.96f, 0.96f};
  const float hx = width * 0.5f + 0.5f, beam = 1.4f, depth = 0.3f;
  // The posts stand beside the deck and reach down past its side to the ground below.
  for (float sx : {-1.0f, 1.0f}) b.Box({sx * hx - 0.35f, -12, -0.35f}, {sx * hx + 0.35f, height + beam, 0.35f}, post);
  // The beam's faces as squares in two rows; the top and the underside plain.
  const int columns = std::max(4, static_cast<int>(width / 0.7f));
  // The beam is 0.3 m deep each way and the posts 0.35 m, so the posts cover the beam's ends
  // without two faces lying in the same plane.
  const glm::vec3 inside(0, height + beam * 0.5f, 0);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < columns; ++col) {
      float x0 = -hx + 2 * hx * col / columns, x1 = -hx + 2 * hx * (col + 1) / columns;
      float y0 = height + beam * row * 0.5f, y1 = y0 + beam * 0.5f;
      glm::vec3 c = (row + col) % 2 ? black : white;
      for (float z : {-depth, depth}) b.Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, c, inside);
    }
  b.Quad({-hx, height + beam, -depth}, {hx, height + beam, -depth}, {hx, height + beam, depth}, {-hx, height + beam, depth}, post, inside);
  b.Quad({-hx, height, -depth}, {hx, height, -depth}, {hx, height, depth}, {-hx, height, depth}, Shade(post, 0.6f), inside);
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::BoostPad(glm::vec2 size) {
  SceneryMeshBuilder b;
  float hx = size.x * 0.5f, hz = size.y * 0.5f;
  // The height function is constant, so the chevrons lie flat, 5 cm above the pad's origin.
  ChevronSurface(b, hx, hz, [](float) { return 0.05f; }, {0.12f, 0.12f, 0.16f}, {1, 0.55f, 0.08f}, 1.6f, 0.7f, 0.6f);
  glm::vec3 inside(0, -1, 0);
  for (float sx : {-1.0f, 1.0f})
    b.Quad({sx * hx, 0, -hz}, {sx * hx, 0, hz}, {sx * hx, 0.05f, hz}, {sx * hx, 0.05f, -hz}, {1, 0.8f, 0.2f}, inside);
  return b.Finish(false);
}

// ---- pickups ---------------------------------------------------------------------------------

std::shared_ptr<Mesh> SceneryMeshes::Coin(float radius, glm::vec3 gold) {
  SceneryMeshBuilder b;
  constexpr int kSides = 18;
  const float t = radius * 0.16f;
  const glm::vec3 rim = Shade(gold, 0.75f), face = gold, boss = glm::min(gold * 1.15f + 0.05f, glm::vec3(1));
  // Turns the circle from the XZ plane into XY, so the coin stands upright with its faces towards
  // +Z and -Z.
  auto ring = [&](int j, float r, float z) {
    glm::vec3 d = Ring(j, kSides);
    return glm::vec3(d.x * r, d.z * r, z);
  };
  for (int j = 0; j < kSides; ++j) {
    b.Quad(ring(j, radius, -t), ring(j + 1, radius, -t), ring(j + 1, radius, t), ring(j, radius, t), rim, glm::vec3(0));
    for (float z : {-t, t}) {
      // A point just behind this face, on the same side of the coin's middle, so both faces look
      // outwards. The raised centre stands at 1.25 times the half thickness: 0.2 against 0.16 for
      // a radius of 1.
      glm::vec3 inner(0, 0, z * 0.2f);
      // An outer band and a raised middle, so the face catches the light at an angle.
      b.Quad(ring(j, radius, z), ring(j + 1, radius, z), ring(j + 1, radius * 0.72f, z * 1.25f),
             ring(j, radius * 0.72f, z * 1.25f), face, inner);
      b.Triangle(ring(j, radius * 0.72f, z * 1.25f), ring(j + 1, radius * 0.72f, z * 1.25f), {0, 0, z * 1.25f}, boss, inner);
    }
  }
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::NitroBottle() {
  SceneryMeshBuilder b;
  const glm::vec3 blue{0.12f, 0.35f, 0.95f}, white{0.95f, 0.95f, 0.98f}, red{0.9f, 0.15f, 0.1f}, steel{0.7f, 0.72f, 0.76f};
  constexpr int kSides = 12;
  // The parts are stacked, each offset being the sum of the heights below it. They add up to 1.25
  // m, from -0.65 to 0.6, which puts the origin near the middle. A changed height means moving
  // everything above it.
  float y = -0.65f;
  b.Frustum({0, y, 0}, 0.28f, 0.28f, 0.3f, kSides, blue);
  b.Frustum({0, y + 0.3f, 0}, 0.285f, 0.285f, 0.22f, kSides, white);
  b.Frustum({0, y + 0.52f, 0}, 0.28f, 0.28f, 0.33f, kSides, blue);
  b.Frustum({0, y + 0.85f, 0}, 0.28f, 0.1f, 0.18f, kSides, blue);
  b.Frustum({0, y + 1.03f, 0}, 0.08f, 0.08f, 0.12f, kSides, steel);
  b.Frustum({0, y + 1.15f, 0}, 0.12f, 0.12f, 0.1f, kSides, red);
  // The nozzle sticking out of the cap.
  b.Box({0.05f, y + 1.17f, -0.03f}, {0.2f, y + 1.23f, 0.03f}, steel);
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::Sparkle(glm::vec3 color) {
  SceneryMeshBuilder b;
  b.Ball({0, 0, 0}, glm::vec3(0.18f), 6, color);
  // Three crossed beams 1 m long stick out about 0.32 m from the ball on each side.
  for (glm::vec3 d : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}) Beam(b, -d * 0.5f, d * 0.5f, 0.06f, color);
  return b.Finish(false);
}

// ---- scenery ---------------------------------------------------------------------------------

namespace {

glm::vec3 Foliage(const LevelLook& look) {
  switch (look.theme) {
    case LevelTheme::Sunset: return {0.26f, 0.36f, 0.2f};
    case LevelTheme::Desert: return {0.45f, 0.5f, 0.25f};
    default: return {0.22f, 0.48f, 0.16f};
  }
}

}  // namespace

std::shared_ptr<Mesh> SceneryMeshes::Tree(const LevelLook& look, std::uint32_t seed) {
  SceneryMeshBuilder b;
  float h = 2.0f + Unit(seed, 1) * 1.2f;
  // The trunk goes 0.6 m past `h`, where the crown begins, so no gap shows even where the crown's
  // bumps pull its underside up.
  b.Frustum({0, 0, 0}, 0.28f, 0.18f, h + 0.6f, 6, {0.42f, 0.28f, 0.16f});
  glm::vec3 leaf = Shade(Foliage(look), 0.9f + Unit(seed, 2) * 0.25f);
  float r = 1.6f + Unit(seed, 3) * 0.6f;
  b.Ball({0, h + r * 0.8f, 0}, {r, r * 0.9f, r}, 7, leaf, 0.18f, seed);
  // The smaller ball gets a shifted seed, so its bumps do not copy those of the main crown.
  b.Ball({r * 0.45f, h + r * 1.35f, -r * 0.2f}, glm::vec3(r * 0.65f), 6, Shade(leaf, 1.1f), 0.15f, seed + 9);
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::Pine(const LevelLook& look) {
  SceneryMeshBuilder b;
  b.Frustum({0, 0, 0}, 0.25f, 0.15f, 1.6f, 6, {0.38f, 0.26f, 0.16f});
  // Pines use the theme's leaf colour darkened, so both kinds of tree change together with the
  // theme.
  glm::vec3 needles = Shade(Foliage(look), 0.72f);
  // The cones start at 1.2, 2.7 and 4.2 m and end at 3.8, 5.0 and 6.2 m, so each starts below the
  // tip of the one under it and hides it.
  for (int i = 0; i < 3; ++i)
    b.Frustum({0, 1.2f + i * 1.5f, 0}, 2.1f - i * 0.55f, 0, 2.6f - i * 0.3f, 7, Shade(needles, 1 + i * 0.08f));
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::Rock(const LevelLook& look, std::uint32_t seed) {
  SceneryMeshBuilder b;
  float s = 0.8f + Unit(seed, 1) * 1.4f;
  // The centre sits 0.35 `s` above the ground with a vertical radius of 0.8 `s`, so even the
  // deepest inward bump leaves the underside below ground and the rock never seems to float.
  b.Ball({0, s * 0.35f, 0}, {s * 1.3f, s * 0.8f, s * 1.1f}, 7, look.rock, 0.28f, seed);
  return b.Finish(false);
}

namespace {

constexpr float kBay = 3.2f;      // metres of wall per window
constexpr float kStorey = 3.3f;   // metres floor to floor
constexpr float kParapet = 0.9f;  // bare wall above the top floor

// Storeys picks from these with `% 6`, so the number of colours and that divisor must change
// together.
const glm::vec3 kAwnings[] = {{0.75f, 0.16f, 0.14f}, {0.12f, 0.42f, 0.36f}, {0.2f, 0.3f, 0.62f},
                              {0.9f, 0.62f, 0.12f}, {0.86f, 0.86f, 0.82f}, {0.45f, 0.2f, 0.45f}};
// Roof picks from these with `% 4`; keep the two in step.
const glm::vec3 kAdverts[] = {{0.95f, 0.3f, 0.1f}, {0.1f, 0.55f, 0.9f}, {0.98f, 0.8f, 0.1f}, {0.2f, 0.7f, 0.3f}};

// The corners of a box's four walls from above, each wall from its first corner to its second.
std::vector<std::pair<glm::vec2, glm::vec2>> Walls(glm::vec2 lo, glm::vec2 hi) {
  // In these 2D points `y` is the world's z. The walls come in the order -Z, +X, +Z, -X.
  return {{{lo.x, lo.y}, {hi.x, lo.y}}, {{hi.x, lo.y}, {hi.x, hi.y}}, {{hi.x, hi.y}, {lo.x, hi.y}}, {{lo.x, hi.y}, {lo.x, lo.y}}};
}

// One block of a building from `lo` to `hi`: storeys of windows (the first a row of shops when
// `shops`), a bare parapet band, a cornice and a flat roof. Windows fill whole bays, so every
// wall ends on a pier.
void Storeys(SceneryMeshBuilder& b, glm::vec3 lo, glm::vec3 hi, glm::vec3 wall, bool shops, std::uint32_t seed) {
  const glm::vec3 inside = (lo + hi) * 0.5f;
  const float height = hi.y - lo.y;
  const float parapet = std::min(kParapet, height * 0.25f);  // a low block is mostly its one storey
  // The storey height is stretched to fill the wall exactly. A 33.9 m block has 33 m under its
  // parapet, so 10 floors of 3.3 m; a 3 m block has a 0.75 m parapet and one 2.25 m floor, too low
  // for shops.
  const int floors = std::max(1, static_cast<int>(std::round((height - parapet) / kStorey)));
  const float storey = (height - parapet) / static_cast<float>(floors);
  shops = shops && storey > 2.5f;  // no shop under a storey too low to walk in
  int wallIndex = 0;
  for (auto [a, c] : Walls({lo.x, lo.z}, {hi.x, hi.z})) {
    // One texture width per bay, always a whole number: a 14 m wall gets 4 bays of 3.5 m.
    const float bays = std::max(1.0f, std::round(glm::distance(a, c) / kBay));
    for (int f = 0; f < floors; ++f) {
      const float y0 = lo.y + storey * static_cast<float>(f), y1 = y0 + storey;
      const bool shop = shops && f == 0;
      // Shops and upper floors use different parts of one texture, split at kFacadeShopTop. That
      // is why every floor is its own quad: a partial range in v cannot be repeated up the wall.
      const float v0 = shop ? 0 : LevelTextures::kFacadeShopTop, v1 = shop ? LevelTextures::kFacadeShopTop : 1;
      b.QuadUv({a.x, y0, a.y}, {c.x, y0, c.y}, {c.x, y1, c.y}, {a.x, y1, a.y}, {0, v0}, {bays, v0}, {bays, v1}, {0, v1},
               wall, inside);
    }
    // From here the wall's parapet and awnings take the texture's plain spot, so only their vertex
    // colour shows and no windows are stretched over them.
    b.SetFixedUv(glm::vec2(LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV));
    const float top = lo.y + storey * static_cast<float>(floors);
    b.Quad({a.x, top, a.y}, {c.x, top, c.y}, {c.x, hi.y, c.y}, {a.x, hi.y, a.y}, wall, inside);
    if (shops) {
      // An awning over the shops of this wall, standing out from it.
      glm::vec2 along = glm::normalize(c - a), out(along.y, -along.x);
      // The perpendicular may point either way, so it is compared with the direction from the
      // block's centre to the wall and turned outwards.
      if (glm::dot(out, glm::vec2(a.x, a.y) - glm::vec2(inside.x, inside.z)) < 0) out = -out;
      // Steps of 5 modulo 6 give the four walls different colours: seed 2 picks 2, 1, 0 and 5.
      glm::vec3 color = kAwnings[(seed + static_cast<std::uint32_t>(wallIndex) * 5U) % 6];
      float y = lo.y + storey * 0.72f;
      // The awning stops 0.6 m short of both corners and reaches 1.1 m out from the wall.
      glm::vec2 p0 = a + along * 0.6f, p1 = c - along * 0.6f, q0 = p0 + out * 1.1f, q1 = p1 + out * 1.1f;
      b.Quad({p0.x, y + 0.45f, p0.y}, {p1.x, y + 0.45f, p1.y}, {q1.x, y, q1.y}, {q0.x, y, q0.y}, color,
             glm::vec3(inside.x, y - 5, inside.z));
      b.Quad({q0.x, y - 0.35f, q0.y}, {q1.x, y - 0.35f, q1.y}, {q1.x, y, q1.y}, {q0.x, y, q0.y}, Shade(color, 0.85f),
             glm::vec3(inside.x, y, inside.z));
    }
    b.SetFixedUv(std::nullopt);
    ++wallIndex;
  }
  // The cornice: a slab a little wider than the walls, and the roof.
  b.SetFixedUv(glm::vec2(LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV));
  // The slab is never thicker than the parapet, so on a low block it does not cover the windows.
  b.Box({lo.x - 0.3f, hi.y - std::min(0.35f, parapet), lo.z - 0.3f}, {hi.x + 0.3f, hi.y, hi.z + 0.3f}, Shade(wall, 0.8f));
  // Raised 1 cm above the cornice's top face, as two faces at the same height would flicker.
  b.Quad({lo.x, hi.y + 0.01f, lo.z}, {hi.x, hi.y + 0.01f, lo.z}, {hi.x, hi.y + 0.01f, hi.z}, {lo.x, hi.y + 0.01f, hi.z},
         {0.42f, 0.42f, 0.44f}, glm::vec3(inside.x, lo.y, inside.z));
  b.SetFixedUv(std::nullopt);
}

// Plant on a roof at height `y` within `lo`..`hi` from above: boxes of machinery, sometimes a
// water tank or a billboard facing one of the four sides.
void Roof(SceneryMeshBuilder& b, glm::vec2 lo, glm::vec2 hi, float y, std::uint32_t seed, float billboardChance) {
  b.SetFixedUv(glm::vec2(LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV));
  const glm::vec2 size = hi - lo, mid = (lo + hi) * 0.5f;
  const glm::vec3 plant{0.6f, 0.61f, 0.63f};
  // The machinery sits at 25 to 45 % of the roof in x and 30 to 60 % in z, leaving the far corner
  // to the water tank.
  glm::vec2 at = lo + size * glm::vec2(0.25f + 0.2f * Unit(seed, 21), 0.3f + 0.3f * Unit(seed, 22));
  b.Box({at.x - 1.6f, y, at.y - 1.2f}, {at.x + 1.6f, y + 1.8f, at.y + 1.2f}, plant);
  if (Unit(seed, 23) < 0.5f) {
    glm::vec2 t = lo + size * glm::vec2(0.7f, 0.72f);
    for (float dx : {-0.8f, 0.8f}) b.Box({t.x + dx - 0.1f, y, t.y - 0.1f}, {t.x + dx + 0.1f, y + 2, t.y + 0.1f}, {0.3f, 0.3f, 0.32f});
    b.Frustum({t.x, y + 2, t.y}, 1.3f, 1.3f, 2.4f, 8, {0.5f, 0.36f, 0.26f});
    b.Frustum({t.x, y + 4.4f, t.y}, 1.35f, 0, 0.7f, 8, {0.36f, 0.3f, 0.26f});
  }
  // A roof must be more than 8 m in both directions to carry a billboard.
  if (Unit(seed, 24) < billboardChance && size.x > 8 && size.y > 8) {
    // Which side it faces, and a panel across most of that side.
    int side = static_cast<int>(Hash(seed + 77) % 4);
    glm::vec2 along = side % 2 ? glm::vec2(0, 1) : glm::vec2(1, 0);
    glm::vec2 out = side == 0 ? glm::vec2(0, -1) : side == 1 ? glm::vec2(1, 0) : side == 2 ? glm::vec2(0, 1) : glm::vec2(-1, 0);
    // The panel covers 70 % of the side it faces and stands 1.5 m in from the edge. On a 12.8 by
    // 9.6 m roof facing -Z, `half` is 4.48 m and `reach` 3.3 m.
    float half = 0.35f * (side % 2 ? size.y : size.x);
    float reach = 0.5f * (side % 2 ? size.x : size.y) - 1.5f;
    glm::vec2 c = mid + out * reach;
    const glm::vec3 steel{0.35f, 0.36f, 0.4f};
    for (float s : {-0.7f, 0.7f}) {
      glm::vec2 p = c + along * half * s;
      b.Box({p.x - 0.15f, y, p.y - 0.15f}, {p.x + 0.15f, y + 3.5f, p.y + 0.15f}, steel);
    }
    const glm::vec3 o3(out.x, 0, out.y), a3(along.x, 0, along.y);
    auto slab = [&](glm::vec3 centre, float halfAlong, float halfUp, glm::vec3 color) {
      // The absolute values keep the half extents positive when `out` points along a negative
      // axis. An upright Box is enough because both directions are always along an axis.
      glm::vec3 e = glm::abs(a3) * halfAlong + glm::vec3(0, halfUp, 0) + glm::abs(o3) * 0.15f;
      b.Box(centre - e, centre + e, color);
    };
    // The panel spans 2.5 to 8.5 m above the roof, so the 3.5 m posts overlap its lower edge.
    const glm::vec3 panel(c.x, y + 5.5f, c.y);
    slab(panel, half, 3, kAdverts[Hash(seed + 91) % 4]);
    // A white band across the front, like the advert's slogan.
    slab(panel + o3 * 0.05f - glm::vec3(0, 1.4f, 0), half * 0.85f, 0.55f, {0.96f, 0.96f, 0.94f});
  }
  b.SetFixedUv(std::nullopt);
}

// A building standing on `lo.y` within the box `lo`..`hi`; the seed picks one of three shapes:
// a plain slab, a setback at about 60 % of its height, or a penthouse on top.
void Tower(SceneryMeshBuilder& b, glm::vec3 lo, glm::vec3 hi, glm::vec3 wall, std::uint32_t seed, float billboardChance) {
  const float height = hi.y - lo.y;
  // Up to 16 m a building is always the plain slab; there would be little room to divide it.
  const int shape = height > 16 ? static_cast<int>(Hash(seed + 3) % 3) : 0;
  const glm::vec3 upperWall = Shade(wall, 0.94f);
  if (shape == 0) {
    Storeys(b, lo, hi, wall, true, seed);
    Roof(b, {lo.x, lo.z}, {hi.x, hi.z}, hi.y, seed, billboardChance);
    return;
  }
  const float split = shape == 1 ? 0.6f : 0.84f, inset = shape == 1 ? 0.14f : 0.28f;
  // Rounded so that the lower part is whole storeys plus its parapet. For 33.9 m split at 0.6:
  // (20.34 - 0.9) / 3.3 = 5.9, so 6 storeys and a cut at 20.7 m.
  float cut = lo.y + kParapet + kStorey * std::round((height * split - kParapet) / kStorey);
  // Leaves at least one storey and a parapet on either side of the cut. The height check above
  // guarantees that the lower limit stays below the upper one.
  cut = std::clamp(cut, lo.y + kStorey + kParapet, hi.y - kStorey - kParapet);
  glm::vec3 ext = hi - lo;
  Storeys(b, lo, {hi.x, cut, hi.z}, wall, true, seed);
  glm::vec3 ulo(lo.x + ext.x * inset, cut, lo.z + ext.z * inset), uhi(hi.x - ext.x * inset, hi.y, hi.z - ext.z * inset);
  // The upper block starts at the cut, not at street level, so it gets no shops.
  Storeys(b, ulo, uhi, upperWall, false, seed);
  Roof(b, {ulo.x, ulo.z}, {uhi.x, uhi.z}, hi.y, seed, billboardChance);
}

}  // namespace

std::shared_ptr<Mesh> SceneryMeshes::Building(const LevelLook& look, std::uint32_t seed) {
  SceneryMeshBuilder b;
  // Both sides are whole numbers of bays, so Storeys does not have to stretch the windows: 9.6 to
  // 19.2 m wide and 9.6 to 16 m deep.
  const float w = kBay * std::round((10 + Unit(seed, 1) * 8) / kBay), d = kBay * std::round((10 + Unit(seed, 2) * 6) / kBay);
  const int floors = 4 + static_cast<int>(Unit(seed, 3) * 9);
  static const glm::vec3 walls[] = {{0.78f, 0.74f, 0.66f}, {0.62f, 0.66f, 0.72f}, {0.72f, 0.56f, 0.48f}, {0.85f, 0.85f, 0.82f}};
  glm::vec3 wall = walls[Hash(seed) % 4];
  if (look.theme == LevelTheme::Sunset) wall = Shade(wall, 1.05f);
  // A paved apron round its foot, reaching a little into the ground on a slope.
  b.SetFixedUv(glm::vec2(LevelTextures::kFacadePlainU, LevelTextures::kFacadePlainV));
  b.Box({-w * 0.5f - 1.5f, -0.6f, -d * 0.5f - 1.5f}, {w * 0.5f + 1.5f, 0.12f, d * 0.5f + 1.5f}, {0.6f, 0.6f, 0.58f});
  b.SetFixedUv(std::nullopt);
  // The height is built from the same storey and parapet constants that Storeys divides by, so a
  // plain slab shows exactly `floors` storeys.
  Tower(b, {-w * 0.5f, 0, -d * 0.5f}, {w * 0.5f, floors * kStorey + kParapet, d * 0.5f}, wall, seed, 0.3f);
  return b.Finish(true);
}

std::shared_ptr<Mesh> SceneryMeshes::BuildingBlock(glm::vec3 size, glm::vec3 wall, std::uint32_t seed) {
  SceneryMeshBuilder b;
  glm::vec3 half = size * 0.5f;
  // The origin is the centre of the box, so the street floor is at -half.y; Building instead
  // stands on y = 0.
  Tower(b, -half, half, wall, seed, 0.35f);
  return b.Finish(true);
}

std::shared_ptr<Mesh> SceneryMeshes::Pavement(glm::vec3 size, glm::vec3 paving, bool square) {
  SceneryMeshBuilder b;
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, top = size.y * 0.5f;
  // Limited to a fifth of the half size, so the border never swallows a narrow pavement: one 2 m
  // wide gets 0.2 m.
  const float edge = std::min({square ? 1.2f : 0.35f, hx * 0.2f, hz * 0.2f});
  const glm::vec3 kerb = square ? Shade(paving, 0.72f) : glm::vec3(0.74f, 0.74f, 0.72f);
  const glm::vec3 below(0, -top - 1, 0);
  b.SetUvScale(square ? 3.2f : 2.4f);
  b.Quad({-hx + edge, top, -hz + edge}, {hx - edge, top, -hz + edge}, {hx - edge, top, hz - edge}, {-hx + edge, top, hz - edge},
         paving, below);
  // The border: four strips round the paving, then the kerb's faces down to the street.
  b.Quad({-hx, top, -hz}, {hx, top, -hz}, {hx, top, -hz + edge}, {-hx, top, -hz + edge}, kerb, below);
  // The two strips along X take the full width and the two along Z fit between them, so no corner
  // is covered twice.
  b.Quad({-hx, top, hz - edge}, {hx, top, hz - edge}, {hx, top, hz}, {-hx, top, hz}, kerb, below);
  b.Quad({-hx, top, -hz + edge}, {-hx + edge, top, -hz + edge}, {-hx + edge, top, hz - edge}, {-hx, top, hz - edge}, kerb, below);
  b.Quad({hx - edge, top, -hz + edge}, {hx, top, -hz + edge}, {hx, top, hz - edge}, {hx - edge, top, hz - edge}, kerb, below);
  const glm::vec3 m(0, 0, 0), face = Shade(kerb, 0.85f);
  for (float sx : {-1.0f, 1.0f}) b.Quad({sx * hx, -top, -hz}, {sx * hx, -top, hz}, {sx * hx, top, hz}, {sx * hx, top, -hz}, face, m);
  for (float sz : {-1.0f, 1.0f}) b.Quad({-hx, -top, sz * hz}, {hx, -top, sz * hz}, {hx, top, sz * hz}, {-hx, top, sz * hz}, face, m);
  return b.Finish(true);
}

std::shared_ptr<Mesh> SceneryMeshes::StreetMarkings(const std::vector<LevelStreet>& streets,
                                                    const std::vector<LevelBlock>& blocks, const LevelLook& look) {
  SceneryMeshBuilder b;
  // True within half a metre of a ramp's footprint, turned with the ramp. Paint is left out there,
  // since it would lie under the ramp.
  auto underRamp = [&](glm::vec2 p) {
    for (const LevelBlock& r : blocks)
      if (r.shape == LevelBlock::Shape::Ramp &&
          KeepOutArea{{r.position.x, r.position.z}, {r.size.x * 0.5f, r.size.z * 0.5f}, r.rotation.y}.Distance(p) < 0.5f)
        return true;
    return false;
  };
  constexpr float kLift = 0.03f;  // above the asphalt, clear of its depth
  for (const LevelStreet& s : streets) {
    const float length = glm::distance(s.from, s.to);
    // `from` and `to` must differ, as the length divides here. `dir` is a unit vector, so
    // distances along the street are in metres.
    const glm::vec2 dir = (s.to - s.from) / length, across(dir.y, -dir.x);
    const float y = s.y + kLift;
    const glm::vec3 below(0, s.y - 1, 0);
    // A rectangle `along0..along1` along the street, `x0..x1` across it.
    auto paint = [&](float along0, float along1, float x0, float x1, glm::vec3 color) {
      glm::vec2 p[4] = {s.from + dir * along0 + across * x0, s.from + dir * along1 + across * x0,
                        s.from + dir * along1 + across * x1, s.from + dir * along0 + across * x1};
      // One covered corner drops the whole rectangle; pieces are never cut to fit.
      if (underRamp(p[0]) || underRamp(p[1]) || underRamp(p[2]) || underRamp(p[3])) return;
      b.Quad({p[0].x, y, p[0].y}, {p[1].x, y, p[1].y}, {p[2].x, y, p[2].y}, {p[3].x, y, p[3].y}, color,
             glm::vec3(p[0].x, below.y, p[0].y));
    };
    // Where the other streets cross this one: along this street, and their half width.
    std::vector<std::pair<float, float>> crossings;
    for (const LevelStreet& o : streets) {
      if (&o == &s) continue;
      glm::vec2 od = o.to - o.from;
      float denom = dir.x * od.y - dir.y * od.x;
      // A zero cross product means the streets are parallel and have no single crossing point.
      if (std::abs(denom) < 1e-4f) continue;
      glm::vec2 w = o.from - s.from;
      // Solves where the two centre lines meet. A street from (0, 0) to (100, 0) and another from
      // (40, -30) to (40, 30) give a denominator of 60, t = 40 m and u = 0.5.
      float t = (w.x * od.y - w.y * od.x) / denom;         // along this street, m
      float u = (w.x * dir.y - w.y * dir.x) / denom;       // along the other, 0..1
      // The slack accepts T-junctions, where a street ends at or a little short of the other's
      // centre line.
      if (u < -0.01f || u > 1.01f || t < -o.width || t > length + o.width) continue;
      crossings.push_back({t, o.width * 0.5f});
    }
    constexpr float kZebra = 3.0f, kGap = 1.5f;  // the crossing's depth, and its gap from the junction
    // Keeps the dashes out of each junction, its zebra stripes and one metre more. A 10 m wide
    // street crossing at 40 m blocks 29.5 to 50.5 m. The first and last metre of the street stay
    // bare too.
    auto clear = [&](float a0, float a1) {
      if (a0 < 1 || a1 > length - 1) return false;
      for (auto [t, half] : crossings)
        if (a1 > t - half - kGap - kZebra - 1 && a0 < t + half + kGap + kZebra + 1) return false;
      return true;
    };
    for (float a = 0; a + 3 <= length; a += 6)
      if (clear(a, a + 3)) paint(a, a + 3, -0.08f, 0.08f, look.roadLine);
    const float half = s.width * 0.5f;
    for (auto [t, otherHalf] : crossings)
      for (float sign : {-1.0f, 1.0f}) {
        // `a1` is the side away from the junction, so before it (sign -1) `a1` is less than `a0`,
        // which is why the values are sorted below. For the 10 m street at 40 m the stripes there
        // run from 33.5 to 30.5 m.
        float a0 = t + sign * (otherHalf + kGap), a1 = a0 + sign * kZebra;
        if (std::min(a0, a1) < 0 || std::max(a0, a1) > length) continue;
        // Bars of 0.55 m with equal gaps. An 8 m wide street gets 6 of them, starting at -3 m.
        for (float x = -half + 1.0f; x + 0.5f <= half - 0.8f; x += 1.1f) paint(std::min(a0, a1), std::max(a0, a1), x, x + 0.55f, look.roadLine);
        // The stop line before the stripes.
        float stop = a1 + sign * 1.2f;
        // Each approach gets a line over one half of the street only, and the sign picks opposite
        // halves for the two approaches. It reaches 0.1 m past the middle.
        if (stop > 0 && stop < length) paint(std::min(stop, stop + sign * 0.4f), std::max(stop, stop + sign * 0.4f), 0.1f * -sign, sign * (half - 0.8f), look.roadLine);
      }
  }
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::StreetLamp() {
  SceneryMeshBuilder b;
  const glm::vec3 pole{0.24f, 0.26f, 0.3f}, light{1, 0.95f, 0.75f};
  b.Frustum({0, 0, 0}, 0.18f, 0.16f, 0.5f, 6, pole);
  b.Frustum({0, 0.5f, 0}, 0.09f, 0.06f, 5.8f, 6, pole);
  // The arm reaches 1.6 m out along -Z, so the lamp's yaw decides what the light hangs over.
  Beam(b, {0, 6.1f, 0}, {0, 6.35f, -1.6f}, 0.1f, pole);
  b.Box({-0.22f, 6.05f, -1.95f}, {0.22f, 6.3f, -1.25f}, pole);
  b.Box({-0.18f, 5.98f, -1.9f}, {0.18f, 6.05f, -1.3f}, light);
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::Cactus(const LevelLook& look) {
  (void)look;
  SceneryMeshBuilder b;
  const glm::vec3 green{0.3f, 0.52f, 0.26f};
  b.Frustum({0, 0, 0}, 0.38f, 0.32f, 3.6f, 7, green);
  b.Frustum({0.3f, 1.3f, 0}, 0.2f, 0.2f, 0.3f, 6, green);
  // Both arms begin at 0.3 m from the axis, inside the trunk's radius there, so no gap shows at
  // the joint.
  b.Box({0.3f, 1.2f, -0.18f}, {0.95f, 1.55f, 0.18f}, green);
  b.Frustum({0.85f, 1.3f, 0}, 0.2f, 0.18f, 1.4f, 6, green);
  b.Box({-0.9f, 1.8f, -0.16f}, {-0.3f, 2.1f, 0.16f}, green);
  b.Frustum({-0.8f, 1.85f, 0}, 0.18f, 0.16f, 1.1f, 6, green);
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::Flag(glm::vec3 color) {
  SceneryMeshBuilder b;
  b.Frustum({0, 0, 0}, 0.07f, 0.05f, 6.5f, 6, {0.8f, 0.8f, 0.82f});
  b.Box({0.05f, 4.9f, -0.03f}, {1.9f, 6.2f, 0.03f}, color);
  // 5 mm thicker than the cloth on each face, so the stripe lies on top of it instead of in the
  // same plane.
  b.Box({0.05f, 5.35f, -0.035f}, {1.9f, 5.75f, 0.035f}, {0.96f, 0.96f, 0.96f});
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::Barrier(const LevelLook& look) {
  SceneryMeshBuilder b;
  // Six one-metre blocks from x = -3 to 3, centred on the origin and starting with red.
  for (int i = 0; i < 6; ++i)
    b.Box({-3.0f + i, 0, -0.3f}, {-2.0f + i, 0.85f, 0.3f}, i % 2 ? look.curbWhite : look.curbRed);
  return b.Finish(false);
}

std::shared_ptr<Mesh> SceneryMeshes::CrowdStand(std::uint32_t seed) {
  SceneryMeshBuilder b;
  const glm::vec3 concrete{0.7f, 0.7f, 0.72f}, roof{0.2f, 0.35f, 0.7f};
  static const glm::vec3 shirts[] = {{0.9f, 0.2f, 0.15f}, {0.15f, 0.4f, 0.9f}, {0.95f, 0.8f, 0.15f}, {0.2f, 0.7f, 0.3f},
                                      {0.95f, 0.95f, 0.95f}, {0.6f, 0.2f, 0.7f}, {0.95f, 0.5f, 0.1f}};
  static const glm::vec3 skins[] = {{0.95f, 0.78f, 0.62f}, {0.7f, 0.5f, 0.35f}, {0.45f, 0.3f, 0.2f}};
  constexpr int kSteps = 5;
  for (int s = 0; s < kSteps; ++s) {
    // Each step is 1 m deep and 0.6 m higher than the one before, rising towards +Z, so the stand
    // looks towards -Z. The last step is 3 m high.
    float z0 = -2.5f + s * 1.0f, y = 0.6f * (s + 1);
    b.Box({-8, 0, z0}, {8, y, z0 + 1.0f}, concrete);
    for (float x = -7.6f; x < 7.6f; x += 0.62f) {
      std::uint32_t k = static_cast<std::uint32_t>(s * 100 + (x + 8) * 10);
      if (Unit(seed, k) < 0.15f) continue;  // empty seats
      // At most 0.075 m either way. Seats are 0.62 m apart and bodies 0.42 m wide, so neighbours
      // still keep 0.05 m between them.
      float jitter = (Unit(seed, k + 50000) - 0.5f) * 0.15f;
      // The divisors are the sizes of the two colour tables. Different hash inputs keep shirt and
      // skin from always pairing up the same way.
      glm::vec3 shirt = shirts[Hash(seed + k) % 7], skin = skins[Hash(seed * 3 + k) % 3];
      b.Box({x + jitter, y, z0 + 0.35f}, {x + jitter + 0.42f, y + 0.7f, z0 + 0.7f}, shirt);
      b.Box({x + jitter + 0.09f, y + 0.7f, z0 + 0.4f}, {x + jitter + 0.33f, y + 0.95f, z0 + 0.65f}, skin);
    }
  }
  // The back row's heads end at 3.95 m, well under the roof that these posts carry at 5.4 m.
  for (float x : {-7.8f, 7.8f}) b.Box({x - 0.15f, 0, 2.3f}, {x + 0.15f, 5.4f, 2.6f}, concrete);
  b.Box({-8.3f, 5.4f, -2.8f}, {8.3f, 5.7f, 2.8f}, roof);
  return b.Finish(false);
}
