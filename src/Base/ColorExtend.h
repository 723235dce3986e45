#pragma once
// Colour and opacity of interface graphics and of mesh materials, colour sweeps along a
// gradient, and colour tags for rich text.
#include <string>
#include <vector>

#include <glm/glm.hpp>

class Graphic;
class MeshRenderer;

// Colours at points 0..1, blended linearly between them.
struct Gradient {
  struct Key {
    float time;
    glm::vec4 color;
  };
  std::vector<Key> keys;
  glm::vec4 Evaluate(float t) const;
};

class ColorExtend {
 public:
  static glm::vec4 GetColor(const Graphic* g);
  static void SetColor(Graphic* g, glm::vec4 color);
  static float GetAlpha(const Graphic* g);
  static void SetAlpha(Graphic* g, float alpha);
  static glm::vec4 GetColor(const MeshRenderer* r);
  static void SetColor(MeshRenderer* r, glm::vec4 color);
  static void SetAlpha(MeshRenderer* r, float alpha);
  // Moves the material's colour along the gradient over duration.
  static void DOGradientColor(MeshRenderer* r, const Gradient& gradient, float duration);

  // "RRGGBBAA" of a colour (0..1 per channel).
  static std::string ToHex(glm::vec4 color);
  // "<color=#RRGGBBAA>" + text + "</color>"; a colour that cannot be written (not a number)
  // logs "RGBConverter: " + the reason and uses "#BE0A00".
  static std::string ToColorTag(const std::string& text, glm::vec4 color);
};
