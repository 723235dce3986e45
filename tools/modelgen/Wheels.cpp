/*
 * Makes a wheel from six styles, as a tyre, a rim and a set of spokes under one parent node.
 * MakeWheel picks the style, registers the materials in the caller's model and derives the rim
 * radius that all three parts are sized from. Round parts are turned about +Y and then laid onto
 * the X axle, while knobs and spokes are boxes placed at the top and swung round it. The returned
 * node holds material indexes, so it belongs in the model that was passed in.
 */
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Parts.h"

namespace {

struct WheelStyle {
  // Also the material's name. Materials are shared by name, so two styles with the same one would
  // end up with the same finish.
  const char* rimName;
  glm::vec3 rimColor;
  float metallic, roughness;
  float rimFraction;  // rim radius over the wheel's
  int spokes;
  float spokeWidth;   // share of the rim radius
  int knobs;          // tread blocks around the tyre, 0 for a smooth one
};

constexpr std::array<WheelStyle, 6> kStyles = {{
    {"RimSteel", {0.62f, 0.63f, 0.66f}, 0.7f, 0.45f, 0.62f, 5, 0.22f, 0},
    {"RimAlloy", {0.82f, 0.83f, 0.86f}, 0.9f, 0.3f, 0.68f, 10, 0.09f, 0},
    {"RimBlack", {0.14f, 0.14f, 0.15f}, 0.4f, 0.6f, 0.56f, 6, 0.26f, 18},
    {"RimChrome", {0.93f, 0.94f, 0.97f}, 1.0f, 0.12f, 0.7f, 7, 0.12f, 0},
    {"RimGold", {0.86f, 0.66f, 0.22f}, 0.95f, 0.25f, 0.72f, 6, 0.14f, 0},
    {"RimRed", {0.72f, 0.1f, 0.08f}, 0.5f, 0.4f, 0.52f, 8, 0.16f, 22},
}};

// The axle is along X: shapes made about +Y are laid over onto it.
const glm::mat4 kOntoAxle = glm::rotate(glm::mat4(1), glm::half_pi<float>(), glm::vec3(0, 0, 1));

Geo Tyre(float r, float w, float inner, int knobs) {
  float h = w / 2;
  // The profile ends on its first point, which closes the tyre into a tube. The core passed to
  // Lathe is the middle of that tube, so the inner wall faces the axle and the tread faces out.
  std::vector<glm::vec2> profile = {{inner, -h * 0.86f}, {r * 0.9f, -h},     {r * 0.97f, -h * 0.92f},
                                    {r, -h * 0.7f},      {r, h * 0.7f},       {r * 0.97f, h * 0.92f},
                                    {r * 0.9f, h},       {inner, h * 0.86f},  {inner, -h * 0.86f}};
  Geo tyre;
  tyre.Add(Lathe(profile, 24, {(inner + r) / 2, 0}), kOntoAxle);
  for (int k = 0; k < knobs; ++k) {
    float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(knobs);
    for (float side : {-1.0f, 1.0f}) {
      // Every second pair sits nearer the middle, which staggers the tread.
      float x = side * w * (k % 2 ? 0.22f : 0.3f);
      Geo knob = Box({w * 0.34f, r * 0.08f, r * 0.2f});
      // Moves the block out to the tread first and then turns it about the axle. Its centre is at
      // radius r, so half of its 0.08 r height stands out and a knobbly tyre reaches 1.04 r.
      glm::mat4 m = glm::rotate(glm::mat4(1), a, glm::vec3(1, 0, 0)) * glm::translate(glm::mat4(1), {x, r * 1.0f, 0});
      tyre.Add(knob, m);
    }
  }
  tyre.Paint({0.07f, 0.07f, 0.075f});
  return tyre;
}

Geo Rim(float rr, float w) {
  float h = w / 2;
  // The barrel and its outer lips; a dark disc in the middle shows between the spokes.
  std::vector<glm::vec2> barrel = {{rr * 0.86f, -h * 0.8f}, {rr, -h * 0.86f}, {rr * 1.02f, -h * 0.72f},
                                   {rr * 0.98f, 0},         {rr * 1.02f, h * 0.72f}, {rr, h * 0.86f},
                                   {rr * 0.86f, h * 0.8f},  {rr * 0.9f, 0},  {rr * 0.86f, -h * 0.8f}};
  Geo rim;
  rim.Add(Lathe(barrel, 20, {rr * 0.93f, 0}), kOntoAxle);
  Geo disc;
  disc.Add(Lathe({{0, -h * 0.12f}, {rr * 0.9f, -h * 0.12f}, {rr * 0.9f, h * 0.12f}, {0, h * 0.12f}}, 16, {rr * 0.45f, 0}),
           kOntoAxle);
  disc.Paint({0.18f, 0.18f, 0.2f});
  // Must come before the disc is added, or the disc would lose its dark colour. White lets the rim
  // material through unchanged.
  rim.Paint({1, 1, 1});
  rim.Add(disc);
  return rim;
}

Geo Spokes(const WheelStyle& s, float rr, float w) {
  Geo spokes;
  float h = w / 2;
  // Both faces of the wheel get a full set, so a style with 5 spokes has 10 boxes.
  for (float side : {-1.0f, 1.0f}) {
    for (int k = 0; k < s.spokes; ++k) {
      float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(s.spokes);
      Geo spoke = Box({h * 0.3f, rr * 0.78f, rr * s.spokeWidth});
      // The box is centred at 0.47 rr and 0.78 rr long, so it runs from 0.08 rr, hidden in the
      // hub, to 0.86 rr, where the barrel's inner wall begins.
      glm::mat4 m = glm::rotate(glm::mat4(1), a, glm::vec3(1, 0, 0)) *
                    glm::translate(glm::mat4(1), {side * h * 0.55f, rr * 0.47f, 0});
      spokes.Add(spoke, m);
    }
    // The hub and its cap.
    spokes.Add(Lathe({{0, -h * 0.2f}, {rr * 0.28f, -h * 0.2f}, {rr * 0.24f, h * 0.2f}, {0, h * 0.25f}}, 12, {rr * 0.12f, 0}),
               glm::translate(glm::mat4(1), {side * h * 0.62f, 0, 0}) * glm::rotate(glm::mat4(1), -side * glm::half_pi<float>(), glm::vec3(0, 0, 1)));
  }
  spokes.Paint({1, 1, 1});
  return spokes;
}

}  // namespace

ModelNode MakeWheel(Model& model, int id, WheelSize size) {
  const WheelStyle& s = kStyles[static_cast<std::size_t>(((id % 6) + 6) % 6)];
  // For the steel rim on a 0.33 wheel this is 0.33 * 0.62 = 0.2046.
  float rr = size.radius * s.rimFraction;
  int tyreMat = model.Material({"Tyre", {1, 1, 1, 1}, 0, 0.92f, {}});
  int rimMat = model.Material({s.rimName, glm::vec4(s.rimColor, 1), s.metallic, s.roughness, {}});
  ModelNode wheel{"Wheel"};
  ModelNode tyre{"Tyre"};
  // The tyre's hole is slightly smaller than the rim, whose lips reach 1.02 rr, so the two overlap
  // and no gap shows.
  tyre.geo = Tyre(size.radius, size.width, rr * 0.96f, s.knobs);
  tyre.material = tyreMat;
  tyre.vertexColors = true;
  ModelNode rim{"Rim"};
  rim.geo = Rim(rr, size.width);
  rim.material = rimMat;
  rim.vertexColors = true;
  ModelNode spokes{"Spokes"};
  spokes.geo = Spokes(s, rr, size.width);
  // Same material as the rim, but without vertex colours, so the spokes show the plain rim colour.
  spokes.material = rimMat;
  wheel.children = {tyre, rim, spokes};
  return wheel;
}
