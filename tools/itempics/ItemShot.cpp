#include "ItemShot.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Raster.h"
#include "platform/render/GltfModel.h"

namespace {

// One triangle of the model in model space, with what its material gives it.
struct Triangle {
  RasterCorner corner[3];
  glm::vec3 world[3];
  const GltfMaterial* material = nullptr;
  float depth = 0;  // of its middle, for drawing the blended ones farthest first
};

const GltfMaterial kDefaultMaterial = [] {
  GltfMaterial m;  // glTF's default: white, fully rough, not metal
  m.metallic = 0;
  m.roughness = 1;
  return m;
}();

std::vector<Triangle> Gather(const GltfModel& model) {
  std::vector<Triangle> out;
  std::function<void(int, const glm::mat4&)> walk = [&](int index, const glm::mat4& parent) {
    const GltfNode& n = model.nodes()[std::size_t(index)];
    glm::mat4 m = glm::translate(parent, n.position) * glm::mat4_cast(n.rotation) * glm::scale(glm::mat4(1), n.scale);
    glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(m)));
    if (n.mesh >= 0)
      for (const GltfPart& part : model.meshes()[std::size_t(n.mesh)]) {
        const Mesh& mesh = *part.mesh;
        const GltfMaterial* material =
            part.material >= 0 ? &model.materials()[std::size_t(part.material)] : &kDefaultMaterial;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
          Triangle t;
          t.material = material;
          bool ok = true;
          for (int k = 0; k < 3; ++k) {
            unsigned v = mesh.indices[i + std::size_t(k)];
            if (v >= mesh.vertices.size()) ok = false;
            if (!ok) break;
            t.world[k] = glm::vec3(m * glm::vec4(mesh.vertices[v], 1));
            glm::vec3 normal = v < mesh.normals.size() ? mesh.normals[v] : glm::vec3(0, 1, 0);
            t.corner[k].normal = glm::normalize(turn * normal);
            glm::vec3 tint = v < mesh.colors.size() ? mesh.colors[v] : glm::vec3(1);
            t.corner[k].color = material->baseColor * glm::vec4(tint, 1);
            t.corner[k].uv = v < mesh.uvs.size() ? mesh.uvs[v] : glm::vec2(0);
          }
          if (ok) out.push_back(t);
        }
      }
    for (int c : n.children) walk(c, m);
  };
  for (int n : model.sceneNodes()) walk(n, glm::mat4(1));
  return out;
}

// Where the camera looks from (towards the item): cars and drivers from in front and to their
// right, a little above; a wheel from its outer (+X) face, turned enough to show the tread.
glm::vec3 ViewFrom(ShotKind kind) {
  switch (kind) {
    case ShotKind::Car: return glm::normalize(glm::vec3(0.95f, 0.55f, 1.25f));
    case ShotKind::Driver: return glm::normalize(glm::vec3(0.55f, 0.2f, 1.2f));
    case ShotKind::Wheel: return glm::normalize(glm::vec3(1.2f, 0.3f, 0.65f));
  }
  return glm::vec3(0, 0, 1);
}

// How much of the item's height, from its foot, the frame leaves out: a driver is shown from
// the thighs up, large enough to tell apart on a small button.
float CutBelow(ShotKind kind) { return kind == ShotKind::Driver ? 0.4f : 0.0f; }

glm::vec3 Sample(const Texture& texture, glm::vec2 uv) {
  auto wrap = [](float v) { return v - std::floor(v); };
  int x = std::clamp(static_cast<int>(wrap(uv.x) * static_cast<float>(texture.width)), 0, texture.width - 1);
  int y = std::clamp(static_cast<int>(wrap(uv.y) * static_cast<float>(texture.height)), 0, texture.height - 1);
  const unsigned char* p = &texture.rgba[(std::size_t(y) * std::size_t(texture.width) + std::size_t(x)) * 4];
  return {ToLinear(p[0] / 255.0f), ToLinear(p[1] / 255.0f), ToLinear(p[2] / 255.0f)};
}

// The studio: lights fixed to the camera, so every picture is lit alike.
struct Studio {
  glm::vec3 toCamera, key, fill, keyHalf;
  static constexpr glm::vec3 kKeyColor{1.0f, 0.97f, 0.92f};
  static constexpr glm::vec3 kFillColor{0.55f, 0.62f, 0.75f};
  static constexpr glm::vec3 kSky{0.5f, 0.56f, 0.66f};
  static constexpr glm::vec3 kGround{0.2f, 0.19f, 0.18f};

  Studio(glm::vec3 right, glm::vec3 up, glm::vec3 forward)
      : toCamera(-forward),
        key(glm::normalize(-right * 0.55f + up * 0.85f - forward * 0.6f)),
        fill(glm::normalize(right * 0.9f + up * 0.15f - forward * 0.45f)),
        keyHalf(glm::normalize(key + toCamera)) {}

  glm::vec4 Shade(const RasterCorner& at, const GltfMaterial& m) const {
    glm::vec3 n = glm::length(at.normal) > 1e-6f ? glm::normalize(at.normal) : toCamera;
    if (glm::dot(n, toCamera) < 0) n = -n;  // the inside of an open surface
    glm::vec3 base(ToLinear(at.color.r), ToLinear(at.color.g), ToLinear(at.color.b));
    if (m.baseColorTexture && m.baseColorTexture->valid()) base *= Sample(*m.baseColorTexture, at.uv);
    float metal = std::clamp(m.metallic, 0.0f, 1.0f), rough = std::clamp(m.roughness, 0.05f, 1.0f);
    glm::vec3 sky = glm::mix(kGround, kSky, 0.5f + 0.5f * n.y);
    glm::vec3 light = sky + kKeyColor * std::max(0.0f, glm::dot(n, key)) * 0.95f +
                      kFillColor * std::max(0.0f, glm::dot(n, fill)) * 0.45f;
    glm::vec3 color = base * (1 - 0.6f * metal) * light;
    // Metal mirrors the studio; a soft highlight from the key light on every surface.
    color += base * metal * sky * 0.9f;
    glm::vec3 f0 = glm::mix(glm::vec3(0.04f), base, metal);
    float shininess = 4 + 120 * (1 - rough) * (1 - rough);
    color += f0 * kKeyColor * std::pow(std::max(0.0f, glm::dot(n, keyHalf)), shininess) * (1.5f - rough);
    // A faint rim keeps dark items apart from a dark button.
    color += glm::vec3(0.06f) * std::pow(1 - std::max(0.0f, glm::dot(n, toCamera)), 3.0f);
    glm::vec3 glow(ToLinear(m.emissive.r), ToLinear(m.emissive.g), ToLinear(m.emissive.b));
    return glm::vec4(color + glow, at.color.a);
  }
};

}  // namespace

std::vector<unsigned char> RenderItem(const GltfModel& model, ShotKind kind, const ShotOptions& options) {
  std::vector<Triangle> triangles = Gather(model);
  if (triangles.empty()) return {};
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const Triangle& t : triangles)
    for (const glm::vec3& p : t.world) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  glm::vec3 centre = (lo + hi) * 0.5f;
  float radius = std::max(glm::length(hi - lo) * 0.5f, 1e-3f);

  // A long lens from far enough away: a little perspective, no distortion.
  glm::vec3 forward = -ViewFrom(kind);
  glm::vec3 eye = centre - forward * radius * 4.0f;
  glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
  glm::vec3 up = glm::cross(forward, right);
  auto view = [&](glm::vec3 p) {
    glm::vec3 d = p - eye;
    float depth = glm::dot(d, forward);
    return glm::vec3(glm::dot(d, right) / depth, glm::dot(d, up) / depth, depth);
  };

  // Fit what is seen into the frame with a small margin, centred.
  glm::vec2 vlo(1e30f), vhi(-1e30f);
  const float cutY = lo.y + (hi.y - lo.y) * CutBelow(kind);
  for (Triangle& t : triangles)
    for (int k = 0; k < 3; ++k) {
      glm::vec3 v = view(t.world[k]);
      t.corner[k].position = v;
      if (t.world[k].y < cutY) continue;
      vlo = glm::min(vlo, glm::vec2(v));
      vhi = glm::max(vhi, glm::vec2(v));
    }
  RasterFrame frame(options.size, options.samples);
  const float width = static_cast<float>(frame.width());
  const float scale = width * 0.9f / std::max({vhi.x - vlo.x, vhi.y - vlo.y, 1e-6f});
  glm::vec2 mid = (vlo + vhi) * 0.5f;
  for (Triangle& t : triangles) {
    for (RasterCorner& c : t.corner)
      c.position = glm::vec3(width * 0.5f + (c.position.x - mid.x) * scale, width * 0.5f - (c.position.y - mid.y) * scale,
                             c.position.z);
    t.depth = (t.corner[0].position.z + t.corner[1].position.z + t.corner[2].position.z) / 3;
  }

  Studio studio(right, up, forward);
  auto blended = [](const Triangle& t) { return t.material->baseColor.a < 1; };
  for (const Triangle& t : triangles)
    if (!blended(t))
      frame.Draw(t.corner[0], t.corner[1], t.corner[2],
                 [&](const RasterCorner& at) { return studio.Shade(at, *t.material); }, false);
  std::vector<const Triangle*> glass;
  for (const Triangle& t : triangles)
    if (blended(t)) glass.push_back(&t);
  std::stable_sort(glass.begin(), glass.end(), [](const Triangle* a, const Triangle* b) { return a->depth > b->depth; });
  for (const Triangle* t : glass)
    frame.Draw(t->corner[0], t->corner[1], t->corner[2],
               [&](const RasterCorner& at) { return studio.Shade(at, *t->material); }, true);
  return frame.Resolve();
}
