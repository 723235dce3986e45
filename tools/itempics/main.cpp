// The garage's item pictures: every car, driver and wheel of the catalogue drawn from its model.
//
//   airtime-itempics --catalog <content>/catalog --models DIR [--models DIR ...] --out DIR [--size N]
//
// Each item of cars.json, characters.json and wheels.json is drawn from the model the game
// shows for it (models/cars/car_<id>.glb, models/characters/char_<id>.glb,
// models/wheels/wheel_<id>.glb, looked for in the --models folders in order, as the game looks
// in its content folder before the built one) and written to <out>/<its itemAvatar>. An item
// without a model, a model that does not read or has nothing to draw, or a picture name that
// leaves the output folder stops the run with exit 1 and the reason. The output is the same on
// every run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ItemShot.h"
#include "platform/render/GltfModel.h"
#include "platform/render/ImageConversion.h"

namespace fs = std::filesystem;

namespace {

struct Kind {
  const char* table;   // in the catalogue folder
  const char* models;  // model name before the id
  ShotKind shot;
};

constexpr Kind kKinds[] = {
    {"cars.json", "models/cars/car_", ShotKind::Car},
    {"characters.json", "models/characters/char_", ShotKind::Driver},
    {"wheels.json", "models/wheels/wheel_", ShotKind::Wheel},
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "airtime-itempics: %s\n", message.c_str());
  return false;
}

bool ReadJson(const fs::path& file, nlohmann::json& out) {
  std::ifstream in(file);
  if (!in) return Fail("cannot read " + file.string());
  out = nlohmann::json::parse(in, nullptr, false);
  if (out.is_discarded()) return Fail(file.string() + " is not valid JSON");
  return true;
}

// A picture name stays below the output folder and is a PNG.
bool SafePictureName(const fs::path& name) {
  if (name.empty() || name.is_absolute() || name.extension() != ".png") return false;
  for (const auto& part : name)
    if (part == "..") return false;
  return true;
}

struct Options {
  fs::path catalog, out;
  std::vector<fs::path> models;
  int size = 256;
};

bool DrawItem(const Options& o, const Kind& kind, int id, const std::string& picture) {
  if (!SafePictureName(picture))
    return Fail(std::string(kind.table) + ": item " + std::to_string(id) +
                " has a picture name that is not a PNG inside the content folder");
  std::string name = kind.models + std::to_string(id) + ".glb";
  fs::path file;
  std::error_code ec;
  for (const fs::path& folder : o.models)
    if (fs::is_regular_file(folder / name, ec)) {
      file = folder / name;
      break;
    }
  if (file.empty()) return Fail("no model " + name + " for " + picture);
  std::string error;
  GltfModel::Options read;
  auto model = GltfModel::Load(file, error, read);
  if (!model) return Fail(error);
  ShotOptions shot;
  shot.size = o.size;
  std::vector<unsigned char> rgba = RenderItem(*model, kind.shot, shot);
  if (rgba.empty()) return Fail(file.string() + " has nothing to draw");
  if (!ImageConversion::WritePNG((o.out / picture).string(), rgba, o.size, o.size, error)) return Fail(error);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--catalog") o.catalog = argv[i + 1];
    else if (flag == "--out") o.out = argv[i + 1];
    else if (flag == "--models") o.models.emplace_back(argv[i + 1]);
    else if (flag == "--size") o.size = std::atoi(argv[i + 1]);
  }
  if (o.catalog.empty() || o.out.empty() || o.models.empty() || o.size < 16 || o.size > 2048) {
    std::fprintf(stderr,
                 "usage: airtime-itempics --catalog DIR --models DIR [--models DIR ...] --out DIR [--size 16..2048]\n");
    return 2;
  }
  int made = 0;
  for (const Kind& kind : kKinds) {
    nlohmann::json table;
    if (!ReadJson(o.catalog / kind.table, table)) return 1;
    if (!table.contains("itemDatas") || !table["itemDatas"].is_array()) {
      Fail(std::string(kind.table) + " has no itemDatas list");
      return 1;
    }
    for (const auto& item : table["itemDatas"]) {
      if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer()) continue;
      nlohmann::json avatar = item.value("itemAvatar", nlohmann::json());
      std::string picture = avatar.is_string() ? avatar.get<std::string>() : "";
      if (picture.empty()) continue;  // an item without a picture shows its name alone
      if (!DrawItem(o, kind, item["id"].get<int>(), picture)) return 1;
      ++made;
    }
  }
  std::printf("airtime-itempics: %d pictures in %s\n", made, o.out.string().c_str());
  return 0;
}
