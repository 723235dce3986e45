#pragma once
// Reads the content catalogue's tables from the content folder ("catalog/*.json") and checks
// them. Every problem is reported as "<file>: <field path>: <what is wrong>", for example
// "content/catalog/cars.json: itemDatas[3].unlockPrice: missing"; a catalogue with any error is
// not to be used.
//
// Enumerations are written by name ("Coins") or by their stored number (1).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Tallowin/CarGameData.h"
#include "data/Tallowin/CarTuningGameData.h"
#include "data/Tallowin/CharacterGameData.h"
#include "data/Tallowin/JumpGameData.h"
#include "data/Tallowin/LevelGameData.h"
#include "data/Tallowin/ModeGameData.h"
#include "data/Tallowin/RampGameData.h"
#include "data/Tallowin/WheelGameData.h"

struct Catalog {
  std::shared_ptr<const Base::Tallowin::CarGameData> carDatas;
  std::shared_ptr<const Base::Tallowin::CharacterGameData> charDatas;
  std::shared_ptr<const Base::Tallowin::LevelGameData> levelRampDatas;
  std::shared_ptr<const Base::Tallowin::RampGameData> rampDatas;
  std::shared_ptr<const Base::Tallowin::ModeGameData> modeDatas;
  std::shared_ptr<const Base::Tallowin::JumpGameData> jumpModeDatas;
  std::shared_ptr<const Base::Tallowin::WheelGameData> wheelDatas;
  std::shared_ptr<const Base::Tallowin::CarTuningGameData> carTuning;
};

struct CatalogLoadResult {
  Catalog catalog;  // every table set, filled with what could be read
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

class CatalogLoader {
 public:
  // Table files, relative to the content folder.
  static constexpr const char* kCars = "catalog/cars.json";
  static constexpr const char* kCharacters = "catalog/characters.json";
  static constexpr const char* kWheels = "catalog/wheels.json";
  static constexpr const char* kLevels = "catalog/levels.json";
  static constexpr const char* kModes = "catalog/modes.json";
  static constexpr const char* kRamp = "catalog/ramp.json";
  static constexpr const char* kJump = "catalog/jump.json";
  static constexpr const char* kCarTuning = "catalog/car_tuning.json";

  // The catalogue's rules beyond each field's type (see CatalogLoader.cpp for the full list):
  // ids unique per table, the starting car 0, drivers 0-2 and wheel 0, the reward cars 1-3, each
  // mode once, season 0, level ids in list order, a Time or Point main mission with one
  // ascending bound per star on every ramp and generic level, one or two sub-missions of
  // distinct kinds, unlock conditions that name existing items, tuning for every car and wheel.
  static constexpr int kStarsPerLevel = 3;
  static constexpr int kMaxSubMissions = 2;  // a season's star total assumes 5 stars per level

  // Reads the tables of the content folder the resources use.
  static CatalogLoadResult Load();
  // Reads the tables under `contentDir`. Errors still name files as "content/catalog/...".
  static CatalogLoadResult Load(const std::filesystem::path& contentDir);
};

// The start-up check: reads and checks every table under `contentDir`. True when the content is
// sound; otherwise false, and `error` says how many problems there are followed by each one on
// its own line ("content/catalog/cars.json: itemDatas[3].unlockPrice: missing"). The game must
// not start on content that fails it.
bool ValidateContent(const std::string& contentDir, std::string& error);
// The same check, keeping the tables it read for the caller (nothing when the content fails).
std::optional<Catalog> LoadCheckedContent(const std::string& contentDir, std::string& error);
