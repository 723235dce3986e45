#include <filesystem>
#include <unordered_map>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/UiImGui.h"

namespace {

// OpenGL textures, made only while drawing on the desktop (a GL context is current then).
UiTexture GlUpload(const unsigned char* rgba, int width, int height) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return {static_cast<std::uintptr_t>(id), width, height};
}

void GlRelease(const UiTexture& t) {
  auto id = static_cast<GLuint>(t.id);
  if (id) glDeleteTextures(1, &id);
}

struct Entry {
  UiTexture texture;
  bool ok = false;
  unsigned lastDrawn = 0;  // the interface frame that last drew it
};

// Full-screen pictures (the loading screens) are let go once they have not been drawn for a
// few seconds, and read again if shown again; icons stay, they are small and drawn often.
constexpr std::size_t kLargePictureBytes = 1u << 20;
constexpr unsigned kIdleFrames = 180;

struct Cache {
  UiSystem::TextureUploader upload = GlUpload;
  UiSystem::TextureReleaser release = GlRelease;
  std::unordered_map<std::string, Entry> entries;
  unsigned frame = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

Entry Load(const std::string& path) {
  Entry e;
  // Generated pictures (the garage's items) are in the build's content folder.
  std::filesystem::path found = Resources::Locate(path);
  std::string file = (found.empty() ? Resources::ContentPath(path) : found).string();
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    Log::Warning("[UI] Missing picture " + path + " (" + file + ")");
    return e;
  }
  e.texture = TheCache().upload ? TheCache().upload(pixels, w, h) : UiTexture{};
  e.ok = e.texture.id != 0;
  stbi_image_free(pixels);
  if (!e.ok) Log::Warning("[UI] Picture " + path + " could not be uploaded");
  return e;
}

}  // namespace

namespace uiimgui {

const UiTexture* Texture(const std::string& path) {
  auto& entries = TheCache().entries;
  auto it = entries.find(path);
  // A failed load stays in the cache, so its warning is written once.
  if (it == entries.end()) it = entries.emplace(path, Load(path)).first;
  it->second.lastDrawn = TheCache().frame;
  return it->second.ok ? &it->second.texture : nullptr;
}

void EndTextureFrame() {
  Cache& c = TheCache();
  ++c.frame;
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    const Entry& e = it->second;
    bool large = std::size_t(e.texture.width) * e.texture.height * 4 >= kLargePictureBytes;
    if (e.ok && large && c.frame - e.lastDrawn > kIdleFrames) {
      if (c.release) c.release(e.texture);
      it = c.entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace uiimgui

void UiSystem::SetTextureBackend(TextureUploader upload, TextureReleaser release) {
  ReleaseTextures();
  TheCache().upload = upload ? std::move(upload) : UiSystem::TextureUploader(GlUpload);
  TheCache().release = release ? std::move(release) : UiSystem::TextureReleaser(GlRelease);
}

void UiSystem::ReleaseTextures() {
  Cache& c = TheCache();
  for (auto& [path, e] : c.entries)
    if (e.ok && c.release) c.release(e.texture);
  c.entries.clear();
}
