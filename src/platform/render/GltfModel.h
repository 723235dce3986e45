#pragma once
// A glTF 2.0 model (".glb" or ".gltf") read into plain CPU data: meshes, materials, decoded
// textures and the node tree. `Instantiate` turns it into objects: one GameObject per node with
// the node's local transform and a MeshRenderer per mesh part, so an artist's export drops in
// as it is.
//
// Axes: glTF is right-handed (+Y up, the asset facing +Z, its right side at -X); the engine is
// left-handed with +X to the right. Loading mirrors X, so a car exported facing +Z faces the
// engine's forward with its right side at +X, and triangles keep facing out.
//
// Colours: the renderer takes display (sRGB) values, the game's paint included; glTF factors
// and vertex colours are linear, so they are converted on the way in. Base colour images are
// kept as sRGB textures.
//
// Loading is all or nothing: any fault (unreadable file, broken JSON or binary chunk, an index
// or accessor outside its buffer, a node cycle, an image that does not decode) gives null and an
// error naming the file and the fault; nothing of the model is kept.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/SurfaceLook.h"
#include "platform/render/Texture.h"

class GameObject;
class Transform;

struct GltfMaterial {
  std::string name;
  glm::vec4 baseColor{1};  // sRGB, alpha < 1 blends (alpha mode BLEND only)
  std::shared_ptr<Texture> baseColorTexture;
  float metallic = 1;      // glTF's defaults
  float roughness = 1;
  glm::vec3 emissive{0};   // sRGB
  bool doubleSided = false;
  AlphaMode alphaMode = AlphaMode::Opaque;  // MASK is a cut-out
  float alphaCutoff = 0.5f;
};

// One drawable part of a mesh: its triangles and the material they use (-1: the default).
struct GltfPart {
  std::shared_ptr<Mesh> mesh;
  int material = -1;
};

struct GltfNode {
  std::string name;
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1};
  int mesh = -1;  // index into meshes, -1 for none
  std::vector<int> children;
};

class GltfModel {
 public:
  struct Options {
    bool decodeImages = true;  // false keeps materials untextured (no image work at all)
  };

  // Reads a ".glb" or ".gltf" file. Buffers and images named by a ".gltf" must lie in the
  // file's own folder (or below it). Null with `error` set on any fault.
  static std::shared_ptr<GltfModel> Load(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<GltfModel> Load(const std::filesystem::path& file, std::string& error, const Options& options);
  // The same from bytes already in memory (a ".glb" when they start with its magic, else glTF
  // JSON); `folder` is where a JSON file's relative files are looked up, empty for none.
  static std::shared_ptr<GltfModel> FromMemory(const std::vector<unsigned char>& bytes, const std::string& label,
                                               const std::filesystem::path& folder, std::string& error,
                                               const Options& options);

  // A fresh object tree: a root named `name` under `parent` (a scene root when null) holding the
  // scene's nodes. Meshes and textures are shared with the model and every other instance;
  // colours and materials are per instance, so painting one car leaves the others alone.
  GameObject* Instantiate(const std::string& name, Transform* parent = nullptr) const;

  const std::vector<std::vector<GltfPart>>& meshes() const { return meshes_; }
  const std::vector<GltfMaterial>& materials() const { return materials_; }
  const std::vector<std::shared_ptr<Texture>>& textures() const { return textures_; }
  const std::vector<GltfNode>& nodes() const { return nodes_; }
  const std::vector<int>& sceneNodes() const { return scene_; }
  // Index of the first node called `name`, or -1.
  int FindNode(const std::string& name) const;
  // Axis-aligned bounds of every mesh of the scene in model space; false for a model without
  // triangles.
  bool Bounds(glm::vec3& min, glm::vec3& max) const;

 private:
  friend class GltfReader;
  std::vector<std::vector<GltfPart>> meshes_;
  std::vector<GltfMaterial> materials_;
  std::vector<std::shared_ptr<Texture>> textures_;
  std::vector<GltfNode> nodes_;
  std::vector<int> scene_;
};

// The first object called `name` below `root` (depth first, `root` itself not included), or
// null: how the game finds a model's parts ("Body", "WheelFL", "ArmL") in an instance.
GameObject* FindModelPart(const Transform& root, std::string_view name);
