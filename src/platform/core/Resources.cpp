/*
 * Maps path strings to factories that build game objects, and works out where content files lie on
 * disk. The two halves share no state: templates live in one process-wide map, while the content
 * folder is looked up afresh on each call, so an override applies from the next lookup on. A
 * template must be registered before it can be instantiated.
 */
#include "platform/core/Resources.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

// Built on first use, so registering from another file's static initialiser works; `std::less<>`
// lets a string_view search the map without a temporary string.
std::map<std::string, Resources::Factory, std::less<>>& Factories() {
  static std::map<std::string, Resources::Factory, std::less<>> factories;
  return factories;
}

std::filesystem::path& ContentOverride() {
  static std::filesystem::path dir;
  return dir;
}

}  // namespace

void Resources::Register(const std::string& path, Factory factory) { Factories()[path] = std::move(factory); }

bool Resources::Has(std::string_view path) { return Factories().find(path) != Factories().end(); }

// A plain prefix test, in the map's sorted order: "Car" would also match "Cart/a", "Car/" would
// not.
std::vector<std::string> Resources::PathsUnder(std::string_view folder) {
  std::vector<std::string> out;
  for (auto& [path, f] : Factories())
    if (path.rfind(folder, 0) == 0) out.push_back(path);
  return out;
}

GameObject* Resources::Instantiate(std::string_view path) {
  auto it = Factories().find(path);
  if (it == Factories().end()) {
    Log::Warning("Resources: nothing at \"" + std::string(path) + "\"");
    return nullptr;
  }
  ConstructionScope scope;
  return it->second();
}

void Resources::Clear() { Factories().clear(); }

std::filesystem::path Resources::ContentDir() {
  if (!ContentOverride().empty()) return ContentOverride();
  if (const char* env = std::getenv("AIRTIME_CONTENT"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // The two parent_path calls drop the file name and then its folder: /opt/bin/x gives
    // /opt/share/airtime/content.
    auto installed = exe.parent_path().parent_path() / "share" / "airtime" / "content";
    if (std::filesystem::exists(installed, ec)) return installed;
  }
  return AIRTIME_CONTENT_DIR;
}

// An empty path drops the override and brings the usual lookup back.
void Resources::SetContentDir(std::filesystem::path dir) { ContentOverride() = std::move(dir); }

std::filesystem::path Resources::ContentPath(std::string_view relative) { return ContentDir() / relative; }

std::filesystem::path Resources::Locate(std::string_view relative) {
  std::filesystem::path name(relative);
  if (name.empty() || name.is_absolute()) return {};
  // Whole components are compared, so "a..b" passes and "a/../b" does not.
  for (const auto& part : name)
    if (part == "..") return {};
  std::error_code ec;
  if (std::filesystem::is_regular_file(ContentDir() / name, ec)) return ContentDir() / name;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  auto built = exe.parent_path().parent_path() / "content" / name;
  return std::filesystem::is_regular_file(built, ec) ? built : std::filesystem::path();
}

std::optional<std::string> Resources::ReadText(std::string_view relative) {
  std::ifstream in(ContentPath(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
