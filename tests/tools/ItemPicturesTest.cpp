// The garage's item pictures, drawn at build time from each catalogue item's model: one for
// every car, driver and wheel, each showing something (not blank, not one flat colour, not the
// same as another item's), the same on every run, and a run that cannot draw an item fails
// naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShippedContent = AIRTIME_CONTENT_DIR;
// The built content lies beside the program folder: /b/bin gives /b/content. The path must not end
// in a slash, as parent_path of /b/bin/ is /b/bin itself.
const fs::path kBuiltContent = fs::path(AIRTIME_BIN_DIR).parent_path() / "content";

// Holds four bytes a pixel, row by row from the top left. At(2, 1) in a picture 256 wide starts at
// byte (256 + 2) * 4 = 1032. At does not check its range, so test ok() first and keep x and y
// inside the picture.
struct Pixels {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  bool ok() const { return w > 0 && h > 0; }
  const unsigned char* At(int x, int y) const { return &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4]; }
};

Pixels Read(const fs::path& file) {
  Pixels p;
  int channels = 0;
  // The final 4 makes stb deliver RGBA whatever the file holds; `channels` receives the file's own
  // count and is not used.
  unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &channels, 4);
  // A fresh value keeps the size at 0 by 0, which is how ok() tells a failed load.
  if (!data) return {};
  p.rgba.assign(data, data + std::size_t(p.w) * std::size_t(p.h) * 4);
  stbi_image_free(data);
  return p;
}

// Every catalogue item's picture name, by table.
std::map<std::string, std::vector<std::string>> ShippedPictures() {
  std::map<std::string, std::vector<std::string>> out;
  for (const char* table : {"cars.json", "characters.json", "wheels.json"}) {
    std::ifstream in(kShippedContent / "catalog" / table);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    // A table gets its entry in `out` only with its first item. An empty table is therefore
    // missing from the map, which the count of three in the first test notices.
    for (const auto& item : json["itemDatas"]) out[table].push_back(item["itemAvatar"].get<std::string>());
  }
  return out;
}

std::string Tool() { return std::string(AIRTIME_BIN_DIR) + "/airtime-itempics"; }

// The order of the two --models folders matters: the first is preferred. By default that is the
// shipped content, with the built models behind it.
ProcessResult RunTool(const fs::path& catalog, const fs::path& out, const fs::path& firstModels = kShippedContent) {
  return RunCommand(Tool() + " --catalog " + catalog.string() + " --models " + firstModels.string() + " --models " +
                    kBuiltContent.string() + " --out " + out.string());
}

void WriteTable(const fs::path& file, const nlohmann::json& items) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // tool started afterwards reads a complete file.
  std::ofstream(file) << nlohmann::json{{"itemDatas", items}}.dump();
}

}  // namespace

TEST(ItemPictures, EveryCatalogueItemHasAPictureThatShowsSomething) {
  auto tables = ShippedPictures();
  ASSERT_EQ(tables.size(), 3u);
  for (const auto& [table, pictures] : tables) {
    ASSERT_FALSE(pictures.empty()) << table;
    // Starts empty for each table, so pictures are compared only with others of the same table.
    std::set<std::vector<unsigned char>> seen;
    for (const std::string& name : pictures) {
      SCOPED_TRACE(name);
      Pixels p = Read(kBuiltContent / name);
      ASSERT_TRUE(p.ok()) << "no picture at " << (kBuiltContent / name);
      EXPECT_EQ(p.w, 256);
      EXPECT_EQ(p.h, 256);
      // The corners are background: clear, so the button shows through.
      for (auto [x, y] : {std::pair{0, 0}, {p.w - 1, 0}, {0, p.h - 1}, {p.w - 1, p.h - 1}})
        EXPECT_EQ(p.At(x, y)[3], 0) << "corner " << x << "," << y;
      int solid = 0;
      std::set<int> shades;
      int darkest = 255, lightest = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          const unsigned char* px = p.At(x, y);
          // Only nearly opaque pixels count. Soft edges blend with the clear background and would
          // add shades the item does not have.
          if (px[3] < 250) continue;
          ++solid;
          // Keeps the top five bits of each channel, so tiny differences mostly fall into one
          // shade. For (200, 100, 50) the parts are 25, 12 and 6, giving 25 * 1024 + 12 * 32 + 6 =
          // 25990.
          shades.insert((px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3));
          // A whole-number brightness from 0 to 255 that weights green most: (200, 100, 50) gives
          // (600 + 600 + 50) / 10 = 125.
          int luma = (px[0] * 3 + px[1] * 6 + px[2]) / 10;
          darkest = std::min(darkest, luma);
          lightest = std::max(lightest, luma);
        }
      // Of the 65536 pixels in a 256 by 256 picture, the bounds below ask for at least 5243 solid
      // ones and at most 62259.
      double share = static_cast<double>(solid) / (p.w * p.h);
      EXPECT_GT(share, 0.08) << "the item fills a good part of the picture";
      EXPECT_LT(share, 0.95) << "and leaves background around it";
      EXPECT_GT(shades.size(), 20u) << "lit and shaded, not one flat colour";
      // With no solid pixel at all the start values remain and the difference is 0 - 255, so an
      // empty picture fails here too.
      EXPECT_GT(lightest - darkest, 60) << "light and shade across the item";
      EXPECT_TRUE(seen.insert(p.rgba).second) << "the same picture as another item of " << table;
    }
  }
}

TEST(ItemPictures, TheToolDrawsOnePicturePerItemAndTheSameEveryRun) {
  TempDir out;
  ProcessResult run = RunTool(kShippedContent / "catalog", out.path());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> expected, written;
  for (const auto& [table, pictures] : ShippedPictures()) expected.insert(pictures.begin(), pictures.end());
  // Names are taken relative to the output folder and with forward slashes, the form the catalogue
  // uses. Comparing whole sets catches both a missing picture and an unexpected extra file.
  for (const auto& entry : fs::recursive_directory_iterator(out.path()))
    if (entry.is_regular_file()) written.insert(fs::relative(entry.path(), out.path()).generic_string());
  EXPECT_EQ(written, expected);
  for (const std::string& name : expected) {
    // Decoded pixels are compared, not file bytes, so only what the picture shows has to match.
    Pixels again = Read(out.path() / name), built = Read(kBuiltContent / name);
    ASSERT_TRUE(again.ok() && built.ok()) << name;
    EXPECT_EQ(again.rgba, built.rgba) << name << " differs from the build's";
  }
}

TEST(ItemPictures, AModelInTheFirstFolderIsDrawnInsteadOfTheBuiltOne) {
  // An artist's car 0 that looks like the built car 3: car 0's picture must show it.
  TempDir dir;
  fs::create_directories(dir.path() / "artist" / "models" / "cars");
  fs::copy_file(kBuiltContent / "models" / "cars" / "car_3.glb", dir.path() / "artist" / "models" / "cars" / "car_0.glb");
  WriteTable(dir.path() / "catalog" / "cars.json",
             nlohmann::json::array({{{"id", 0}, {"itemAvatar", "Textures/Garage/car_0.png"}}}));
  // The other two tables are written out empty, which leaves car 0 as the only item to draw.
  WriteTable(dir.path() / "catalog" / "characters.json", nlohmann::json::array());
  WriteTable(dir.path() / "catalog" / "wheels.json", nlohmann::json::array());
  ProcessResult run = RunTool(dir.path() / "catalog", dir.path() / "out", dir.path() / "artist");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Pixels drawn = Read(dir.path() / "out" / "Textures/Garage/car_0.png");
  Pixels artists = Read(kBuiltContent / "Textures/Garage/car_3.png"), built = Read(kBuiltContent / "Textures/Garage/car_0.png");
  ASSERT_TRUE(drawn.ok() && artists.ok() && built.ok());
  EXPECT_EQ(drawn.rgba, artists.rgba);
  // Guards the check above: if the built pictures of cars 0 and 3 were alike, a match with car 3
  // would prove nothing about which folder was used.
  EXPECT_NE(drawn.rgba, built.rgba);
}

TEST(ItemPictures, AnItemWithoutAModelStopsTheRunNamingTheModel) {
  TempDir dir;
  // Car 0 is an ordinary item and only 4242 lacks a model, so one bad item among good ones must be
  // enough to fail the run.
  WriteTable(dir.path() / "catalog" / "cars.json",
             nlohmann::json::array({{{"id", 0}, {"itemAvatar", "Textures/Garage/car_0.png"}},
                                    {{"id", 4242}, {"itemAvatar", "Textures/Garage/car_4242.png"}}}));
  WriteTable(dir.path() / "catalog" / "characters.json", nlohmann::json::array());
  WriteTable(dir.path() / "catalog" / "wheels.json", nlohmann::json::array());
  ProcessResult run = RunTool(dir.path() / "catalog", dir.path() / "out");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("models/cars/car_4242.glb"), std::string::npos) << run.output;
}

TEST(ItemPictures, APictureNameThatLeavesTheOutputFolderIsRefused) {
  // Three ways to be refused: climbing out with "..", an absolute path, which would replace the
  // output folder when joined to it, and a name that stays inside but does not end in .png.
  for (const char* name : {"../escaped.png", "/tmp/airtime-escaped.png", "Textures/Garage/car_0.txt"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    WriteTable(dir.path() / "catalog" / "cars.json", nlohmann::json::array({{{"id", 0}, {"itemAvatar", name}}}));
    WriteTable(dir.path() / "catalog" / "characters.json", nlohmann::json::array());
    WriteTable(dir.path() / "catalog" / "wheels.json", nlohmann::json::array());
    // Created beforehand because fs::is_empty throws for a path that does not exist, and the tool
    // may stop before making the folder.
    fs::create_directories(dir.path() / "out");
    ProcessResult run = RunTool(dir.path() / "catalog", dir.path() / "out");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // This is where "../escaped.png" would land, one level above `out`.
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.png"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
  }
}
