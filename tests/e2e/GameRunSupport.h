#pragma once
// Helpers for tests that run the real executable: reading its files back, and the display check.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/store/Storage.h"
#include "support/DisplayTests.h"

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The progress record a run left in its data folder (null when there is none).
inline nlohmann::json StoredProgress(const std::string& dataDir) {
  Storage::Open(dataDir + "/" + Storage::kFileName);
  auto text = RecordStore::Load("user_data");
  Storage::Close();
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}
