#pragma once
// Reads one section of the services settings file field by field.
//
// A field that is missing keeps its default. A field of the wrong kind, or a number outside its
// sane range, also keeps its default, and a problem naming the field (and the range) is noted;
// the other fields of the section still apply. Keys that no field asked for are noted as
// unknown when the reader goes. A problem never quotes a text value: a key may have been put in
// the wrong field.
//
//   std::vector<std::string> problems;
//   SettingsReader ads(root.find("ads"), "ads", problems);
//   ads.Number("loadSeconds", s.loadSeconds, 0, 600);
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class SettingsReader {
 public:
  // `section` may be null (absent: every field keeps its default). `path` names the section in
  // problems ("" for the top level).
  SettingsReader(const nlohmann::json* section, std::string path, std::vector<std::string>& problems,
                 bool noteUnknown = true);
  ~SettingsReader();
  SettingsReader(const SettingsReader&) = delete;
  SettingsReader& operator=(const SettingsReader&) = delete;
  SettingsReader(SettingsReader&& other) noexcept;

  // A nested section.
  SettingsReader Child(const std::string& key);
  // The raw value of a field (null when absent); the field counts as known.
  const nlohmann::json* Find(const std::string& key);
  // Keys this reader must not report as unknown (sections that other readers handle).
  void Skip(const std::string& key) { seen_.insert(key); }

  void Text(const std::string& key, std::string& out);
  void Flag(const std::string& key, bool& out);
  void Number(const std::string& key, double& out, double min, double max);
  void Integer(const std::string& key, int& out, std::int64_t min, std::int64_t max);
  void Integer(const std::string& key, std::int64_t& out, std::int64_t min, std::int64_t max);
  void Integer(const std::string& key, std::uint32_t& out, std::int64_t min, std::int64_t max);
  void OneOf(const std::string& key, std::string& out, std::initializer_list<const char*> allowed);

  // Notes a problem with a field: "<path>: <reason>".
  void Problem(const std::string& key, const std::string& reason);
  std::string Path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool present() const { return object_ != nullptr; }

 private:
  bool WholeNumber(const std::string& key, std::int64_t& out, std::int64_t min, std::int64_t max);

  const nlohmann::json* object_ = nullptr;
  std::string path_;
  std::vector<std::string>* problems_;
  bool noteUnknown_;
  std::set<std::string> seen_;
};

// A number as problems show it (shortest form, no trailing zeros).
std::string SettingsNumberText(double value);

// A JSON parse error as a log may show it: where the text broke and why, never the text it held
// there (a key may sit at that place).
std::string SettingsParseErrorText(const nlohmann::json::exception& e);
