#pragma once
// The data folder's database: one SQLite file holding the settings store (single values under
// keys) and the record store (whole records as JSON text under keys). Until a file is opened
// both live in memory, which is what tests use.
//
// Writes never throw. A write the database refuses (the disk is full, an I/O error, the file
// locked by another program) stays in memory, is logged and is tried again with a later write
// once a short pause has passed, on Flush and on Close; reads see it meanwhile. Every commit
// reaches the disk before the write returns (synchronous=FULL), so a finished level's result
// outlives a power cut, not only a crash.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct StoreError : std::runtime_error {
  // `reason` is the cause in a player's words ("the disk is full"); `what` adds the details.
  explicit StoreError(const std::string& what, std::string reason = {})
      : std::runtime_error(what), reason_(reason.empty() ? what : std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class Storage {
 public:
  static constexpr const char* kFileName = "airtime.db";
  // How long a write waits for another program's lock on the file before it counts as failed.
  static constexpr int kBusyTimeoutMs = 2000;
  // After a failed write, later writes stay in memory this long before the database is tried
  // again, so a locked or full disk does not stall every frame.
  static constexpr int kRetryPauseMs = 2000;

  // Full is the game's setting; Normal (a power cut may lose the last commits) is kept for the
  // benchmark that compares the two.
  enum class Sync { Full, Normal };

  // Opens (or creates) `path`. A file that is not a database, is damaged or cannot be written
  // throws StoreError naming the file and the reason (a full disk is named as one); the file is
  // left exactly as it was.
  static void Open(const std::string& path, Sync sync = Sync::Full);
  static void OpenInMemory();
  // Tries the waiting writes once more; what still fails is logged as lost.
  static void Close();
  static const std::string& path();

  // ---- writes that failed ----
  // Tries the waiting writes now, pause or not; true when none is left waiting.
  static bool Flush();
  static bool HasPendingWrites();
  // Why the last write failed, with the database's details; empty after a success.
  static std::string LastWriteError();
  // Called with the cause in a player's words ("the disk is full") when writes start failing
  // (the first failure after a success).
  static inline std::function<void(const std::string& reason)> onWritesFailing;
  // Shortens the lock wait (tests); applies to the open database and later ones.
  static void SetBusyTimeout(int milliseconds);
};

// Integers, floats and texts under string keys. A read of a missing key, or of a key that holds
// another type, gives the default. Reads come from memory and never fail.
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
  // Writes are durable when they return; this retries writes that failed.
  static void Save() { Storage::Flush(); }

  struct Entry {
    std::string key;
    std::string type;  // "int", "float" or "string"
    std::string value;
  };
  // What the file holds (for tools); throws StoreError when it cannot be read.
  static std::vector<Entry> All();
};

// The save-game package: a keyed store of records.
class RecordStore {
 public:
  // Reads throw StoreError when the file cannot be read.
  static bool Exists(const std::string& key);
  static std::optional<std::string> Load(const std::string& key);
  // One transaction: a crash leaves the old record or the new one, never half of one.
  static void Save(const std::string& key, const std::string& text);
  static void Delete(const std::string& key);
  static std::vector<std::string> Keys();
  static void DeleteAll();
};
