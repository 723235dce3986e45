// The drivers: a 1.8 m figure in vertex colours (one material), its limbs on pivots at the
// shoulders and hips so the game can swing them.
#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "Parts.h"

namespace {

enum class Hair { Short, Long, Cap, Bald };

// One row of looks. The colours are display values painted straight onto the vertices. `build`
// widens the chest and the sleeves and moves the shoulder pivots, while legs, forearms and head
// keep their size.
struct DriverStyle {
  glm::vec3 shirt, trousers, skin, hair, shoes;
  Hair cut;
  float build;  // shoulders and chest, 1 for average
};

// The row count 6 is repeated as the modulus in MakeDriver, so both change together when a row is
// added.
constexpr std::array<DriverStyle, 6> kStyles = {{
    {{0.2f, 0.45f, 0.85f}, {0.15f, 0.16f, 0.22f}, {0.93f, 0.76f, 0.62f}, {0.25f, 0.15f, 0.08f}, {0.1f, 0.1f, 0.1f}, Hair::Short, 1.0f},
    {{0.85f, 0.2f, 0.3f}, {0.2f, 0.22f, 0.35f}, {0.98f, 0.84f, 0.72f}, {0.85f, 0.65f, 0.3f}, {0.9f, 0.9f, 0.9f}, Hair::Long, 0.9f},
    {{0.2f, 0.7f, 0.35f}, {0.12f, 0.12f, 0.12f}, {0.9f, 0.75f, 0.6f}, {0.06f, 0.06f, 0.07f}, {0.8f, 0.2f, 0.1f}, Hair::Short, 0.95f},
    {{0.95f, 0.6f, 0.1f}, {0.3f, 0.25f, 0.2f}, {0.72f, 0.52f, 0.38f}, {0.12f, 0.07f, 0.05f}, {0.2f, 0.12f, 0.08f}, Hair::Long, 0.9f},
    {{0.35f, 0.35f, 0.38f}, {0.22f, 0.3f, 0.45f}, {0.85f, 0.66f, 0.52f}, {0.3f, 0.3f, 0.3f}, {0.25f, 0.18f, 0.1f}, Hair::Bald, 1.15f},
    {{0.1f, 0.1f, 0.12f}, {0.5f, 0.1f, 0.1f}, {0.45f, 0.3f, 0.22f}, {0.9f, 0.1f, 0.1f}, {0.95f, 0.95f, 0.95f}, Hair::Cap, 1.05f},
}};

// Takes the shape by value and returns the painted copy. Paint covers a whole Geo, so each piece
// gets its colour here before it is merged.
Geo Colored(Geo g, glm::vec3 c) {
  g.Paint(c);
  return g;
}

Geo TorsoGeo(const DriverStyle& s) {
  Geo g;
  float b = s.build;
  // The first and last points sit on the axis and close the chest with flat caps. The core ring at
  // height 1.2 lies between them, so the bottom faces down and the top faces up. The scale in Z
  // then makes it shallower than wide: at build 1 it is 0.2 to each side but 0.124 to the front.
  Geo chest = Lathe({{0, 0.9f}, {0.16f, 0.9f}, {0.17f * b, 1.0f}, {0.17f * b, 1.1f}, {0.2f * b, 1.3f}, {0.19f * b, 1.42f},
                     {0.12f, 1.49f}, {0, 1.5f}},
                    16, {0.08f, 1.2f});
  g.Add(Colored(chest, s.shirt), glm::scale(glm::mat4(1), {1, 1, 0.62f}));
  g.Add(Colored(Lathe({{0.165f, 0.97f}, {0.172f, 0.97f}, {0.172f, 1.02f}, {0.165f, 1.02f}}, 16, {0.16f, 1.0f}), {0.1f, 0.08f, 0.06f}),
        glm::scale(glm::mat4(1), {1, 1, 0.64f}));  // belt
  g.Add(Colored(Sphere({0.17f, 0.11f, 0.12f}), s.trousers), Place({0, 0.92f, 0}));  // hips
  g.Add(Colored(Capsule({0, 1.46f, 0}, {0, 1.58f, 0}, 0.05f), s.skin));            // neck
  return g;
}

// The origin is the head's pivot, which MakeDriver puts at 1.56, so the skull's top ends at 1.56 +
// 0.12 + 0.125 = 1.805. The face looks along +Z.
Geo HeadGeo(const DriverStyle& s) {
  Geo g;
  g.Add(Colored(Sphere({0.105f, 0.125f, 0.115f}, 16), s.skin), Place({0, 0.12f, 0}));
  g.Add(Colored(Sphere({0.025f, 0.03f, 0.03f}, 10), s.skin), Place({0, 0.1f, 0.11f}));  // nose
  for (float side : {-1.0f, 1.0f}) {
    g.Add(Colored(Sphere({0.016f, 0.018f, 0.01f}, 8), {0.05f, 0.05f, 0.06f}), Place({side * 0.04f, 0.14f, 0.105f}));
    g.Add(Colored(Sphere({0.018f, 0.03f, 0.02f}, 8), s.skin), Place({side * 0.105f, 0.12f, 0}));  // ears
  }
  switch (s.cut) {
    // Sits higher and further back than the skull, so it covers the forehead but not the face: on
    // the centre line its front is at 0.100 against the skull's 0.088 at height 0.2, but 0.108
    // against 0.114 at eye height 0.14.
    case Hair::Short: g.Add(Colored(Sphere({0.112f, 0.1f, 0.122f}, 14), s.hair), Place({0, 0.16f, -0.012f})); break;
    case Hair::Long:
      g.Add(Colored(Sphere({0.115f, 0.11f, 0.125f}, 14), s.hair), Place({0, 0.155f, -0.015f}));
      g.Add(Colored(Capsule({0, 0.12f, -0.1f}, {0, -0.1f, -0.13f}, 0.06f), s.hair));
      break;
    case Hair::Cap:
      g.Add(Colored(Sphere({0.114f, 0.085f, 0.122f}, 14), s.hair), Place({0, 0.175f, -0.005f}));
      // The peak. Turning by -8 degrees about X lifts its front edge a little, and its rear part
      // is sunk into the cap.
      g.Add(Colored(Box({0.17f, 0.015f, 0.12f}), s.hair), Place({0, 0.19f, 0.12f}, {-8, 0, 0}));
      break;
    case Hair::Bald:
      g.Add(Colored(Sphere({0.075f, 0.05f, 0.03f}, 12), s.hair), Place({0, 0.03f, 0.085f}));  // beard
      break;
  }
  return g;
}

// Limbs hang down -Y from their pivot.
Geo ArmGeo(const DriverStyle& s) {
  Geo g;
  g.Add(Colored(Capsule({0, 0, 0}, {0, -0.28f, 0}, 0.058f * s.build), s.shirt));
  // Starts at the point where the sleeve ends, so the two round ends overlap and leave no gap at
  // the elbow. LegGeo joins its knee the same way.
  g.Add(Colored(Capsule({0, -0.28f, 0}, {0, -0.52f, 0.03f}, 0.045f), s.skin));
  g.Add(Colored(Sphere({0.045f, 0.06f, 0.035f}, 10), s.skin), Place({0, -0.6f, 0.035f}));
  return g;
}

Geo LegGeo(const DriverStyle& s) {
  Geo g;
  g.Add(Colored(Capsule({0, 0, 0}, {0, -0.44f, 0.01f}, 0.08f), s.trousers));
  g.Add(Colored(Capsule({0, -0.44f, 0.01f}, {0, -0.84f, 0}, 0.065f), s.trousers));
  // The sole is at -0.89 - 0.04 = -0.93, the exact height of the hip pivot in MakeDriver, so the
  // feet stand at y = 0. Change the two together.
  g.Add(Colored(Box({0.11f, 0.08f, 0.26f}), s.shoes), Place({0, -0.89f, 0.045f}));
  return g;
}

}  // namespace

Model MakeDriver(int id) {
  // Wraps any id into the table, negative ones too: 7 gives row 1, and -1 gives (-1 + 6) % 6 = 5.
  const DriverStyle& s = kStyles[static_cast<std::size_t>(((id % 6) + 6) % 6)];
  Model model;
  // White, because the vertex colours are multiplied by it and should come through unchanged.
  int figure = model.Material({"Figure", {1, 1, 1, 1}, 0, 0.75f, {}});
  auto part = [figure](const char* name, Geo geo, glm::vec3 at) {
    ModelNode n{name};
    n.geo = std::move(geo);
    n.material = figure;
    n.vertexColors = true;
    n.position = at;
    return n;
  };
  ModelNode root{"char_" + std::to_string(id)};
  root.children = {part("Torso", TorsoGeo(s), {0, 0, 0}), part("Head", HeadGeo(s), {0, 1.56f, 0})};
  float shoulder = 0.22f * s.build;
  for (float side : {-1.0f, 1.0f}) {
    ModelNode arm = part(side < 0 ? "ArmL" : "ArmR", ArmGeo(s), {side * shoulder, 1.42f, 0});
    // A positive turn about Z swings a hanging arm towards +X, so the sign of `side` moves each
    // hand away from the body.
    arm.rotation = glm::quat(glm::radians(glm::vec3(0, 0, side * 5.0f)));  // hanging a little out
    root.children.push_back(arm);
  }
  for (float side : {-1.0f, 1.0f}) root.children.push_back(part(side < 0 ? "LegL" : "LegR", LegGeo(s), {side * 0.095f, 0.93f, 0}));
  model.roots.push_back(root);
  return model;
}
