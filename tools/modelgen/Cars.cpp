// The catalogue's cars: a body lofted from rounded sections around the chassis box the game
// drives, a glass cabin with a painted roof and pillars, bumpers, grille, lamps, wheel arches
// and each car's own extras (spoiler, scoop, pickup bed, roll cage, light bar, spare wheel).
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Parts.h"
#include "gameplay/vehicles/CarShapes.h"
#include "platform/vehicle/StuntCarBuilder.h"

namespace {

struct CarStyle {
  float plan;          // how square the body is seen from above (higher: squarer)
  float section;       // how square its cross-section is
  float hoodDrop;      // share of the body height the bonnet falls towards the nose
  float tailDrop;      // the same at the tail
  float cabinRear, cabinFront;  // cabin span along the car, -1 tail .. 1 nose
  float cabinHeight;
  float windscreen;    // share of the cabin taken by the sloping windscreen
  float rearScreen;    // the same at the back
  bool openTop;        // a roll cage instead of glass and roof
  bool pickupBed;
  float spoiler;       // wing height above the body, 0 for none
  bool scoop, lightBar, spareWheel, roofLamps;
};

constexpr std::array<CarStyle, 9> kStyles = {{
    // Rookie Hatch: short bonnet, tall cabin, upright hatch.
    {5, 4, 0.25f, 0.05f, -0.88f, 0.42f, 0.5f, 0.32f, 0.1f, false, false, 0, false, false, false, false},
    // Street Racer: low, long screen, wing.
    {6, 3.5f, 0.35f, 0.1f, -0.55f, 0.3f, 0.36f, 0.45f, 0.35f, false, false, 0.3f, false, false, false, false},
    // Dune Buggy: open cage.
    {4, 3, 0.2f, 0.1f, -0.6f, 0.3f, 0.62f, 0.3f, 0.15f, true, false, 0, false, false, false, true},
    // Muscle V8: long bonnet with a scoop.
    {7, 4.5f, 0.12f, 0.05f, -0.62f, 0.15f, 0.4f, 0.35f, 0.35f, false, false, 0.12f, true, false, false, false},
    // Rally Coupe: roof lamps and a small wing.
    {5, 4, 0.3f, 0.1f, -0.62f, 0.35f, 0.45f, 0.35f, 0.25f, false, false, 0.18f, false, false, true, false},
    // Monster Pickup: cab up front, open bed behind.
    {8, 6, 0.15f, 0.0f, -0.1f, 0.45f, 0.55f, 0.3f, 0.1f, false, true, 0, false, false, true, false},
    // Interceptor: saloon with a light bar.
    {6, 4.5f, 0.22f, 0.12f, -0.55f, 0.32f, 0.42f, 0.35f, 0.3f, false, false, 0, false, true, false, false},
    // Hyper GT: very low, cab forward, big wing.
    {5, 3, 0.4f, 0.15f, -0.35f, 0.4f, 0.3f, 0.5f, 0.45f, false, false, 0.38f, false, false, false, false},
    // Stunt Jeep: boxy, roll bar, spare wheel.
    {10, 8, 0.08f, 0.0f, -0.75f, 0.3f, 0.58f, 0.18f, 0.05f, true, false, 0, false, false, true, true},
}};

float Superellipse(float t, float p) { return std::pow(std::max(0.0f, 1.0f - std::pow(std::abs(t), p)), 1.0f / p); }
float SignedPow(float v, float p) { return std::copysign(std::pow(std::abs(v), p), v); }
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The chassis around which the body is drawn, and the shape of its top along the car.
struct Frame {
  CarShape shape;
  CarStyle style;
  float wheelRadius, bottom, length;

  float HalfWidth(float t) const { return shape.body.x * 0.5f * Superellipse(t, style.plan); }
  float Bottom() const { return bottom - 0.1f; }
  float Top(float t) const {
    float top = bottom + shape.body.y;
    return top - shape.body.y * (style.hoodDrop * Smooth(0.35f, 1, t) + style.tailDrop * Smooth(-0.5f, -1, t));
  }
  float Z(float t) const { return t * length * 0.5f; }
  // A point on the body's skin: `t` along the car, `a` around the section (0 at the right side).
  glm::vec3 Skin(float t, float a) const {
    float e = 2 / style.section;
    float yc = (Bottom() + Top(t)) / 2, hh = (Top(t) - Bottom()) / 2;
    return {HalfWidth(t) * SignedPow(std::cos(a), e), yc + hh * SignedPow(std::sin(a), e), Z(t)};
  }
};

// Darkens the body where the wheels sit, so the arches read as wells.
void ShadeWheelWells(Geo& body, const Frame& f) {
  for (std::size_t i = 0; i < body.positions.size(); ++i) {
    glm::vec3 p = body.positions[i];
    float shade = 1;
    for (float z : {f.shape.wheelBase / 2, -f.shape.wheelBase / 2}) {
      float d = glm::length(glm::vec2(p.y - f.wheelRadius, p.z - z));
      shade = std::min(shade, Smooth(f.wheelRadius * 1.12f, f.wheelRadius * 1.2f, d));
    }
    float sill = Smooth(f.Bottom() + 0.01f, f.Bottom() + 0.06f, p.y);
    body.colors[i] = glm::vec3(0.06f + 0.94f * std::min(shade, 0.5f + 0.5f * sill));
  }
}

Geo Tub(const Frame& f) {
  const int rows = 40, cols = 28;
  Geo g = Grid(
      rows, cols,
      [&](int i, int j) {
        float t = -1 + 2 * static_cast<float>(i) / (rows - 1);
        return f.Skin(t, glm::two_pi<float>() * static_cast<float>(j) / cols);
      },
      [&](glm::vec3 p) { return glm::vec3(0, (f.Bottom() + f.Top(p.z / (f.length * 0.5f))) / 2, p.z); }, true);
  ShadeWheelWells(g, f);
  return g;
}

// The cabin's section at `s` (0 at its back, 1 at its front): its floor and roof heights and
// half widths.
struct CabinSection {
  float z, floor, roof, floorHalf, roofHalf;
};

CabinSection Cabin(const Frame& f, float s) {
  const CarStyle& st = f.style;
  float t = st.cabinRear + (st.cabinFront - st.cabinRear) * s;
  float rise = std::min({1.0f, s / std::max(st.rearScreen, 0.02f), (1 - s) / std::max(st.windscreen, 0.02f)});
  rise = std::sqrt(std::max(rise, 0.0f));
  CabinSection c;
  c.z = f.Z(t);
  c.floor = f.Top(t) - 0.03f;
  c.roof = c.floor + st.cabinHeight * rise;
  c.floorHalf = f.HalfWidth(t) * 0.9f;
  c.roofHalf = c.floorHalf * 0.8f;
  return c;
}

Geo Greenhouse(const Frame& f) {
  const int rows = 20;
  // Across: up the left side, over the top, down the right side.
  const std::array<glm::vec2, 6> across = {{{-1, 0}, {-0.97f, 0.55f}, {-0.8f, 1}, {0.8f, 1}, {0.97f, 0.55f}, {1, 0}}};
  return Grid(
      rows, static_cast<int>(across.size()),
      [&](int i, int j) {
        CabinSection c = Cabin(f, static_cast<float>(i) / (rows - 1));
        glm::vec2 a = across[std::size_t(j)];
        float half = c.floorHalf + (c.roofHalf - c.floorHalf) * a.y;
        return glm::vec3(half * a.x, c.floor + (c.roof - c.floor) * a.y, c.z);
      },
      [&](glm::vec3 p) {
        CabinSection c = Cabin(f, 0.5f);
        return glm::vec3(0, c.floor, p.z * 0.2f);
      },
      false);
}

// The painted roof over the flat of the cabin, and the pillars down to the body.
Geo RoofAndPillars(const Frame& f) {
  const CarStyle& st = f.style;
  float s0 = st.rearScreen * 0.95f, s1 = 1 - st.windscreen * 0.95f;
  const int rows = 12, cols = 16;
  Geo g = Grid(
      rows, cols,
      [&](int i, int j) {
        float u = -1 + 2 * static_cast<float>(i) / (rows - 1);
        CabinSection c = Cabin(f, s0 + (s1 - s0) * (u + 1) / 2);
        float a = glm::two_pi<float>() * static_cast<float>(j) / cols;
        float half = (c.roofHalf + 0.025f) * Superellipse(u, 6);
        return glm::vec3(half * SignedPow(std::cos(a), 0.5f), c.roof + 0.012f + 0.022f * SignedPow(std::sin(a), 0.5f), c.z);
      },
      [&](glm::vec3 p) {
        CabinSection c = Cabin(f, 0.5f);
        return glm::vec3(0, c.roof + 0.012f, p.z);
      },
      true);
  for (float side : {-1.0f, 1.0f}) {
    for (auto [top, bottom] : {std::pair{s1, 1.0f}, std::pair{s0, 0.0f}, std::pair{(s0 + s1) / 2, (s0 + s1) / 2}}) {
      CabinSection a = Cabin(f, top), b = Cabin(f, bottom);
      glm::vec3 from(side * (a.roofHalf + 0.01f), a.roof, a.z), to(side * (b.floorHalf + 0.005f), b.floor + 0.02f, b.z);
      g.Add(Capsule(from, to, 0.035f, 6));
    }
  }
  return g;
}

Geo RollCage(const Frame& f) {
  Geo g;
  CabinSection rear = Cabin(f, 0.15f), front = Cabin(f, 0.85f);
  float top = rear.floor + f.style.cabinHeight;
  for (const CabinSection& c : {rear, front}) {
    float half = c.floorHalf * 0.92f;
    g.Add(Capsule({-half, c.floor, c.z}, {-half * 0.85f, top, c.z}, 0.04f, 8));
    g.Add(Capsule({half, c.floor, c.z}, {half * 0.85f, top, c.z}, 0.04f, 8));
    g.Add(Capsule({-half * 0.85f, top, c.z}, {half * 0.85f, top, c.z}, 0.04f, 8));
  }
  for (float side : {-1.0f, 1.0f})
    g.Add(Capsule({side * rear.floorHalf * 0.78f, top, rear.z}, {side * front.floorHalf * 0.78f, top, front.z}, 0.04f, 8));
  // Seats, so the open cockpit is not empty.
  for (float side : {-1.0f, 1.0f}) {
    Geo seat = Box({0.45f, 0.5f, 0.12f});
    seat.Paint({0.1f, 0.1f, 0.11f});
    g.Add(seat, Place({side * rear.floorHalf * 0.4f, rear.floor + 0.25f, (rear.z + front.z) / 2 - 0.2f}, {-12, 0, 0}));
  }
  g.Paint({0.16f, 0.16f, 0.17f});
  return g;
}

Geo Bumpers(const Frame& f) {
  Geo g;
  float y = f.Bottom() + 0.13f;
  for (float end : {1.0f, -1.0f}) {
    float t = end * 0.985f;
    float half = f.shape.body.x * 0.5f * 0.92f;
    float z = f.Z(t) + end * 0.06f;
    Geo bar;
    bar.Add(Capsule({-half, y, z - end * 0.25f}, {-half * 0.8f, y, z}, 0.085f, 10));
    bar.Add(Capsule({-half * 0.8f, y, z}, {half * 0.8f, y, z}, 0.085f, 10));
    bar.Add(Capsule({half * 0.8f, y, z}, {half, y, z - end * 0.25f}, 0.085f, 10));
    bar.Paint({0.11f, 0.11f, 0.12f});
    g.Add(bar);
    Geo plate = Box({0.5f, 0.12f, 0.02f});  // number plate
    plate.Paint({0.92f, 0.92f, 0.88f});
    g.Add(plate, Place({0, y + 0.02f, z + end * 0.08f}));
  }
  // Grille between the headlights.
  Geo grille = Box({f.shape.body.x * 0.42f, 0.16f, 0.1f});
  grille.Paint({0.05f, 0.05f, 0.055f});
  g.Add(grille, Place({0, f.Bottom() + (f.Top(0.97f) - f.Bottom()) * 0.45f, f.Z(0.975f)}));
  return g;
}

// Black arches over the wheels, a little outside the body.
Geo Arches(const Frame& f, WheelSize wheel) {
  Geo g;
  const int rows = 18;
  const std::array<glm::vec2, 5> section = {{{0, -1}, {1, -0.6f}, {1, 0.6f}, {0, 1}, {0, -1}}};
  for (float z : {f.shape.wheelBase / 2, -f.shape.wheelBase / 2})
    for (float side : {-1.0f, 1.0f}) {
      float x = side * f.shape.track / 2;
      float inner = wheel.radius * 1.1f, thick = wheel.radius * 0.16f, half = wheel.width * 0.62f;
      Geo arch = Grid(
          rows, static_cast<int>(section.size()),
          [&](int i, int j) {
            float a = glm::radians(-15.0f + 210.0f * static_cast<float>(i) / (rows - 1));
            glm::vec2 q = section[std::size_t(j)];
            float rad = inner + thick * q.x;
            return glm::vec3(x + side * half * q.y, wheel.radius + rad * std::sin(a), z + rad * std::cos(a));
          },
          [&](glm::vec3 p) {
            glm::vec2 d(p.z - z, p.y - wheel.radius);
            d = glm::normalize(d) * (inner + thick * 0.5f);
            return glm::vec3(x, wheel.radius + d.y, z + d.x);
          },
          false);
      g.Add(arch);
    }
  g.Paint({0.08f, 0.08f, 0.085f});
  return g;
}

Geo Lamps(const Frame& f, float t, glm::vec3 radii, float xShare, float height) {
  Geo g;
  float z = f.Z(t);
  float y = f.Bottom() + (f.Top(t) - f.Bottom()) * height;
  for (float side : {-1.0f, 1.0f}) g.Add(Sphere(radii, 14), Place({side * f.HalfWidth(t) * xShare, y, z}));
  return g;
}

}  // namespace

Model MakeCar(int id, WheelSize stock) {
  Model model;
  const CarShape& shape = PickById(kCarShapes, id);
  const CarStyle& st = kStyles[static_cast<std::size_t>(((id % 9) + 9) % 9)];
  Frame f{shape, st, stock.radius, StuntCarBuilder::BodyBottom(stock.radius), shape.body.z};

  glm::vec4 paint = PickById(kCarPaints, id);
  int paintMat = model.Material({"Paint", paint, 0.35f, 0.32f, {}});
  int glassMat = model.Material({"Glass", {0.1f, 0.13f, 0.17f, 1}, 0.1f, 0.06f, {}});
  int trimMat = model.Material({"Trim", {1, 1, 1, 1}, 0.2f, 0.6f, {}});
  int headMat = model.Material({"HeadLight", {1, 0.98f, 0.9f, 1}, 0, 0.2f, {0.85f, 0.82f, 0.7f}});
  int tailMat = model.Material({"TailLight", {0.85f, 0.06f, 0.05f, 1}, 0, 0.25f, {0.55f, 0.02f, 0.02f}});

  ModelNode root{"car_" + std::to_string(id)};
  ModelNode body{"Body"};
  body.geo = Tub(f);
  if (!st.openTop) body.geo.Add(RoofAndPillars(f));
  CabinSection mid = Cabin(f, 0.5f);
  for (float side : {-1.0f, 1.0f}) {  // door mirrors
    CabinSection c = Cabin(f, 0.92f);
    Geo mirror = Box({0.16f, 0.09f, 0.1f});
    mirror.Paint({1, 1, 1});
    body.geo.Add(mirror, Place({side * (c.floorHalf + 0.08f), c.floor + 0.1f, c.z}));
  }
  if (st.scoop) {
    Geo scoop = Box({0.5f, 0.1f, 0.7f});
    scoop.Paint({1, 1, 1});
    body.geo.Add(scoop, Place({0, f.Top(0.55f) + 0.02f, f.Z(0.55f)}, {-4, 0, 0}));
  }
  body.material = paintMat;
  body.vertexColors = true;

  ModelNode trim{"Trim"};
  trim.geo = Bumpers(f);
  trim.geo.Add(Arches(f, stock));
  if (st.openTop) trim.geo.Add(RollCage(f));
  if (st.pickupBed) {
    Geo bed = Box({shape.body.x * 0.78f, 0.06f, shape.body.z * 0.36f});
    bed.Paint({0.1f, 0.1f, 0.1f});
    trim.geo.Add(bed, Place({0, f.Top(-0.45f) + 0.005f, f.Z(-0.45f)}));
  }
  if (st.spoiler > 0) {
    float z = f.Z(-0.9f), base = f.Top(-0.9f);
    Geo wing = Box({shape.body.x * 0.92f, 0.05f, 0.34f});
    wing.Paint({0.1f, 0.1f, 0.11f});
    trim.geo.Add(wing, Place({0, base + st.spoiler, z}, {6, 0, 0}));
    for (float side : {-1.0f, 1.0f}) {
      Geo post = Box({0.05f, st.spoiler, 0.12f});
      post.Paint({0.1f, 0.1f, 0.11f});
      trim.geo.Add(post, Place({side * shape.body.x * 0.3f, base + st.spoiler / 2, z}));
    }
  }
  if (st.spareWheel) {
    Geo spare = Lathe({{0.05f, -0.1f}, {stock.radius, -0.1f}, {stock.radius, 0.1f}, {0.05f, 0.1f}}, 24, {stock.radius / 2, 0});
    spare.Paint({0.07f, 0.07f, 0.075f});
    trim.geo.Add(spare, Place({0, (f.Bottom() + f.Top(-1)) / 2 + 0.1f, f.Z(-1) - 0.1f}, {90, 0, 0}));
  }
  if (st.lightBar) {
    Geo bar;
    for (float side : {-1.0f, 1.0f}) {
      Geo lamp = Box({0.42f, 0.1f, 0.16f});
      lamp.Paint(side < 0 ? glm::vec3(0.1f, 0.25f, 1) : glm::vec3(1, 0.1f, 0.08f));
      bar.Add(lamp, Place({side * 0.22f, 0, 0}));
    }
    trim.geo.Add(bar, Place({0, mid.roof + 0.08f, mid.z}));
  }
  trim.material = trimMat;
  trim.vertexColors = true;

  ModelNode head{"HeadLights"};
  head.geo = Lamps(f, 0.955f, {0.17f, 0.075f, 0.07f}, 0.62f, 0.62f);
  if (st.roofLamps) {
    CabinSection c = Cabin(f, 0.75f);
    for (float x : {-0.45f, -0.15f, 0.15f, 0.45f}) head.geo.Add(Sphere({0.07f, 0.07f, 0.05f}, 12), Place({x, c.roof + 0.09f, c.z}));
  }
  head.material = headMat;
  ModelNode tail{"TailLights"};
  tail.geo = Lamps(f, -0.965f, {0.2f, 0.065f, 0.06f}, 0.66f, 0.66f);
  tail.material = tailMat;

  root.children = {body, trim, head, tail};
  if (!st.openTop) {
    ModelNode glass{"Glass"};
    glass.geo = Greenhouse(f);
    glass.material = glassMat;
    root.children.push_back(glass);
  }
  const std::array<std::pair<const char*, glm::vec2>, 4> wheels = {{{"WheelFL", {-1, 1}}, {"WheelFR", {1, 1}},
                                                                    {"WheelRL", {-1, -1}}, {"WheelRR", {1, -1}}}};
  for (const auto& [name, at] : wheels) {
    ModelNode w = MakeWheel(model, 0, stock);
    w.name = name;
    w.position = {at.x * shape.track / 2, stock.radius, at.y * shape.wheelBase / 2};
    root.children.push_back(w);
  }
  model.roots.push_back(root);
  return model;
}
