// The model as glTF: one buffer, one mesh per node that has shapes, materials by name. Positions
// and turns are mirrored in X into glTF's right-handed axes (the loader mirrors them back), and
// colours go from display values to glTF's linear ones.
#include <cmath>
#include <cstring>

#include <tiny_gltf.h>

#include "Geometry.h"

namespace {

// The sRGB curve, straight near black and a power above it: 0.5 becomes about 0.214. Alpha is not
// a colour and does not go through here.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The constructor builds the whole glTF document in memory, and Write only saves it. The Add
// methods each append to one list and return the new entry's index, which is how glTF entries
// refer to each other.
class Writer {
 public:
  explicit Writer(const Model& source) : source_(source) {
    out_.asset.version = "2.0";
    out_.asset.generator = "airtime-modelgen";
    // AddView appends to buffer 0, so it has to exist before the first node is added.
    out_.buffers.emplace_back();
    // Materials are copied in order, so the `material` index of a node holds in the output without
    // translation.
    for (const ModelMaterial& m : source.materials) {
      tinygltf::Material g;
      g.name = m.name;
      g.pbrMetallicRoughness.baseColorFactor = {ToLinear(m.color.r), ToLinear(m.color.g), ToLinear(m.color.b), m.color.a};
      g.pbrMetallicRoughness.metallicFactor = m.metallic;
      g.pbrMetallicRoughness.roughnessFactor = m.roughness;
      g.emissiveFactor = {ToLinear(m.emissive.r), ToLinear(m.emissive.g), ToLinear(m.emissive.b)};
      // Without this the glTF default, opaque, applies and the alpha is ignored.
      if (m.color.a < 1) g.alphaMode = "BLEND";
      out_.materials.push_back(g);
    }
    tinygltf::Scene scene;
    for (const ModelNode& n : source.roots) scene.nodes.push_back(AddNode(n));
    out_.scenes.push_back(scene);
    out_.defaultScene = 0;
  }

  bool Write(const std::string& file, std::string& error) {
    tinygltf::TinyGLTF gltf;
    // The flags are, in order: embed images, embed buffers, no pretty printing, binary output.
    // Together they put everything into the one .glb.
    if (!gltf.WriteGltfSceneToFile(&out_, file, true, true, false, true)) {
      error = "cannot write " + file;
      return false;
    }
    return true;
  }

 private:
  int AddNode(const ModelNode& n) {
    tinygltf::Node g;
    g.name = n.name;
    // Values equal to the glTF defaults are left out to keep the file short.
    if (n.position != glm::vec3(0)) g.translation = {-n.position.x, n.position.y, n.position.z};
    // Mirroring in X keeps turns about X and reverses those about Y and Z. The driver's right arm,
    // turned +5 degrees about Z, becomes -5 on the mirrored side and still hangs outwards.
    if (n.rotation != glm::quat(1, 0, 0, 0)) g.rotation = {n.rotation.x, -n.rotation.y, -n.rotation.z, n.rotation.w};
    if (n.scale != glm::vec3(1)) g.scale = {n.scale.x, n.scale.y, n.scale.z};
    if (!n.geo.empty()) g.mesh = AddMesh(n);
    int index = static_cast<int>(out_.nodes.size());
    // The node is stored before its children, so parents come first in the list. The recursion can
    // reallocate `out_.nodes`, which is why the children are set through the index afterwards and
    // not through a kept reference.
    out_.nodes.push_back(g);
    std::vector<int> children;
    for (const ModelNode& c : n.children) children.push_back(AddNode(c));
    out_.nodes[std::size_t(index)].children = children;
    return index;
  }

  int AddView(const void* data, std::size_t bytes, int target) {
    auto& buffer = out_.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Read after the padding and before the data goes in, so it is the aligned start of this view.
    // glTF wants offsets that are multiples of the component size, 4 bytes here.
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    out_.bufferViews.push_back(view);
    return static_cast<int>(out_.bufferViews.size() - 1);
  }

  int AddVectors(const std::vector<glm::vec3>& values, bool bounds) {
    tinygltf::Accessor a;
    a.bufferView = AddView(values.data(), values.size() * sizeof(glm::vec3), TINYGLTF_TARGET_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = TINYGLTF_TYPE_VEC3;
    a.count = values.size();
    // glTF demands minimum and maximum for positions. They are taken from the values as written,
    // after the mirroring, and start inside out so that the first point replaces both.
    if (bounds) {
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (const auto& v : values) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
      }
      a.minValues = {lo.x, lo.y, lo.z};
      a.maxValues = {hi.x, hi.y, hi.z};
    }
    out_.accessors.push_back(a);
    return static_cast<int>(out_.accessors.size() - 1);
  }

  // Works on mirrored copies and leaves the source shape alone. Points, normals and colours share
  // one index, so the three lists must stay equally long.
  int AddMesh(const ModelNode& n) {
    const Geo& geo = n.geo;
    std::vector<glm::vec3> positions, normals, colors;
    for (std::size_t i = 0; i < geo.positions.size(); ++i) {
      positions.push_back({-geo.positions[i].x, geo.positions[i].y, geo.positions[i].z});
      normals.push_back({-geo.normals[i].x, geo.normals[i].y, geo.normals[i].z});
      glm::vec3 c = i < geo.colors.size() ? geo.colors[i] : glm::vec3(1);
      colors.push_back({ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)});
    }
    std::vector<std::uint32_t> indices;
    for (std::size_t i = 0; i + 2 < geo.indices.size(); i += 3)  // the mirror turns the order around
      indices.insert(indices.end(), {geo.indices[i], geo.indices[i + 2], geo.indices[i + 1]});
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = n.material;
    p.attributes["POSITION"] = AddVectors(positions, true);
    p.attributes["NORMAL"] = AddVectors(normals, false);
    // A viewer multiplies these by the material's colour. Without the attribute the material's
    // colour stands alone.
    if (n.vertexColors) p.attributes["COLOR_0"] = AddVectors(colors, false);
    tinygltf::Accessor ia;
    // Four bytes per 32-bit index: a box has 12 triangles, so 36 indices and 144 bytes.
    ia.bufferView = AddView(indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    ia.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    ia.type = TINYGLTF_TYPE_SCALAR;
    ia.count = indices.size();
    out_.accessors.push_back(ia);
    p.indices = static_cast<int>(out_.accessors.size() - 1);
    tinygltf::Mesh mesh;
    mesh.name = n.name;
    mesh.primitives.push_back(p);
    out_.meshes.push_back(mesh);
    return static_cast<int>(out_.meshes.size() - 1);
  }

  const Model& source_;
  tinygltf::Model out_;
};

}  // namespace

// The document is complete before the file is opened. `error` is set only when saving fails.
bool WriteGlb(const Model& model, const std::string& file, std::string& error) {
  Writer writer(model);
  return writer.Write(file, error);
}
