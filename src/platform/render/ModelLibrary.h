#pragma once
// The game's models by content name ("models/cars/car_3.glb"), each read once and shared by every
// object built from it. Names are relative and stay inside the model folders: the content folder
// first, then the one the build writes next to the executable ("<exe dir>/../content").
//
// Headless runs draw nothing, so they read no model at all: `Get` answers null without touching
// the disk and callers build their plain stand-ins. Each read is logged ("[ModelLibrary] read "
// + name). A file that fails to load is reported once
// (a warning naming the file and the fault) and then answered null from memory.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GltfModel.h"

class ModelLibrary {
 public:
  // False in headless runs (and after SetEnabled(false)).
  static bool Enabled();
  static void SetEnabled(bool enabled) { enabled_ = enabled; }
  static std::shared_ptr<const GltfModel> Get(const std::string& name);
  // Where `name` is found, or empty.
  static std::filesystem::path Locate(const std::string& name);
  // Models read so far (failed ones not counted); tests check that headless runs read none.
  static std::size_t LoadedCount();
  static void Clear();
  static std::vector<std::filesystem::path> SearchFolders();

 private:
  static inline bool enabled_ = true;
};
