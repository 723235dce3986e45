// The model generator: writes the catalogue's cars, drivers and wheels as binary glTF files.
//
//   airtime-modelgen --catalog <content>/catalog --out <build>/content/models
//
// Cars go to cars/car_<id>.glb, drivers to characters/char_<id>.glb and wheels to
// wheels/wheel_<id>.glb, one for every id in cars.json, characters.json and wheels.json. Wheel
// sizes come from car_tuning.json. The output is the same on every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Parts.h"

namespace fs = std::filesystem;

namespace {

// The third argument to parse turns exceptions off, so malformed text comes back as a discarded
// value and ends in a message and false instead of a throw.
bool ReadJson(const fs::path& file, nlohmann::json& out) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "airtime-modelgen: cannot read %s\n", file.string().c_str());
    return false;
  }
  out = nlohmann::json::parse(in, nullptr, false);
  if (out.is_discarded()) {
    std::fprintf(stderr, "airtime-modelgen: %s is not valid JSON\n", file.string().c_str());
    return false;
  }
  return true;
}

// Entries without an integer id are skipped, and a table without an itemDatas array gives an empty
// list, so main writes nothing for it and reports no error. Order and duplicates are kept.
std::vector<int> Ids(const nlohmann::json& table) {
  std::vector<int> ids;
  if (table.contains("itemDatas") && table["itemDatas"].is_array())
    for (const auto& item : table["itemDatas"])
      if (item.contains("id") && item["id"].is_number_integer()) ids.push_back(item["id"].get<int>());
  return ids;
}

// The error_code overload keeps a failed directory creation from throwing. ec is not read
// afterwards: success or failure is whatever WriteGlb returns.
bool Write(const Model& model, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::string error;
  if (!WriteGlb(model, file.string(), error)) {
    std::fprintf(stderr, "airtime-modelgen: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path catalog, out;
  // Arguments are taken in pairs. A last flag without a value is ignored, an unknown flag is
  // skipped along with its value, and a repeated flag keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--catalog") catalog = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
  }
  // Exit code 2 means bad usage; 1 means a file could not be read or written.
  if (catalog.empty() || out.empty()) {
    std::fprintf(stderr, "usage: airtime-modelgen --catalog DIR --out DIR\n");
    return 2;
  }
  nlohmann::json cars, characters, wheels, tuning;
  if (!ReadJson(catalog / "cars.json", cars) || !ReadJson(catalog / "characters.json", characters) ||
      !ReadJson(catalog / "wheels.json", wheels) || !ReadJson(catalog / "car_tuning.json", tuning))
    return 1;
  std::map<int, WheelSize> sizes;
  if (tuning.contains("wheels") && tuning["wheels"].is_array())
    for (const auto& w : tuning["wheels"])
      if (w.contains("id") && w["id"].is_number_integer())
        sizes[w["id"].get<int>()] = {w.value("radius", 0.33f), w.value("width", 0.22f)};
  // Testing with count first keeps the lookup from inserting an entry for an unknown id, which
  // gets a default WheelSize instead.
  auto size = [&sizes](int id) { return sizes.count(id) ? sizes[id] : WheelSize{}; };

  // Every car is built with the size of wheel 0, whatever its own id. The first failed write stops
  // the run, and files already written stay.
  for (int id : Ids(cars))
    if (!Write(MakeCar(id, size(0)), out / "cars" / ("car_" + std::to_string(id) + ".glb"))) return 1;
  for (int id : Ids(characters))
    if (!Write(MakeDriver(id), out / "characters" / ("char_" + std::to_string(id) + ".glb"))) return 1;
  for (int id : Ids(wheels)) {
    // A fresh Model for each id keeps one wheel's data out of the next file.
    Model model;
    ModelNode wheel = MakeWheel(model, id, size(id));
    model.roots.push_back(wheel);
    if (!Write(model, out / "wheels" / ("wheel_" + std::to_string(id) + ".glb"))) return 1;
  }
  return 0;
}
