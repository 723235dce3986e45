#include "platform/store/Storage.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace {

struct Db {
  sqlite3* handle = nullptr;
  std::string path;
  // Settings are read often (every volume change, every ad check); keep them in memory.
  std::map<std::string, std::variant<int, float, std::string>> settings;
  bool cacheLoaded = false;
};

std::recursive_mutex& Mutex() {
  static std::recursive_mutex m;
  return m;
}

Db& D() {
  static Db db;
  return db;
}

void Exec(sqlite3* h, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw StoreError(std::string("database error: ") + msg);
  }
}

class Statement {
 public:
  Statement(sqlite3* h, const char* sql) {
    if (sqlite3_prepare_v2(h, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("database error: ") + sqlite3_errmsg(h));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Bind(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("database error: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  std::string Text(int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void CreateSchema(sqlite3* h) {
  Exec(h,
       "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL);"
       "CREATE TABLE IF NOT EXISTS records (key TEXT PRIMARY KEY, value TEXT NOT NULL);");
}

sqlite3* Handle() {
  Db& d = D();
  if (!d.handle) Storage::OpenInMemory();
  return d.handle;
}

void LoadCache() {
  Db& d = D();
  if (d.cacheLoaded) return;
  d.settings.clear();
  Statement st(Handle(), "SELECT key, type, value FROM settings");
  while (st.Step()) {
    std::string key = st.Text(0), type = st.Text(1), value = st.Text(2);
    try {
      if (type == "int") d.settings[key] = std::stoi(value);
      else if (type == "float") d.settings[key] = std::stof(value);
      else d.settings[key] = value;
    } catch (const std::exception&) {
      Log::Warning("SettingsStore: ignoring unreadable value under \"" + key + "\"");
    }
  }
  d.cacheLoaded = true;
}

void Write(const std::string& key, const char* type, const std::string& value) {
  Statement st(Handle(), "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
  st.Bind(1, key);
  st.Bind(2, type);
  st.Bind(3, value);
  st.Step();
}

std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

void Storage::Open(const std::string& path) {
  std::lock_guard lock(Mutex());
  Close();
  namespace fs = std::filesystem;
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  sqlite3* h = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
  auto fail = [&](const std::string& why) {
    if (h) sqlite3_close(h);
    throw StoreError("cannot open the data store " + path + ": " + why);
  };
  if (rc != SQLITE_OK) fail(h ? sqlite3_errmsg(h) : "out of memory");
  if (exists) {
    // Check before anything writes to it: a damaged file is kept as it is for recovery.
    char* err = nullptr;
    std::string result;
    rc = sqlite3_exec(h, "PRAGMA quick_check", [](void* out, int, char** v, char**) {
      *static_cast<std::string*>(out) = v[0] ? v[0] : "";
      return 0;
    }, &result, &err);
    if (rc != SQLITE_OK || result != "ok") {
      std::string why = err ? err : result;
      sqlite3_free(err);
      fail("the file is damaged or is not a database (" + why + ")");
    }
    if (sqlite3_db_readonly(h, "main") == 1) fail("the file is read-only");
    rc = sqlite3_exec(h, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string why = err ? err : "locked";
      sqlite3_free(err);
      fail("the file cannot be written (" + why + ")");
    }
  }
  try {
    Exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    CreateSchema(h);
  } catch (const StoreError& e) {
    fail(e.what());
  }
  D().handle = h;
  D().path = path;
  D().cacheLoaded = false;
}

void Storage::OpenInMemory() {
  std::lock_guard lock(Mutex());
  Close();
  sqlite3* h = nullptr;
  if (sqlite3_open(":memory:", &h) != SQLITE_OK) throw StoreError("cannot open an in-memory store");
  CreateSchema(h);
  D().handle = h;
  D().path = ":memory:";
  D().cacheLoaded = false;
}

void Storage::Close() {
  std::lock_guard lock(Mutex());
  Db& d = D();
  if (d.handle) sqlite3_close(d.handle);
  d.handle = nullptr;
  d.path.clear();
  d.settings.clear();
  d.cacheLoaded = false;
}

const std::string& Storage::path() { return D().path; }

int SettingsStore::GetInt(const std::string& key, int def) {
  std::lock_guard lock(Mutex());
  LoadCache();
  auto it = D().settings.find(key);
  if (it == D().settings.end()) return def;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return def;
}

float SettingsStore::GetFloat(const std::string& key, float def) {
  std::lock_guard lock(Mutex());
  LoadCache();
  auto it = D().settings.find(key);
  if (it == D().settings.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) {
  std::lock_guard lock(Mutex());
  LoadCache();
  auto it = D().settings.find(key);
  if (it == D().settings.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return def;
}

void SettingsStore::SetInt(const std::string& key, int value) {
  std::lock_guard lock(Mutex());
  LoadCache();
  Write(key, "int", std::to_string(value));
  D().settings[key] = value;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(Mutex());
  LoadCache();
  Write(key, "float", FloatText(value));
  D().settings[key] = value;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(Mutex());
  LoadCache();
  Write(key, "string", value);
  D().settings[key] = value;
}

bool SettingsStore::HasKey(const std::string& key) {
  std::lock_guard lock(Mutex());
  LoadCache();
  return D().settings.count(key) > 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(Mutex());
  LoadCache();
  Statement st(Handle(), "DELETE FROM settings WHERE key = ?1");
  st.Bind(1, key);
  st.Step();
  D().settings.erase(key);
}

void SettingsStore::DeleteAll() {
  std::lock_guard lock(Mutex());
  Exec(Handle(), "DELETE FROM settings");
  D().settings.clear();
  D().cacheLoaded = true;
}

std::vector<SettingsStore::Entry> SettingsStore::All() {
  std::lock_guard lock(Mutex());
  std::vector<Entry> out;
  Statement st(Handle(), "SELECT key, type, value FROM settings ORDER BY key");
  while (st.Step()) out.push_back({st.Text(0), st.Text(1), st.Text(2)});
  return out;
}

bool RecordStore::Exists(const std::string& key) { return Load(key).has_value(); }

std::optional<std::string> RecordStore::Load(const std::string& key) {
  std::lock_guard lock(Mutex());
  Statement st(Handle(), "SELECT value FROM records WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

void RecordStore::Save(const std::string& key, const std::string& text) {
  std::lock_guard lock(Mutex());
  Statement st(Handle(), "INSERT INTO records(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  st.Bind(1, key);
  st.Bind(2, text);
  st.Step();
}

void RecordStore::Delete(const std::string& key) {
  std::lock_guard lock(Mutex());
  Statement st(Handle(), "DELETE FROM records WHERE key = ?1");
  st.Bind(1, key);
  st.Step();
}

std::vector<std::string> RecordStore::Keys() {
  std::lock_guard lock(Mutex());
  std::vector<std::string> out;
  Statement st(Handle(), "SELECT key FROM records ORDER BY key");
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

void RecordStore::DeleteAll() {
  std::lock_guard lock(Mutex());
  Exec(Handle(), "DELETE FROM records");
}
