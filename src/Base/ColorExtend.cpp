/*
 * Reads and sets colours on graphics and mesh renderers, samples gradients and formats colours as
 * hex text. The accessors accept null: getters then answer opaque white or full alpha, and setters
 * do nothing. DOGradientColor feeds a tween's progress to Gradient::Evaluate, and ToColorTag wraps
 * ToHex, replacing its exception with a fixed colour.
 */
#include "Base/ColorExtend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Tween.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Widgets.h"

// Keys must be in ascending time order. Times outside them take the nearest end colour; between
// keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
glm::vec4 Gradient::Evaluate(float t) const {
  if (keys.empty()) return glm::vec4(1);
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
      return keys[i - 1].color + (keys[i].color - keys[i - 1].color) * f;
    }
  }
  return keys.back().color;
}

glm::vec4 ColorExtend::GetColor(const Graphic* g) { return g ? g->color : glm::vec4(1); }
void ColorExtend::SetColor(Graphic* g, glm::vec4 color) {
  if (g) g->color = color;
}
float ColorExtend::GetAlpha(const Graphic* g) { return g ? g->color.a : 1.0f; }
void ColorExtend::SetAlpha(Graphic* g, float alpha) {
  if (g) g->color.a = alpha;
}
glm::vec4 ColorExtend::GetColor(const MeshRenderer* r) { return r ? r->color : glm::vec4(1); }
void ColorExtend::SetColor(MeshRenderer* r, glm::vec4 color) {
  if (r) r->color = color;
}
void ColorExtend::SetAlpha(MeshRenderer* r, float alpha) {
  if (r) r->color.a = alpha;
}

void ColorExtend::DOGradientColor(MeshRenderer* r, const Gradient& gradient, float duration) {
  if (!r) return;
  Ref<MeshRenderer> ref(r);
  // Getter and setter share this value and outlive the call, so it lives on the heap.
  auto progress = std::make_shared<float>(0.0f);
  Tweens::To([progress] { return *progress; },
             [progress, ref, gradient](const float& t) {
               *progress = t;
               // The renderer may be destroyed while the tween still runs.
               if (ref) ref->color = gradient.Evaluate(t);
             },
             1.0f, duration)
      .SetEase(Ease::Linear)
      .SetTarget(r)
      .SetLink(r);
}

std::string ColorExtend::ToHex(glm::vec4 c) {
  // Checked first because clamp lets NaN through and lround has no defined result for it.
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(c[i])) throw std::invalid_argument("colour channel is not a number");
  // Rounds to nearest: 0.5 becomes 127.5, then 128, written "80".
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

std::string ColorExtend::ToColorTag(const std::string& text, glm::vec4 color) {
  std::string hex;
  try {
    hex = "#" + ToHex(color);
  } catch (const std::exception& e) {
    Log::Info(std::string("RGBConverter: ") + e.what());
    hex = "#BE0A00";
  }
  return "<color=" + hex + ">" + text + "</color>";
}
