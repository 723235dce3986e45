#pragma once
// A private copy of the shipped catalogue in a fresh folder, made the content folder while it
// lives, so a test can break one table and load the rest unchanged.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Resources.h"
#include "support/TempDir.h"

class ContentCopy {
 public:
  ContentCopy() {
    Resources::SetContentDir({});
    std::filesystem::copy(Resources::ContentPath("catalog"), dir_.path() / "catalog",
                          std::filesystem::copy_options::recursive);
    Resources::SetContentDir(dir_.path());
  }
  ~ContentCopy() { Resources::SetContentDir({}); }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

  // `file` is relative to the content folder, e.g. "catalog/cars.json".
  nlohmann::json Read(const std::string& file) const {
    std::ifstream in(dir_.path() / file);
    return nlohmann::json::parse(in);
  }
  void Write(const std::string& file, const nlohmann::json& value) const { WriteText(file, value.dump(2)); }
  void WriteText(const std::string& file, const std::string& text) const {
    std::ofstream(dir_.path() / file, std::ios::trunc) << text;
  }
  void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& edit) const {
    nlohmann::json value = Read(file);
    edit(value);
    Write(file, value);
  }
  void Remove(const std::string& file) const { std::filesystem::remove(dir_.path() / file); }

 private:
  TempDir dir_;
};
