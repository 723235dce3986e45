#pragma once
// The data folder's database: one SQLite file holding the settings store (single values under
// keys) and the record store (whole records as JSON text under keys). Until a file is opened
// both live in memory, which is what tests use.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Storage {
 public:
  static constexpr const char* kFileName = "airtime.db";

  // Opens (or creates) `path`. A file that is not a database, is damaged or cannot be written
  // throws StoreError naming the file and the reason; the file is left exactly as it was.
  static void Open(const std::string& path);
  static void OpenInMemory();
  static void Close();
  static const std::string& path();
};

// Integers, floats and texts under string keys. A read of a missing key, or of a key that holds
// another type, gives the default.
class SettingsStore {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes are already durable; kept for the callers that ask for it.
  static void Save() {}

  struct Entry {
    std::string key;
    std::string type;  // "int", "float" or "string"
    std::string value;
  };
  static std::vector<Entry> All();
};

// The save-game package: a keyed store of records.
class RecordStore {
 public:
  static bool Exists(const std::string& key);
  static std::optional<std::string> Load(const std::string& key);
  // One transaction: a crash leaves the old record or the new one, never half of one.
  static void Save(const std::string& key, const std::string& text);
  static void Delete(const std::string& key);
  static std::vector<std::string> Keys();
  static void DeleteAll();
};
