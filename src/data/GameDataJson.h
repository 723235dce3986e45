#pragma once
// GameData as JSON, keyed by the stored member names in declaration order (base records first):
// {"gameConfig": {"bundleVersion": 999999999, ..., "_timePlayToShowAd": 15, ...},
//  "userData": {"id": "", ..., "_isNew": false, ..., "levelData": {"_process": 0, ...}, ...}}
// Numbers are numbers (non-finite floats as the texts "NaN", "Infinity", "-Infinity"), a null
// text is null and enumerations are their numbers. Used by the save tool and the status log.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/GameData.h"

namespace GameDataJson {

nlohmann::ordered_json ToJson(const GameData& data);
nlohmann::ordered_json ToJson(const GameConfig& config);
nlohmann::ordered_json ToJson(const UserData& user);

// Fills `out` from `json`; members the JSON does not name keep their values. Throws
// std::invalid_argument naming the member whose value does not fit. Returns the paths of
// members it does not know ("userData.nickname"), which are ignored.
std::vector<std::string> FromJson(const nlohmann::json& json, GameData& out);

}  // namespace GameDataJson
