// The glTF loader on small hand-written files: what a good file gives, and that every kind of
// broken file is refused with a reason and leaves nothing behind.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/GltfModel.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit digits. Missing bytes at the end
// count as zero and their digits become '='. A single byte 0x4D gives 19 and 16, so "TQ==". Empty
// input gives an empty string.
std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// Callers name T themselves, so plain literals such as 0 and 1 are stored as 4-byte floats or
// 2-byte indices. The bytes are copied in the machine's own order, and glTF wants little-endian,
// so this relies on a little-endian machine.
template <typename T>
void Append(std::vector<unsigned char>& buffer, std::initializer_list<T> values) {
  for (T v : values) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    buffer.insert(buffer.end(), bytes, bytes + sizeof(T));
  }
}

// One triangle in glTF's axes: (0,0,0), (1,0,0), (0,1,0), facing +Z (counter-clockwise seen from
// +Z), with normals, a red-green-blue vertex colour each, uvs and 16-bit indices.
// Layout: positions 0..36, normals 36..72, colours 72..108, uvs 108..132, indices 132..138.
std::vector<unsigned char> TriangleBuffer() {
  std::vector<unsigned char> b;
  Append<float>(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  Append<float>(b, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  Append<float>(b, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  Append<float>(b, {0, 0, 1, 0, 0, 1});
  Append<std::uint16_t>(b, {0, 1, 2});
  // Two bytes of padding after the indices bring 138 up to the 140 that the JSON declares as
  // byteLength.
  b.resize(140, 0);
  return b;
}

// The parts of a glTF file that tests want to vary, kept as pieces of JSON text. The defaults make
// a valid file; a test changes a field or two and calls Json. The pieces are pasted in unescaped
// and unchecked, which is what lets a test write a broken file.
struct Fixture {
  std::string buffer = "data:application/octet-stream;base64," + Base64(TriangleBuffer());
  // Three 2-byte indices fill the 6 bytes of their buffer view exactly, so any larger count runs
  // past it.
  std::string indicesCount = "3";
  std::string positionCount = "3";
  // The scene always starts at node 0, so a replacement must keep its root first. The quaternion
  // is in x, y, z, w order: a quarter turn about Y.
  std::string nodes =
      R"([{"name": "Root", "translation": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068], "children": [1]},
          {"name": "Tri", "mesh": 0}])";
  std::string material = "0";
  std::string images = "[]";
  std::string textures = "[]";
  // Goes inside pbrMetallicRoughness after its last field, so a value must begin with a comma.
  std::string baseTexture;
  std::string alpha;  // extra material fields, e.g. `, "alphaMode": "MASK"`
  // The numbers are positions in the accessor list in Json. Dropping an attribute leaves its
  // accessor there, unused.
  std::string attributes = R"("POSITION": 0, "NORMAL": 1, "COLOR_0": 2, "TEXCOORD_0": 3)";
  // glTF's number for a plain triangle list.
  std::string mode = "4";

  std::string Json() const {
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" + nodes +
           R"(, "meshes": [{"primitives": [{"attributes": {)" + attributes + R"(}, "indices": 4, "mode": )" + mode + R"(, "material": )" + material +
           R"(}]}],
      "materials": [{"name": "Paint", "doubleSided": true)" + alpha + R"(, "emissiveFactor": [0.2140411, 0, 0],
                     "pbrMetallicRoughness": {"baseColorFactor": [0.2140411, 1, 0, 1], "metallicFactor": 0.25,
                                              "roughnessFactor": 0.5)" +
           baseTexture + R"(}}],
      "images": )" + images + R"(, "textures": )" + textures + R"(,
      "buffers": [{"byteLength": 140, "uri": ")" + buffer + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 132}, {"buffer": 0, "byteOffset": 132, "byteLength": 6}],
      "accessors": [
        {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": )" + positionCount + R"(, "type": "VEC3",
         "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 0, "byteOffset": 108, "componentType": 5126, "count": 3, "type": "VEC2"},
        {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": )" + indicesCount + R"(, "type": "SCALAR"}]})";
  }
};

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The name given here is what errors are expected to mention. With the buffer inside a data URI no
// folder is needed, so it may stay empty.
std::shared_ptr<GltfModel> FromText(const std::string& text, std::string& error, const fs::path& folder = {}) {
  return GltfModel::FromMemory(Bytes(text), "fixture.gltf", folder, error, {});
}

class GltfModelTest : public EngineTest {};

TEST_F(GltfModelTest, ATriangleComesInMirroredIntoTheEngineAxesAndStillFacesOut) {
  std::string error;
  auto model = FromText(Fixture().Json(), error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->meshes().size(), 1u);
  const Mesh& m = *model->meshes()[0][0].mesh;
  ASSERT_EQ(m.vertices.size(), 3u);
  // Mirroring negates x, so the second corner (1, 0, 0) arrives as (-1, 0, 0).
  EXPECT_EQ(m.vertices[1], glm::vec3(-1, 0, 0));  // glTF's +X is the engine's left
  ASSERT_EQ(m.indices.size(), 3u);
  // Mirroring also turns the winding round: the corners in file order would now give a cross
  // product of (0, 0, -1), against the normal. The test passes only if the loader reorders the
  // indices to make up for it.
  glm::vec3 a = m.vertices[m.indices[0]], b = m.vertices[m.indices[1]], c = m.vertices[m.indices[2]];
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[0]), 0) << "the engine's winding: cross along the normal";
  EXPECT_EQ(m.normals[0], glm::vec3(0, 0, 1));
  ASSERT_EQ(m.uvs.size(), 3u);
  // The texture coordinates come through as written, with v not flipped.
  EXPECT_EQ(m.uvs[2], glm::vec2(0, 1));
  ASSERT_EQ(m.colors.size(), 3u);
  EXPECT_NEAR(m.colors[0].r, 1, 1e-5f);
  EXPECT_EQ(m.colors[0].g, 0);
}

TEST_F(GltfModelTest, MaterialsAndTheNodeTreeBecomeObjectsWithRenderers) {
  std::string error;
  auto model = FromText(Fixture().Json(), error);
  ASSERT_TRUE(model) << error;
  // Instantiate puts the file's nodes under a new object of the given name, so "Root" from the
  // file is its child and not the returned object itself.
  GameObject* root = model->Instantiate("Thing");
  ASSERT_EQ(root->transform().childCount(), 1);
  GameObject* node = root->transform().GetChild(0)->gameObject();
  EXPECT_EQ(node->name(), "Root");
  EXPECT_EQ(node->transform().localPosition(), glm::vec3(-1, 2, 3));
  // A quarter turn about +Y in glTF is a quarter turn the other way in the mirrored axes.
  glm::vec3 forward = node->transform().localRotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, -1, 1e-5f);
  GameObject* tri = FindModelPart(root->transform(), "Tri");
  ASSERT_TRUE(tri);
  auto* r = tri->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mesh, model->meshes()[0][0].mesh) << "instances share the mesh";
  // Linear 0.214 is display 0.5.
  EXPECT_NEAR(r->color.r, 0.5f, 0.01f);
  EXPECT_NEAR(r->color.g, 1, 1e-5f);
  EXPECT_EQ(r->color.a, 1);
  // The emissive colour goes through the same linear to display conversion as the base colour,
  // while the metallic and roughness values below are taken over unchanged.
  EXPECT_NEAR(r->emissive.r, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(r->metallic, 0.25f);
  EXPECT_FLOAT_EQ(r->roughness, 0.5f);
  EXPECT_TRUE(r->doubleSided);
  // Colours are per instance: painting one leaves the next alone.
  r->color = glm::vec4(0, 0, 1, 1);
  // Made after the first instance was painted blue. Green is still 1 here, so the paint did not
  // reach the model's own material.
  GameObject* other = model->Instantiate("Other");
  EXPECT_NEAR(FindModelPart(other->transform(), "Tri")->GetComponent<MeshRenderer>()->color.g, 1, 1e-5f);
  glm::vec3 lo, hi;
  // The only rotation is about Y, which leaves heights alone, so the triangle is still 1 tall. lo
  // and hi start out unset and may be read only after this succeeds.
  ASSERT_TRUE(model->Bounds(lo, hi));
  EXPECT_NEAR(hi.y - lo.y, 1, 1e-5f);
}

TEST_F(GltfModelTest, TheAlphaModeBecomesACutOutOrABlendOnTheRenderers) {
  // A file without alphaMode means opaque, and a missing cutoff means 0.5, as the glTF standard
  // lays down. The cutoff is checked in every case, even where the mode makes no use of it.
  struct Case {
    const char* fields;
    AlphaMode mode;
    float cutoff;
  } cases[] = {
      {"", AlphaMode::Opaque, 0.5f},
      {R"(, "alphaMode": "OPAQUE")", AlphaMode::Opaque, 0.5f},
      {R"(, "alphaMode": "MASK")", AlphaMode::Cutout, 0.5f},
      {R"(, "alphaMode": "MASK", "alphaCutoff": 0.3)", AlphaMode::Cutout, 0.3f},
      {R"(, "alphaMode": "BLEND")", AlphaMode::Blend, 0.5f},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.alpha = c.fields;
    std::string error;
    auto model = FromText(f.Json(), error);
    ASSERT_TRUE(model) << c.fields << ": " << error;
    auto* r = FindModelPart(model->Instantiate("Thing")->transform(), "Tri")->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->alphaMode, c.mode) << c.fields;
    EXPECT_FLOAT_EQ(r->alphaCutoff, c.cutoff) << c.fields;
  }
}

TEST_F(GltfModelTest, ABaseColourImageIsDecodedIntoATextureUnlessImagesAreSkipped) {
  // Four pixels: red, green, blue and a white one with alpha 128. The exact comparison further
  // down shows that the alpha survives and the colours are not multiplied by it.
  std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::vector<unsigned char> png = ImageConversion::EncodeToPNG(rgba, 2, 2);
  Fixture f;
  f.images = R"([{"uri": "data:image/png;base64,)" + Base64(png) + R"("}])";
  f.textures = R"([{"source": 0, "sampler": 0}])";
  f.baseTexture = R"(, "baseColorTexture": {"index": 0})";
  std::string json = f.Json();
  // The last closing brace ends the top-level object, so inserting before it adds samplers as one
  // more top-level field.
  json.insert(json.rfind('}'), R"(, "samplers": [{"wrapS": 33071, "wrapT": 33071}])");
  std::string error;
  auto model = FromText(json, error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->textures().size(), 1u);
  const Texture& t = *model->textures()[0];
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.height, 2);
  EXPECT_EQ(t.rgba, rgba);
  // A base colour image holds display colours, so its texture has to be marked as sRGB.
  EXPECT_TRUE(t.srgb);
  EXPECT_FALSE(t.repeat) << "clamped by its sampler";
  GameObject* root = model->Instantiate("Textured");
  EXPECT_EQ(FindModelPart(root->transform(), "Tri")->GetComponent<MeshRenderer>()->baseColorTexture, model->textures()[0]);

  // The same JSON with image decoding switched off. The model must still load, with no textures
  // and a material that points to none, although the file names an image.
  auto bare = GltfModel::FromMemory(Bytes(json), "fixture.gltf", {}, error, {false});
  ASSERT_TRUE(bare) << error;
  EXPECT_TRUE(bare->textures().empty());
  EXPECT_FALSE(bare->materials()[0].baseColorTexture);
}

TEST_F(GltfModelTest, AMeshWithoutNormalsGetsNormalsFacingOut) {
  Fixture f;
  // Only positions are left, so the normals must be worked out from the triangle, after mirroring
  // and in the engine's winding, to end up pointing along +Z.
  f.attributes = R"("POSITION": 0)";
  std::string error;
  auto model = FromText(f.Json(), error);
  ASSERT_TRUE(model) << error;
  const Mesh& m = *model->meshes()[0][0].mesh;
  ASSERT_EQ(m.normals.size(), 3u);
  EXPECT_NEAR(m.normals[0].z, 1, 1e-5f);
  // Missing colours and uvs stay empty instead of being filled with defaults.
  EXPECT_TRUE(m.colors.empty());
  EXPECT_TRUE(m.uvs.empty());
}

TEST_F(GltfModelTest, StripsAndFansBecomeTrianglesAndPointsAreLeftOut) {
  // In glTF 5 is a triangle strip, 6 a fan and 0 single points. With three indices a strip and a
  // fan each come to exactly one triangle.
  for (const char* mode : {"5", "6", "0"}) {
    SCOPED_TRACE(mode);
    Fixture f;
    f.mode = mode;
    std::string error;
    auto model = FromText(f.Json(), error);
    ASSERT_TRUE(model) << error;
    const auto& parts = model->meshes()[0];
    // The mesh keeps its place in the list with no parts in it, so a file holding only points
    // still loads.
    if (std::string(mode) == "0") {
      EXPECT_TRUE(parts.empty());
      continue;
    }
    ASSERT_EQ(parts.size(), 1u);
    const Mesh& m = *parts[0].mesh;
    ASSERT_EQ(m.indices.size(), 3u);
    glm::vec3 a = m.vertices[m.indices[0]], b = m.vertices[m.indices[1]], c = m.vertices[m.indices[2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[0]), 0);
  }
}

TEST_F(GltfModelTest, ANodeMatrixIsReadAsItsTransform) {
  Fixture f;
  // glTF matrices are stored column by column, so the last four numbers carry the translation (4,
  // 5, 6), whose x is then mirrored to -4. The 2s on the diagonal are the scale, which stays
  // positive.
  f.nodes = R"([{"name": "Root", "matrix": [2,0,0,0, 0,2,0,0, 0,0,2,0, 4,5,6,1], "children": [1]}, {"name": "Tri", "mesh": 0}])";
  std::string error;
  auto model = FromText(f.Json(), error);
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->nodes()[0].position, glm::vec3(-4, 5, 6));
  EXPECT_NEAR(model->nodes()[0].scale.x, 2, 1e-5f);
}

TEST_F(GltfModelTest, BrokenFilesAreRefusedWithAReasonAndBuildNothing) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // part of the error
  };
  // Starts from the valid fixture and applies one change, so each case is refused for its own
  // defect.
  auto with = [](auto change) {
    Fixture f;
    change(f);
    return f.Json();
  };
  // The last case gives its length of 12 explicitly, because the zero bytes would otherwise end
  // the string early. Its header promises 64 bytes, but only 14 follow in all. In the node cycle,
  // A leads to B and B back to A, so a loader that did not track visited nodes would never finish.
  std::vector<Case> cases = {
      {"not JSON", "{ this is not json", "fixture.gltf"},
      {"no asset version", R"({"scenes": []})", "fixture.gltf"},
      {"index past the vertices", with([](Fixture& f) {
         // Two vertices, but the indices still go up to 2. The other attributes are dropped so
         // that their count of 3 does not clash with the positions and hide the index error.
         f.positionCount = "2";
         f.attributes = R"("POSITION": 0)";
       }), "index past its vertices"},
      {"accessor past its buffer", with([](Fixture& f) { f.indicesCount = "9"; }), "fixture.gltf"},
      {"missing material", with([](Fixture& f) { f.material = "3"; }), "fixture.gltf"},
      {"a node cycle", with([](Fixture& f) { f.nodes = R"([{"name": "A", "children": [1]}, {"name": "B", "mesh": 0, "children": [0]}])"; }),
       "reached twice"},
      {"an image that does not decode", with([](Fixture& f) {
         f.images = R"([{"uri": "data:image/png;base64,AAAAAAAA"}])";
         f.textures = R"([{"source": 0}])";
         f.baseTexture = R"(, "baseColorTexture": {"index": 0})";
       }),
       "fixture.gltf"},
      {"a binary file cut short", std::string("glTF\x02\0\0\0\x40\0\0\0", 12) + "{}", "fixture.gltf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counting Transforms before and after shows that a refused file leaves no objects behind.
    std::size_t objects = GameObject::FindObjectsOfType<Transform>(true).size();
    std::string error;
    auto model = FromText(c.text, error);
    EXPECT_FALSE(model);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(GameObject::FindObjectsOfType<Transform>(true).size(), objects);
  }
}

TEST_F(GltfModelTest, FilesNamedByAGltfMustStayInItsFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "models");
  std::vector<unsigned char> buffer = TriangleBuffer();
  // This buffer is complete and readable, so when outside.gltf is refused, the place of the file
  // is the only thing wrong with it. The temporary stream closes at the end of the statement, so
  // the data is on disk before Load runs.
  std::ofstream(dir.path() / "secret.bin", std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), 140);
  std::ofstream(dir.path() / "models" / "tri.bin", std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), 140);
  Fixture inside;
  inside.buffer = "tri.bin";
  std::ofstream(dir.path() / "models" / "inside.gltf") << inside.Json();
  Fixture outside;
  outside.buffer = "../secret.bin";
  std::ofstream(dir.path() / "models" / "outside.gltf") << outside.Json();

  std::string error;
  // The control case: an equal buffer beside the glTF file loads, so naming a separate file is
  // allowed in itself.
  EXPECT_TRUE(GltfModel::Load(dir.path() / "models" / "inside.gltf", error)) << error;
  EXPECT_FALSE(GltfModel::Load(dir.path() / "models" / "outside.gltf", error));
  EXPECT_NE(error.find("outside.gltf"), std::string::npos) << error;
  EXPECT_FALSE(GltfModel::Load(dir.path() / "models" / "missing.gltf", error));
  EXPECT_NE(error.find("missing.gltf"), std::string::npos) << error;
}

TEST_F(GltfModelTest, TheLibraryReadsEachModelOnceReportsABrokenOneOnceAndReadsNothingHeadless) {
  TempDir dir;
  fs::create_directories(dir.path() / "models");
  std::ofstream(dir.path() / "models" / "tri.gltf") << Fixture().Json();
  std::ofstream(dir.path() / "models" / "broken.glb") << "glTF broken";
  Resources::SetContentDir(dir.path());
  // The library is shared by the whole process, so models cached by earlier tests are dropped
  // before anything is counted.
  ModelLibrary::Clear();
  LogCapture log;

  auto first = ModelLibrary::Get("models/tri.gltf");
  ASSERT_TRUE(first);
  // Both spellings lead to the same stored model, so a path is tidied before it is looked up.
  EXPECT_EQ(ModelLibrary::Get("models/./tri.gltf"), first) << "read once, shared";
  EXPECT_FALSE(ModelLibrary::Get("models/broken.glb"));
  // A failure is remembered as well: the second request returns nothing again but adds no second
  // log line.
  EXPECT_FALSE(ModelLibrary::Get("models/broken.glb"));
  EXPECT_EQ(log.Count("broken.glb"), 1);
  EXPECT_FALSE(ModelLibrary::Get("../outside.glb")) << "names stay inside the model folders";
  // Only tri.gltf counts as loaded; the broken file and the refused name do not.
  EXPECT_EQ(ModelLibrary::LoadedCount(), 1u);

  // Emptied before going headless, so that the Get below has no stored model to fall back on and
  // must refuse by itself.
  ModelLibrary::Clear();
  Application::SetHeadless(true);
  EXPECT_FALSE(ModelLibrary::Enabled());
  EXPECT_FALSE(ModelLibrary::Get("models/tri.gltf"));
  EXPECT_EQ(ModelLibrary::LoadedCount(), 0u);
  Application::SetHeadless(false);

  // Headless mode, the library and the content folder are all shared state, so they are put back
  // for the tests that follow.
  ModelLibrary::Clear();
  Resources::SetContentDir({});
}

}  // namespace
