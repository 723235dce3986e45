/*
 * Turns glTF bytes into shared meshes, textures, materials and nodes, then builds game objects
 * from them. Load reads the file and hands over to FromMemory, which lets tinygltf parse it with
 * file access limited to the model's folder; GltfReader then checks and converts the result. glTF
 * is right-handed and the engine left-handed, so everything is mirrored in X, and positions,
 * normals, rotations and triangle order must all follow suit. Bounds and Instantiate walk the
 * nodes without checking again, relying on what the reader has established.
 */
#include "platform/render/GltfModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

namespace fs = std::filesystem;

namespace {

// Applies to the model file and to each side file it names, since both are read by ReadFile.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;  // no model of ours comes near this

// The standard sRGB curve, for glTF's linear colour factors: 0 and 1 stay put and 0.5 becomes
// about 0.735. Clamping comes first because the power of a negative number is not real.
float ToSrgb(float linear) {
  linear = std::clamp(linear, 0.0f, 1.0f);
  return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}
glm::vec3 ToSrgb(glm::vec3 c) { return {ToSrgb(c.r), ToSrgb(c.g), ToSrgb(c.b)}; }

glm::vec3 Mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// A rotation seen in the X mirror: the same turn about the mirrored axis, the other way round.
glm::quat Mirror(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }

// Files a ".gltf" names stay inside its folder: no absolute paths, no way out through "..".
struct Folder {
  // Empty when the caller gave no folder; Inside then refuses every file.
  fs::path root;
};

// Both paths are made canonical first, which resolves ".." and symbolic links, and are then
// compared part by part. With root /m/car, "/m/car/../x.bin" becomes /m/x.bin and fails at "car".
// Comparing whole parts also keeps /m/car2 from passing as /m/car. A path that cannot be resolved
// counts as outside.
bool Inside(const fs::path& root, const fs::path& file) {
  if (root.empty()) return false;
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return false;
  fs::path full = fs::weakly_canonical(file, ec);
  if (ec) return false;
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  return b == base.end();
}

bool ReadFile(const fs::path& file, std::vector<unsigned char>& out, std::string& error) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file.string();
    return false;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    error = file.string() + " is too large";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  out.resize(static_cast<std::size_t>(size));
  // A file that yields fewer bytes than its reported size fails here. An empty file reads
  // successfully as zero bytes.
  if (!in || !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
    error = "cannot read " + file.string();
    return false;
  }
  return true;
}

bool FsExists(const std::string& file, void* user) {
  // `user` is the Folder that FromMemory registered along with the callbacks.
  auto* folder = static_cast<Folder*>(user);
  std::error_code ec;
  return Inside(folder->root, file) && fs::is_regular_file(file, ec);
}
// Paths stay exactly as written: no home folder or environment variables are filled in.
std::string FsExpand(const std::string& path, void*) { return path; }
bool FsRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
  auto* folder = static_cast<Folder*>(user);
  if (!Inside(folder->root, file)) {
    // Appended, not assigned: tinygltf collects the messages of a whole parse in one string.
    if (err) *err += "refused " + file + ": outside the model's folder\n";
    return false;
  }
  std::string error;
  if (!ReadFile(file, *out, error)) {
    if (err) *err += error + "\n";
    return false;
  }
  return true;
}
bool FsWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not allowed while loading\n";
  return false;
}

// Keeps the encoded image: nothing decoded, no pixels kept.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // True tells tinygltf the image is fine; false would make the whole load fail.
  return true;
}

}  // namespace

// Turns a parsed tinygltf model into ours, checking every index on the way.
class GltfReader {
 public:
  // Keeps references only, so the parsed model and the output must outlive the reader.
  GltfReader(const tinygltf::Model& in, GltfModel& out, bool images) : in_(in), out_(out), images_(images) {}

  // The order matters: materials point at textures, and the scene check needs the finished node
  // list. Fail throws from any depth and is turned into a message here. The output may then be
  // half filled, so the caller has to discard it.
  bool Read(std::string& error) {
    try {
      ReadTextures();
      ReadMaterials();
      ReadMeshes();
      ReadNodes();
      ReadScene();
    } catch (const std::runtime_error& e) {
      error = e.what();
      return false;
    }
    return true;
  }

 private:
  [[noreturn]] static void Fail(const std::string& what) { throw std::runtime_error(what); }

  void ReadTextures() {
    if (!images_) return;
    // One texture per image; materials share it.
    for (std::size_t i = 0; i < in_.images.size(); ++i) {
      const tinygltf::Image& image = in_.images[i];
      if (image.width <= 0 || image.height <= 0 || image.image.empty())
        Fail("image " + std::to_string(i) + " does not decode");
      // Widened before multiplying, so large dimensions do not overflow an int.
      std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
      int channels = image.component, bytes = image.bits == 16 ? 2 : 1;
      // Establishes what `at` below relies on: one to four channels, 8 or 16 bits, and enough
      // bytes for every pixel.
      if (channels < 1 || channels > 4 || (image.bits != 8 && image.bits != 16) ||
          image.image.size() < pixels * std::size_t(channels) * std::size_t(bytes))
        Fail("image " + std::to_string(i) + " has an unusable pixel format");
      std::vector<unsigned char> rgba(pixels * 4, 255);
      for (std::size_t p = 0; p < pixels; ++p) {
        // For 16-bit samples this takes the second byte, the high one on a little-endian machine.
        // Channel 1 of pixel 2 in an RGB image is sample 7: byte 7 at 8 bits, byte 15 at 16 bits.
        auto at = [&](int c) { return image.image[(p * std::size_t(channels) + std::size_t(c)) * std::size_t(bytes) + std::size_t(bytes - 1)]; };
        // One channel is grey, two are grey and alpha, three are RGB and four RGBA. Grey is copied
        // into all three colours, and a missing alpha becomes 255.
        unsigned char v[4] = {at(0), channels >= 3 ? at(1) : at(0), channels >= 3 ? at(2) : at(0),
                              channels == 4 ? at(3) : channels == 2 ? at(1) : static_cast<unsigned char>(255)};
        std::memcpy(&rgba[p * 4], v, 4);
      }
      // Exactly one texture is pushed per image, so `textures_[i]` belongs to image i.
      // ReadMaterials indexes it that way.
      out_.textures_.push_back(Texture::FromRgba(image.width, image.height, std::move(rgba)));
    }
  }

  void ReadMaterials() {
    for (std::size_t i = 0; i < in_.materials.size(); ++i) {
      const tinygltf::Material& m = in_.materials[i];
      GltfMaterial mat;
      mat.name = m.name;
      const auto& pbr = m.pbrMetallicRoughness;
      // A factor list of any other length leaves GltfMaterial's default colour in place.
      if (pbr.baseColorFactor.size() == 4) {
        glm::vec3 linear(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2]);
        mat.baseColor = glm::vec4(ToSrgb(linear), m.alphaMode == "BLEND" ? pbr.baseColorFactor[3] : 1.0);
      }
      mat.metallic = static_cast<float>(std::clamp(pbr.metallicFactor, 0.0, 1.0));
      mat.roughness = static_cast<float>(std::clamp(pbr.roughnessFactor, 0.0, 1.0));
      if (m.emissiveFactor.size() == 3)
        mat.emissive = ToSrgb(glm::vec3(m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2]));
      mat.doubleSided = m.doubleSided;
      // Any other mode leaves GltfMaterial's default.
      if (m.alphaMode == "MASK") mat.alphaMode = AlphaMode::Cutout;
      if (m.alphaMode == "BLEND") mat.alphaMode = AlphaMode::Blend;
      mat.alphaCutoff = static_cast<float>(std::clamp(m.alphaCutoff, 0.0, 1.0));
      // An index of -1 means the material has no texture. The lookup takes two steps: the glTF
      // texture names an image and, optionally, a sampler.
      if (int t = pbr.baseColorTexture.index; t >= 0) {
        if (t >= static_cast<int>(in_.textures.size())) Fail("material " + std::to_string(i) + " names a missing texture");
        const tinygltf::Texture& tex = in_.textures[std::size_t(t)];
        if (tex.source < 0 || tex.source >= static_cast<int>(in_.images.size()))
          Fail("texture " + std::to_string(t) + " names a missing image");
        // Without images `textures_` is empty and must not be indexed. The checks above still run,
        // so a broken reference fails either way.
        if (images_) {
          mat.baseColorTexture = out_.textures_[std::size_t(tex.source)];
          if (tex.sampler >= 0 && tex.sampler < static_cast<int>(in_.samplers.size()))
            mat.baseColorTexture->repeat = in_.samplers[std::size_t(tex.sampler)].wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
        }
      }
      out_.materials_.push_back(std::move(mat));
    }
  }

  // Element `i` of an accessor as floats (normalised integers scaled to 0..1 or -1..1).
  struct View {
    // Points into the parsed model's buffer and owns nothing. Get and Index do no range checks:
    // Access has proved that `count` elements fit, and callers must stay below `count` and
    // `components`.
    const unsigned char* data = nullptr;
    std::size_t stride = 0, count = 0;
    int componentType = 0, components = 0;
    bool normalized = false;

    float Get(std::size_t i, int c) const {
      const unsigned char* p = data + i * stride;
      switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
          float f;
          // Copied rather than cast, since a file may place the value at an address not aligned
          // for a float.
          std::memcpy(&f, p + c * 4, 4);
          return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[c] / 255.0f : p[c];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          auto v = static_cast<signed char>(p[c]);
          // Signed bytes reach -128, and -128 / 127 is just under -1, so the result is clamped.
          // Shorts have the same case at -32768.
          return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t v;
          std::memcpy(&v, p + c * 2, 2);
          return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          std::int16_t v;
          std::memcpy(&v, p + c * 2, 2);
          return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        default: return 0;
      }
    }
    std::uint32_t Index(std::size_t i) const {
      const unsigned char* p = data + i * stride;
      switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t v;
          std::memcpy(&v, p, 2);
          return v;
        }
        default: {
          // ReadIndices lets through only the three unsigned types, so this is the 32-bit one.
          std::uint32_t v;
          std::memcpy(&v, p, 4);
          return v;
        }
      }
    }
  };

  // Follows accessor, buffer view and buffer, checking each index before using it, and returns a
  // View whose elements all lie inside the buffer view. `what` names the user of the data for the
  // error message.
  View Access(int index, const std::string& what) const {
    if (index < 0 || index >= static_cast<int>(in_.accessors.size())) Fail(what + " names a missing accessor");
    const tinygltf::Accessor& a = in_.accessors[std::size_t(index)];
    if (a.sparse.isSparse) Fail(what + " uses a sparse accessor, which is not supported");
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(in_.bufferViews.size()))
      Fail(what + " has no buffer view");
    const tinygltf::BufferView& bv = in_.bufferViews[std::size_t(a.bufferView)];
    if (bv.buffer < 0 || bv.buffer >= static_cast<int>(in_.buffers.size())) Fail(what + " names a missing buffer");
    const auto& buffer = in_.buffers[std::size_t(bv.buffer)].data;
    int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (componentSize <= 0 || components <= 0) Fail(what + " has an unknown element type");
    std::size_t element = std::size_t(componentSize) * std::size_t(components);
    // A stride of 0 means the elements are packed with no gaps.
    std::size_t stride = bv.byteStride ? bv.byteStride : element;
    std::size_t start = bv.byteOffset + a.byteOffset;
    // The last element needs only its own size, not a full stride: start 100, stride 16, three
    // elements of 12 bytes need 100 + 32 + 12 = 144. An accessor with no elements needs nothing
    // beyond its start.
    std::size_t need = a.count ? start + stride * (a.count - 1) + element : start;
    // Tests that elements do not overlap, that the view lies within its buffer and that the last
    // element ends within the view.
    if (stride < element || bv.byteOffset + bv.byteLength > buffer.size() || need > bv.byteOffset + bv.byteLength)
      Fail(what + " reaches outside its buffer");
    View v;
    v.data = buffer.data() + start;
    v.stride = stride;
    v.count = a.count;
    v.componentType = a.componentType;
    v.components = components;
    v.normalized = a.normalized;
    return v;
  }

  template <typename Vec>
  std::vector<Vec> ReadVectors(int accessor, int size, const std::string& what) const {
    View v = Access(accessor, what);
    // More components than asked for are fine and the extra ones are ignored, so RGBA colours can
    // be read as RGB.
    if (v.components < size) Fail(what + " has too few components");
    std::vector<Vec> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i)
      for (int c = 0; c < size; ++c) {
        float f = v.Get(i, c);
        // One NaN or infinity would spread into normals, bounds and everything computed from them.
        if (!std::isfinite(f)) Fail(what + " holds a number that is not finite");
        out[i][c] = f;
      }
    return out;
  }

  std::vector<unsigned> ReadIndices(const tinygltf::Primitive& p, std::size_t vertices, const std::string& what) const {
    std::vector<unsigned> raw;
    if (p.indices >= 0) {
      View v = Access(p.indices, what + " indices");
      if (v.components != 1 || (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        Fail(what + " indices are not unsigned integers");
      raw.resize(v.count);
      for (std::size_t i = 0; i < v.count; ++i) {
        raw[i] = v.Index(i);
        // Later code indexes the vertex arrays with these values unchecked, so this is where a bad
        // one has to be caught.
        if (raw[i] >= vertices) Fail(what + " has an index past its vertices");
      }
    } else {
      // A primitive without indices uses its vertices in order, so it gets the list 0, 1, 2 and so
      // on.
      raw.resize(vertices);
      for (std::size_t i = 0; i < vertices; ++i) raw[i] = static_cast<unsigned>(i);
    }
    // Triangles, wound the engine's way (the X mirror turns glTF's order around).
    std::vector<unsigned> tris;
    // Swaps the last two corners: (0, 1, 2) is stored as 0, 2, 1.
    auto add = [&tris](unsigned a, unsigned b, unsigned c) { tris.insert(tris.end(), {a, c, b}); };
    if (p.mode == TINYGLTF_MODE_TRIANGLES || p.mode == -1) {
      // Leftover indices are dropped, so 7 give two triangles. The test is written `i + 2 < size`
      // because `size - 2` would wrap around for an empty list.
      for (std::size_t i = 0; i + 2 < raw.size(); i += 3) add(raw[i], raw[i + 1], raw[i + 2]);
    } else if (p.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
      // In a strip every second triangle runs the other way, so its first two corners are swapped.
      // Vertices 0 to 3 give (0, 1, 2) and (2, 1, 3), which `add` stores as 0, 2, 1 and 2, 3, 1.
      for (std::size_t i = 0; i + 2 < raw.size(); ++i)
        i % 2 ? add(raw[i + 1], raw[i], raw[i + 2]) : add(raw[i], raw[i + 1], raw[i + 2]);
    } else if (p.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
      // Every triangle shares the first vertex: 0 to 3 give (0, 1, 2) and (0, 2, 3).
      for (std::size_t i = 1; i + 1 < raw.size(); ++i) add(raw[0], raw[i], raw[i + 1]);
    }
    return tris;
  }

  // Smooth normals where a file has none: each corner gets the sum of its faces' normals.
  static void SmoothNormals(Mesh& m) {
    // Needs mirrored vertices and final indices. Mirroring reverses the sign of the cross product
    // and the swapped corner order reverses it back, so normals still point out of the front face.
    m.normals.assign(m.vertices.size(), glm::vec3(0));
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      unsigned a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
      // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
      // large faces count for more in the sum.
      glm::vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
      m.normals[a] += face;
      m.normals[b] += face;
      m.normals[c] += face;
    }
    // A vertex used by no face, or whose faces cancel out, has no direction to normalise and gets
    // up instead.
    for (auto& n : m.normals) n = glm::dot(n, n) > 1e-20f ? glm::normalize(n) : glm::vec3(0, 1, 0);
  }

  void ReadMeshes() {
    for (std::size_t mi = 0; mi < in_.meshes.size(); ++mi) {
      std::vector<GltfPart> parts;
      const tinygltf::Mesh& gm = in_.meshes[mi];
      for (std::size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        std::string what = "mesh " + std::to_string(mi) + " part " + std::to_string(pi);
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            p.mode != TINYGLTF_MODE_TRIANGLE_FAN)
          continue;  // points and lines have nothing to fill
        auto position = p.attributes.find("POSITION");
        if (position == p.attributes.end()) Fail(what + " has no positions");
        // A negative index passes: it means no material, and Instantiate paints such a part with
        // default values.
        if (p.material >= static_cast<int>(in_.materials.size())) Fail(what + " names a missing material");
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = ReadVectors<glm::vec3>(position->second, 3, what + " positions");
        for (auto& v : mesh->vertices) v = Mirror(v);
        std::size_t n = mesh->vertices.size();
        auto attribute = [&](const char* name) {
          auto it = p.attributes.find(name);
          return it == p.attributes.end() ? -1 : it->second;
        };
        if (int a = attribute("NORMAL"); a >= 0) {
          mesh->normals = ReadVectors<glm::vec3>(a, 3, what + " normals");
          // Normals are mirrored like positions and brought to unit length. One of zero length
          // becomes up, since normalising it would give NaN.
          for (auto& v : mesh->normals) v = glm::dot(v, v) > 1e-20f ? glm::normalize(Mirror(v)) : glm::vec3(0, 1, 0);
        }
        if (int a = attribute("TEXCOORD_0"); a >= 0) mesh->uvs = ReadVectors<glm::vec2>(a, 2, what + " uvs");
        if (int a = attribute("COLOR_0"); a >= 0) {
          mesh->colors = ReadVectors<glm::vec3>(a, 3, what + " colours");
          for (auto& c : mesh->colors) c = ToSrgb(c);
        }
        // The arrays run in parallel, one entry per vertex. An empty one means the attribute is
        // absent, which is allowed.
        if ((!mesh->normals.empty() && mesh->normals.size() != n) || (!mesh->uvs.empty() && mesh->uvs.size() != n) ||
            (!mesh->colors.empty() && mesh->colors.size() != n))
          Fail(what + " has attributes of different lengths");
        // Must come before SmoothNormals, which adds up faces through these indices.
        mesh->indices = ReadIndices(p, n, what);
        if (mesh->normals.empty()) SmoothNormals(*mesh);
        parts.push_back({std::move(mesh), p.material});
      }
      // Pushed even when every primitive was skipped, so that a node's mesh index still matches
      // this list.
      out_.meshes_.push_back(std::move(parts));
    }
  }

  void ReadNodes() {
    for (std::size_t i = 0; i < in_.nodes.size(); ++i) {
      const tinygltf::Node& n = in_.nodes[i];
      GltfNode node;
      // The fallback uses the node's position in the file: the fourth unnamed entry is "node3".
      node.name = n.name.empty() ? "node" + std::to_string(i) : n.name;
      if (n.mesh >= static_cast<int>(in_.meshes.size())) Fail("node " + node.name + " names a missing mesh");
      // Negative means the node draws nothing; Bounds and Instantiate test for that.
      node.mesh = n.mesh;
      // A node gives either a matrix or separate parts. The 16 numbers are column by column, as in
      // glm: number 12 goes to `m[3][0]`, the X translation.
      if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[std::size_t(c * 4 + r)]);
        glm::vec3 skew;
        glm::vec4 perspective;
        // Only scale, rotation and position are kept; skew and perspective are dropped because a
        // node has no place for them.
        if (!glm::decompose(m, node.scale, node.rotation, node.position, skew, perspective))
          Fail("node " + node.name + " has a matrix that is not a transform");
      } else {
        if (n.translation.size() == 3) node.position = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
        // glTF stores x, y, z, w, while this glm constructor takes w first.
        if (n.rotation.size() == 4)
          node.rotation = glm::normalize(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                                   static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
        if (n.scale.size() == 3) node.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
      }
      // Applies to both branches above. Scale needs no change, since mirroring an axis-aligned
      // scale in X gives the same scale back.
      node.position = Mirror(node.position);
      node.rotation = Mirror(node.rotation);
      for (int c : n.children) {
        // Compared with the input's node count, because a child may come later in the file than
        // its parent and not be in `nodes_` yet.
        if (c < 0 || c >= static_cast<int>(in_.nodes.size())) Fail("node " + node.name + " names a missing child");
        node.children.push_back(c);
      }
      out_.nodes_.push_back(std::move(node));
    }
  }

  void ReadScene() {
    if (!in_.scenes.empty()) {
      // A missing or out-of-range default scene falls back to the first one.
      int s = in_.defaultScene >= 0 && in_.defaultScene < static_cast<int>(in_.scenes.size()) ? in_.defaultScene : 0;
      for (int n : in_.scenes[std::size_t(s)].nodes) {
        if (n < 0 || n >= static_cast<int>(out_.nodes_.size())) Fail("the scene names a missing node");
        out_.scene_.push_back(n);
      }
    } else {  // no scene: every node that is nobody's child
      std::vector<bool> child(out_.nodes_.size(), false);
      for (const auto& n : out_.nodes_)
        for (int c : n.children) child[std::size_t(c)] = true;
      for (std::size_t i = 0; i < child.size(); ++i)
        if (!child[i]) out_.scene_.push_back(static_cast<int>(i));
    }
    // A tree: every node reached at most once from the scene (no cycles, no shared nodes).
    std::vector<bool> seen(out_.nodes_.size(), false);
    // An explicit stack visits everything below the scene's roots. Nodes outside the scene are not
    // checked, and Bounds and Instantiate do not visit them either.
    std::vector<int> stack(out_.scene_.begin(), out_.scene_.end());
    while (!stack.empty()) {
      int n = stack.back();
      stack.pop_back();
      // Also catches a root listed twice or one that is another node's child. Passing this test is
      // what lets the recursive walks below come to an end.
      if (seen[std::size_t(n)]) Fail("node " + out_.nodes_[std::size_t(n)].name + " is reached twice (a cycle or a shared node)");
      seen[std::size_t(n)] = true;
      for (int c : out_.nodes_[std::size_t(n)].children) stack.push_back(c);
    }
  }

  const tinygltf::Model& in_;
  GltfModel& out_;
  bool images_;
};

std::shared_ptr<GltfModel> GltfModel::Load(const fs::path& file, std::string& error) { return Load(file, error, Options{}); }

std::shared_ptr<GltfModel> GltfModel::Load(const fs::path& file, std::string& error, const Options& options) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(file, bytes, error)) return nullptr;
  // The path serves as the label in error messages, and its folder as the limit for side files.
  return FromMemory(bytes, file.string(), file.parent_path(), error, options);
}

std::shared_ptr<GltfModel> GltfModel::FromMemory(const std::vector<unsigned char>& bytes, const std::string& label,
                                                 const fs::path& folder, std::string& error, const Options& options) {
  tinygltf::TinyGLTF loader;
  // Lives on this stack frame and is handed to the callbacks by address, so the parsing has to
  // finish before this function returns.
  Folder root{folder.empty() ? fs::path() : fs::absolute(folder)};
  loader.SetFsCallbacks({&FsExists, &FsExpand, &FsRead, &FsWrite, &root});
  if (!options.decodeImages) loader.SetImageLoader(&SkipImage, nullptr);
  tinygltf::Model parsed;
  std::string err, warn;
  // Binary glTF files begin with these four letters; anything else is parsed as JSON text.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  // tinygltf takes the length as an unsigned int, so a larger size must be refused before the cast
  // would cut it short.
  if (bytes.size() > 0xffffffffu) {
    error = label + ": too large";
    return nullptr;
  }
  const auto size = static_cast<unsigned>(bytes.size());
  std::string base = root.root.string();
  bool ok = binary ? loader.LoadBinaryFromMemory(&parsed, &err, &warn, bytes.data(), size, base)
                   : loader.LoadASCIIFromString(&parsed, &err, &warn, reinterpret_cast<const char*>(bytes.data()), size, base);
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    // The parser may fail without a message, so there is a general one to fall back on.
    error = label + ": " + (err.empty() ? std::string("not a glTF 2.0 file") : err);
    return nullptr;
  }
  // The reader copies or converts all it needs, so `parsed` can go when this function returns. If
  // reading fails, the half-filled model goes with it.
  auto model = std::make_shared<GltfModel>();
  GltfReader reader(parsed, *model, options.decodeImages);
  if (!reader.Read(error)) {
    error = label + ": " + error;
    return nullptr;
  }
  return model;
}

// Names need not be unique in glTF: the lowest index wins, and -1 means no match.
int GltfModel::FindNode(const std::string& name) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool GltfModel::Bounds(glm::vec3& min, glm::vec3& max) const {
  bool any = false;
  // Starts inside out, with the largest value as minimum and its negative as maximum, so the first
  // vertex sets both.
  min = glm::vec3(std::numeric_limits<float>::max());
  max = -min;
  // A `std::function`, because a lambda cannot call itself by name otherwise.
  std::function<void(int, const glm::mat4&)> walk = [&](int index, const glm::mat4& parent) {
    const GltfNode& n = nodes_[std::size_t(index)];
    // Scale acts first, then rotation, then translation, then the parent's matrix, so points end
    // up in the space of the model's root.
    glm::mat4 m = glm::translate(parent, n.position) * glm::mat4_cast(n.rotation) * glm::scale(glm::mat4(1), n.scale);
    if (n.mesh >= 0)
      for (const GltfPart& part : meshes_[std::size_t(n.mesh)])
        for (const glm::vec3& v : part.mesh->vertices) {
          glm::vec3 p(m * glm::vec4(v, 1));
          min = glm::min(min, p);
          max = glm::max(max, p);
          any = true;
        }
    for (int c : n.children) walk(c, m);
  };
  for (int n : scene_) walk(n, glm::mat4(1));
  // Without a single vertex the extreme starting values must not leak out, so both corners become
  // zero and the result is false.
  if (!any) min = max = glm::vec3(0);
  return any;
}

// Creates a root with the given name and hangs the scene's nodes below it. Renderers point at the
// model's own meshes and textures rather than copies, so a change to one shows in every instance.
GameObject* GltfModel::Instantiate(const std::string& name, Transform* parent) const {
  GameObject* root = GameObject::Create(name, parent);
  auto paint = [this](MeshRenderer* r, const GltfPart& part) {
    r->mesh = part.mesh;
    if (part.material < 0) {  // glTF's default material: white, fully rough, not metal
      r->color = glm::vec4(1);
      r->metallic = 0;
      r->roughness = 1;
      // Stops before `materials_` would be indexed with a negative number. The fields not set here
      // keep MeshRenderer's defaults.
      return;
    }
    const GltfMaterial& m = materials_[std::size_t(part.material)];
    r->color = m.baseColor;
    r->baseColorTexture = m.baseColorTexture;
    r->metallic = m.metallic;
    r->roughness = m.roughness;
    r->emissive = m.emissive;
    r->doubleSided = m.doubleSided;
    r->alphaMode = m.alphaMode;
    r->alphaCutoff = m.alphaCutoff;
  };
  std::function<void(int, Transform*)> build = [&](int index, Transform* into) {
    const GltfNode& n = nodes_[std::size_t(index)];
    GameObject* go = GameObject::Create(n.name, into);
    Transform& t = go->transform();
    // Local values, because node poses in glTF are relative to the parent.
    t.SetLocalPosition(n.position);
    t.SetLocalRotation(n.rotation);
    t.SetLocalScale(n.scale);
    if (n.mesh >= 0) {
      const auto& parts = meshes_[std::size_t(n.mesh)];
      // One part draws on the node itself; more get a child each ("Body#1", "Body#2").
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // Counting starts at 0. The extra objects sit under the node with no pose set here, and
        // are made before the node's real children.
        GameObject* holder = parts.size() == 1 ? go : GameObject::Create(n.name + "#" + std::to_string(i), &t);
        paint(holder->AddComponent<MeshRenderer>(), parts[i]);
      }
    }
    for (int c : n.children) build(c, &t);
  };
  for (int n : scene_) build(n, &root->transform());
  return root;
}

// Searches depth first: a child's own name, then everything below it, then its next sibling. The
// first match in that order wins, even if a later sibling matches at a shallower level. The root's
// own name is not tested.
GameObject* FindModelPart(const Transform& root, std::string_view name) {
  for (Transform* child : root.children()) {
    if (child->gameObject()->name() == name) return child->gameObject();
    if (GameObject* deeper = FindModelPart(*child, name)) return deeper;
  }
  return nullptr;
}
