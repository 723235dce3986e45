/*
 * Finds model files by relative name and shares one loaded copy among all callers. Get normalises
 * the name into a cache key, Locate checks it and tries the search folders in order, and the
 * outcome, null for a failure, stays cached until Clear.
 */
#include "platform/render/ModelLibrary.h"

#include <map>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace fs = std::filesystem;

namespace {

// Null entries remember files that failed, so each fault is reported once.
std::map<std::string, std::shared_ptr<const GltfModel>>& Cache() {
  static std::map<std::string, std::shared_ptr<const GltfModel>> cache;
  return cache;
}

bool SafeRelative(const fs::path& p) {
  if (p.empty() || p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

bool ModelLibrary::Enabled() { return enabled_ && !Application::isHeadless(); }

std::vector<fs::path> ModelLibrary::SearchFolders() {
  std::vector<fs::path> out{Resources::ContentDir()};
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // For /opt/game/bin/app this adds /opt/game/content; if the link cannot be read, only the first
  // folder is searched.
  if (!ec) out.push_back(exe.parent_path().parent_path() / "content");
  return out;
}

fs::path ModelLibrary::Locate(const std::string& name) {
  fs::path relative(name);
  if (!SafeRelative(relative)) return {};
  std::error_code ec;
  for (const fs::path& folder : SearchFolders())
    if (fs::is_regular_file(folder / relative, ec)) return folder / relative;
  return {};
}

std::shared_ptr<const GltfModel> ModelLibrary::Get(const std::string& name) {
  // Tested before the cache, so a call made while disabled records nothing and a later one can
  // still read the file.
  if (!Enabled()) return nullptr;
  // Spellings such as a//b.glb and a/./b.glb share one entry.
  std::string key = fs::path(name).lexically_normal().generic_string();
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const GltfModel> model;
  fs::path file = Locate(key);
  if (file.empty()) {
    Log::Warning("[ModelLibrary] no model " + key);
  } else {
    std::string error;
    model = GltfModel::Load(file, error);
    if (model) Log::Info("[ModelLibrary] read " + key);
    else Log::Warning("[ModelLibrary] " + error);
  }
  cache[key] = model;
  return model;
}

std::size_t ModelLibrary::LoadedCount() {
  std::size_t n = 0;
  for (const auto& [name, model] : Cache())
    if (model) ++n;
  return n;
}

// Objects still holding a model keep it alive; the next Get reads the file again, even one that
// failed before.
void ModelLibrary::Clear() { Cache().clear(); }
