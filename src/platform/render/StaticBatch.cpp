/*
 * Bakes static, opaque renderers into shared world-space meshes, grouped by look and by square
 * ground cell. Batchable is the single test of who takes part: Signature fingerprints the
 * renderers that pass it and Build merges them, so the two agree on the set. Build finds or opens
 * the batch for a renderer's cell and look, then Append copies the geometry in.
 */
#include "platform/render/StaticBatch.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace StaticBatching {

bool Batchable(const MeshRenderer& r) {
  return r.isStatic && r.mesh && !r.mesh->indices.empty() && r.color.a >= 1 && r.alphaMode != AlphaMode::Blend &&
         !r.IsDestroyRequested() &&
         !r.gameObject()->IsDestroyRequested();
}

// Summing the per-renderer hashes makes the result independent of list order. Each hash mixes the
// renderer's address, its mesh's address and the mesh revision, so swapping or editing a mesh
// changes its term.
std::uint64_t Signature(const std::vector<MeshRenderer*>& renderers) {
  std::uint64_t sum = 0, count = 0;
  for (const MeshRenderer* r : renderers) {
    if (!r->isStatic || !Batchable(*r)) continue;
    auto a = reinterpret_cast<std::uintptr_t>(r), m = reinterpret_cast<std::uintptr_t>(r->mesh.get());
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (m * 0xC2B2AE3D27D4EB4Full) ^ (r->mesh->revision * 0x165667B19E3779F9ull);
    sum += h ^ (h >> 29);
    ++count;
  }
  return sum ^ (count << 48);
}

namespace {

// Appends `mesh` at `model` to `into`, keeping its faces' winding as seen from outside.
void Append(const Mesh& mesh, const glm::mat4& model, Mesh& into) {
  const std::size_t n = mesh.vertices.size();
  const bool normals = mesh.normals.size() == n, colors = mesh.colors.size() == n, uvs = mesh.uvs.size() == n;
  glm::mat3 linear(model);
  // The inverse transpose keeps normals perpendicular under uneven scale. It needs an invertible
  // matrix, which Build ensures by skipping near-zero determinants.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  bool mirrored = glm::determinant(linear) < 0;
  // Indices are local to each mesh, so they shift by the vertices already merged: after 24
  // vertices, index 0 becomes 24.
  auto base = static_cast<unsigned>(into.vertices.size());
  for (std::size_t i = 0; i < n; ++i) {
    into.vertices.push_back(glm::vec3(model * glm::vec4(mesh.vertices[i], 1)));
    // Missing streams get defaults so that every array stays parallel to `vertices`.
    glm::vec3 normal = normals ? normalMatrix * mesh.normals[i] : glm::vec3(0, 1, 0);
    float len = glm::length(normal);
    into.normals.push_back(len > 1e-12f ? normal / len : glm::vec3(0, 1, 0));
    into.colors.push_back(colors ? mesh.colors[i] : glm::vec3(1));
    into.uvs.push_back(uvs ? mesh.uvs[i] : glm::vec2(0));
  }
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    unsigned a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    // Once shifted, an out-of-range index could land in another member's vertices, so the whole
    // triangle is dropped.
    if (a >= n || b >= n || c >= n) continue;
    // A scale of (-1, 1, 1) has determinant -1 and turns faces inside out; writing 0, 1, 2 as 0,
    // 2, 1 turns them back.
    if (mirrored) std::swap(b, c);
    into.indices.insert(into.indices.end(), {base + a, base + b, base + c});
  }
}

}  // namespace

void Build(const std::vector<MeshRenderer*>& renderers, float cellSize, std::vector<StaticBatch>& out) {
  out.clear();
  // Ordered by cell so that a build is the same from run to run.
  std::map<std::pair<long, long>, std::unordered_map<SurfaceLook, std::size_t, SurfaceLookHash>> cells;
  for (const MeshRenderer* r : renderers) {
    if (!Batchable(*r)) continue;
    glm::mat4 model = r->transform().localToWorldMatrix();
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;
    glm::vec3 centre = glm::vec3(model * glm::vec4((r->mesh->boundsMin() + r->mesh->boundsMax()) * 0.5f, 1));
    // Floor, not truncation, keeps cells equal in size across zero: with a cell size of 32, x = -5
    // gives cell -1, not 0.
    std::pair<long, long> cell{static_cast<long>(std::floor(centre.x / cellSize)),
                               static_cast<long>(std::floor(centre.z / cellSize))};
    SurfaceLook look = SurfaceLook::Of(*r);
    auto& looks = cells[cell];
    auto it = looks.find(look);
    if (it == looks.end()) {
      // The map holds an index because push_back may move the batches; it is taken before the
      // push, when out.size() is the new batch's position.
      it = looks.emplace(look, out.size()).first;
      out.push_back({std::make_shared<Mesh>(), look, r->baseColorTexture, 0});
    }
    StaticBatch& batch = out[it->second];
    Append(*r->mesh, model, *batch.mesh);
    ++batch.members;
  }
  // Untextured batches need no texture coordinates.
  for (StaticBatch& b : out)
    if (!b.look.texture) b.mesh->uvs.clear();
}

}  // namespace StaticBatching
