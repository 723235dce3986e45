#pragma once
// Static level geometry merged per look: every listed renderer marked `isStatic` (and opaque)
// is baked at its world transform into one mesh per look and area, so a level of hundreds of
// blocks costs a few draws. Areas are square cells on the ground, `cellSize` metres a side, so
// that what lies behind the camera is still culled. Plain CPU work: the renderer uploads the
// merged meshes like any other.
//
// Static renderers are expected to stay where they are; the batches are made again when the
// set of static renderers or one of their meshes changes (see Signature).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/SurfaceLook.h"
#include "platform/render/Texture.h"

class MeshRenderer;

struct StaticBatch {
  std::shared_ptr<Mesh> mesh;  // in world space
  SurfaceLook look;
  std::shared_ptr<Texture> texture;  // keeps the look's texture alive with the batch
  int members = 0;             // renderers merged into it
};

namespace StaticBatching {

// Whether the renderer goes into a batch instead of being drawn on its own.
bool Batchable(const MeshRenderer& renderer);
// A fingerprint of the batchable renderers and their meshes: when it changes, Build again.
std::uint64_t Signature(const std::vector<MeshRenderer*>& renderers);
// Merges the batchable renderers among `renderers` into `out` (replacing what it held).
void Build(const std::vector<MeshRenderer*>& renderers, float cellSize, std::vector<StaticBatch>& out);

}  // namespace StaticBatching
