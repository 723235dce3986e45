#pragma once
// What a run of the executable left behind: its log file and the stored progress record.
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/store/Storage.h"

inline std::string ReadRunFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The progress record stored under "user_data" in the data folder (null without one).
inline nlohmann::json StoredProgress(const std::string& dataDir) {
  Storage::Open(dataDir + "/" + Storage::kFileName);
  auto text = RecordStore::Load("user_data");
  Storage::Close();
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}
