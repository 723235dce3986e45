/*
 * Stores settings and records in one SQLite database, passing each change through an in-memory
 * list of waiting changes. Setters and deletes go through Write, which edits that list under the
 * lock and lets TryCommit replay it in one transaction; on failure the list stays for a later
 * attempt. Settings are read from a cache filled at opening, while record reads consult the
 * waiting list before the table. One Db and one recursive mutex serve the whole process, and a
 * first use without an open database opens one in memory.
 */
#include "platform/store/Storage.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace {

constexpr const char* kTag = "[Storage] ";

using Value = std::variant<int, float, std::string>;
using Clock = std::chrono::steady_clock;

// Changes the database has not taken yet. A delete-all wipes the table before the keyed
// changes are applied; a key without a value is a delete.
struct Pending {
  bool deleteAllSettings = false;
  // Keyed, so repeated changes to one key collapse into the last: ten volume changes during a
  // failure leave one entry.
  std::map<std::string, std::optional<std::pair<std::string, std::string>>> settings;  // (type, text)
  bool deleteAllRecords = false;
  std::map<std::string, std::optional<std::string>> records;

  bool Empty() const { return !deleteAllSettings && !deleteAllRecords && settings.empty() && records.empty(); }
  std::size_t Count() const {
    return settings.size() + records.size() + (deleteAllSettings ? 1 : 0) + (deleteAllRecords ? 1 : 0);
  }
};

struct Db {
  sqlite3* handle = nullptr;
  std::string path;
  // Settings are read often (every volume change, every ad check); keep them in memory.
  std::map<std::string, Value> settings;
  Pending pending;
  // Doubles as the failing flag: empty means the last attempt succeeded, and retryAt counts only
  // while it is not.
  std::string lastError;
  Clock::time_point retryAt{};
  // Lives outside ResetState, so a changed timeout survives closing and applies to the next file.
  int busyTimeoutMs = Storage::kBusyTimeoutMs;
};

// Recursive because locked methods call others that lock again: Open calls Close, and Handle may
// call OpenInMemory.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex m;
  return m;
}

Db& D() {
  static Db db;
  return db;
}

// What went wrong, in the words a player can act on. A full disk often surfaces as an I/O
// error whose system cause is ENOSPC; it is named as a full disk all the same.
std::string Reason(sqlite3* h, int rc) {
  // Extended codes keep the primary code in the low byte: 778, a failed write, gives 10,
  // SQLITE_IOERR.
  const int primary = rc & 0xff;
  // The system's cause is kept only for these two codes; elsewhere it may be stale.
  const int sysErr = h && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) ? sqlite3_system_errno(h) : 0;
  if (primary == SQLITE_FULL || sysErr == ENOSPC || sysErr == EDQUOT) return "the disk is full";
  switch (primary) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "the file is damaged or is not a database";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "the file is in use by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return "the file is read-only";
    case SQLITE_CANTOPEN: return "the file cannot be opened";
    case SQLITE_IOERR: return "the disk cannot be read or written (I/O error)";
    case SQLITE_NOMEM: return "out of memory";
    default: return "database error";
  }
}

std::string Describe(sqlite3* h, int rc) {
  std::string why = Reason(h, rc);
  const char* detail = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
  // The detail is left out when it repeats the reason, as with "out of memory".
  if (detail && why != detail) why += std::string(" (") + detail + ")";
  return why;
}

// Reads the error from the connection, so it must run right after the failing call, before another
// call on the handle replaces the code and message.
[[noreturn]] void Throw(sqlite3* h) {
  const int rc = sqlite3_extended_errcode(h);
  throw StoreError(Describe(h, rc), Reason(h, rc));
}

void Exec(sqlite3* h, const char* sql) {
  if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Throw(h);
}

// Owns one prepared statement and finalizes it on leaving the scope, also when Step throws. A
// statement left open would make sqlite3_close refuse to close the connection.
class Statement {
 public:
  Statement(sqlite3* h, const char* sql) {
    if (sqlite3_prepare_v2(h, sql, -1, &stmt_, nullptr) != SQLITE_OK) Throw(h);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Parameters count from 1, while columns in Text count from 0. SQLITE_TRANSIENT makes SQLite
  // copy the text, so s may go away before Step.
  void Bind(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
  // True means a row is ready to read. An insert or delete runs completely in one call and returns
  // false.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw(sqlite3_db_handle(stmt_));
  }
  std::string Text(int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // A NULL column reads as an empty string. Taking the length from SQLite keeps any zero bytes
    // inside the text.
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

// Opening in memory resets the cache and the waiting list, so this has to be called before a
// change is put into either.
sqlite3* Handle() {
  Db& d = D();
  if (!d.handle) Storage::OpenInMemory();
  return d.handle;
}

// Fills the settings cache from the file; throws StoreError when it cannot be read.
void LoadCache(sqlite3* h) {
  Db& d = D();
  d.settings.clear();
  Statement st(h, "SELECT key, type, value FROM settings");
  while (st.Step()) {
    std::string key = st.Text(0), type = st.Text(1), value = st.Text(2);
    // A number that does not parse is skipped, not fatal. The right side is evaluated before
    // operator[] adds the key, so the key stays absent from the cache while its row stays in the
    // file.
    try {
      if (type == "int") d.settings[key] = std::stoi(value);
      else if (type == "float") d.settings[key] = std::stof(value);
      else d.settings[key] = value;
    } catch (const std::exception&) {
      Log::Warning("SettingsStore: ignoring unreadable value under \"" + key + "\"");
    }
  }
}

std::string FloatText(float v) {
  char buf[32];
  // Nine significant digits bring any finite float back exactly: 0.1f is written as 0.100000001
  // and reads back as the same float.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// Applies the waiting changes in one transaction; throws StoreError, leaving the file as it was.
void Commit(sqlite3* h, const Pending& p) {
  // Takes the write lock at once, so a lock held by another program shows up here, after the busy
  // timeout, and not halfway through the changes.
  Exec(h, "BEGIN IMMEDIATE");
  try {
    if (p.deleteAllSettings) Exec(h, "DELETE FROM settings");
    if (p.deleteAllRecords) Exec(h, "DELETE FROM records");
    for (const auto& [key, value] : p.settings) {
      if (value) {
        Statement st(h, "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
        st.Bind(1, key);
        st.Bind(2, value->first);
        st.Bind(3, value->second);
        st.Step();
      } else {
        Statement st(h, "DELETE FROM settings WHERE key = ?1");
        st.Bind(1, key);
        st.Step();
      }
    }
    for (const auto& [key, value] : p.records) {
      if (value) {
        Statement st(h, "INSERT INTO records(key, value) VALUES(?1, ?2) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        st.Bind(1, key);
        st.Bind(2, *value);
        st.Step();
      } else {
        Statement st(h, "DELETE FROM records WHERE key = ?1");
        st.Bind(1, key);
        st.Step();
      }
    }
    // Inside the try because COMMIT can fail as well and then needs the rollback.
    Exec(h, "COMMIT");
  } catch (...) {
    // Called directly and its result ignored: SQLite may already have rolled back by itself, and
    // an error thrown here would replace the one that matters.
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Tries the waiting changes unless a recent failure asks for a pause. Returns the reason when
// this attempt turned a working store into a failing one (the caller tells the game, outside
// the lock).
std::optional<std::string> TryCommit(bool force) {
  Db& d = D();
  if (d.pending.Empty()) return std::nullopt;
  // After a failure at 0 s, a write at 1.5 s only joins the list; one at 2.1 s commits both. Flush
  // and Close pass force and skip the wait.
  if (!force && !d.lastError.empty() && Clock::now() < d.retryAt) return std::nullopt;
  // Taken before the attempt, since both outcomes overwrite lastError.
  const bool wasFailing = !d.lastError.empty();
  try {
    Commit(Handle(), d.pending);
  } catch (const StoreError& e) {
    d.lastError = e.what();
    d.retryAt = Clock::now() + std::chrono::milliseconds(Storage::kRetryPauseMs);
    Log::Error(std::string(kTag) + "cannot write the data store (" + d.lastError + "); " +
               std::to_string(d.pending.Count()) + " change(s) kept to try again");
    // Only the first failure in a row returns a reason, so the game is told once and not on each
    // retry.
    if (wasFailing) return std::nullopt;
    return e.reason();
  }
  if (wasFailing)
    Log::Info(std::string(kTag) + "the data store is written again; the delayed changes are saved");
  // Emptied only after the commit went through; until then the list is the only copy of changed
  // records.
  d.pending = Pending();
  d.lastError.clear();
  return std::nullopt;
}

// Runs a change under the lock, then tries to commit it; tells the game outside the lock.
template <typename Change>
void Write(Change change) {
  std::optional<std::string> failing;
  {
    std::lock_guard lock(Mutex());
    // Must precede the change: opening the in-memory store would wipe a change already made.
    Handle();
    change(D());
    failing = TryCommit(false);
  }
  // The lock is released by now, so a slow callback does not hold up other threads, and it may use
  // the stores itself.
  if (failing && Storage::onWritesFailing) Storage::onWritesFailing(*failing);
}

// Cache and waiting list must change together: GetSetting looks only at the cache, and the file
// receives only what is in the list.
void SetSetting(const std::string& key, Value value, const char* type, std::string text) {
  Write([&](Db& d) {
    d.settings[key] = std::move(value);
    d.pending.settings[key] = std::make_pair(std::string(type), std::move(text));
  });
}

template <typename T>
T GetSetting(const std::string& key, const T& def) {
  std::lock_guard lock(Mutex());
  Handle();
  auto it = D().settings.find(key);
  if (it == D().settings.end()) return def;
  // Types are not converted: after SetInt, GetFloat on the same key gives its default.
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

void ResetState(Db& d) {
  d.settings.clear();
  d.pending = Pending();
  d.lastError.clear();
  d.retryAt = {};
}

}  // namespace

// ---- the database -------------------------------------------------------------------------------

void Storage::Open(const std::string& path, Sync sync) {
  std::lock_guard lock(Mutex());
  // The previous store is saved and closed first, so if this opening fails no database is open and
  // the next use falls back to memory.
  Close();
  namespace fs = std::filesystem;
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  sqlite3* h = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
  auto fail = [&](const std::string& why) {
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    if (h) sqlite3_close(h);
    throw StoreError("cannot open the data store " + path + ": " + why);
  };
  if (rc != SQLITE_OK) fail(h ? Describe(h, sqlite3_extended_errcode(h)) : "out of memory");
  sqlite3_extended_result_codes(h, 1);
  sqlite3_busy_timeout(h, D().busyTimeoutMs);
  if (exists) {
    // Check before anything writes to it: a damaged file is kept as it is for recovery.
    std::string result;
    rc = sqlite3_exec(h, "PRAGMA quick_check", [](void* out, int, char** v, char**) {
      *static_cast<std::string*>(out) = v[0] ? v[0] : "";
      return 0;
    }, &result, nullptr);
    if (rc != SQLITE_OK) fail(Describe(h, sqlite3_extended_errcode(h)));
    // A healthy file yields the single row "ok". With several rows of findings the callback keeps
    // the last one.
    if (result != "ok") fail("the file is damaged or is not a database (" + result + ")");
    if (sqlite3_db_readonly(h, "main") == 1) fail("the file is read-only");
    // Takes the write lock and gives it up without changing anything, which shows whether the file
    // can be written before the journal mode and schema are touched.
    rc = sqlite3_exec(h, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail("the file cannot be written: " + Describe(h, sqlite3_extended_errcode(h)));
  }
  try {
    Exec(h, "PRAGMA journal_mode=WAL");
    Exec(h, sync == Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    CreateSchema(h);
    ResetState(D());
    LoadCache(h);
  } catch (const StoreError& e) {
    // Drops whatever part of the cache was loaded before the failure.
    ResetState(D());
    fail(e.what());
  }
  // Set only once everything has succeeded, so the shared state never points at the connection
  // that fail closes.
  D().handle = h;
  D().path = path;
}

void Storage::OpenInMemory() {
  std::lock_guard lock(Mutex());
  Close();
  sqlite3* h = nullptr;
  if (sqlite3_open(":memory:", &h) != SQLITE_OK) throw StoreError("cannot open an in-memory store");
  CreateSchema(h);
  ResetState(D());
  D().handle = h;
  D().path = ":memory:";
}

void Storage::Close() {
  std::lock_guard lock(Mutex());
  Db& d = D();
  if (d.handle) {
    // The last chance for waiting changes, so the pause is ignored. What remains is logged below,
    // before ResetState discards it.
    TryCommit(true);
    if (!d.pending.Empty())
      Log::Error(std::string(kTag) + std::to_string(d.pending.Count()) +
                 " change(s) could not be saved before the data store closed (" + d.lastError + ")");
    sqlite3_close(d.handle);
  }
  d.handle = nullptr;
  d.path.clear();
  ResetState(d);
}

// Refers to the live string, which Open and Close rewrite; copy it to keep the value.
const std::string& Storage::path() { return D().path; }

bool Storage::Flush() {
  std::optional<std::string> failing;
  bool empty = false;
  {
    std::lock_guard lock(Mutex());
    // Close empties the list, so without a database nothing can be waiting.
    if (!D().handle) return true;
    failing = TryCommit(true);
    // Read under the lock, before the callback can add writes of its own.
    empty = D().pending.Empty();
  }
  if (failing && onWritesFailing) onWritesFailing(*failing);
  return empty;
}

bool Storage::HasPendingWrites() {
  std::lock_guard lock(Mutex());
  return !D().pending.Empty();
}

std::string Storage::LastWriteError() {
  std::lock_guard lock(Mutex());
  return D().lastError;
}

void Storage::SetBusyTimeout(int milliseconds) {
  std::lock_guard lock(Mutex());
  D().busyTimeoutMs = milliseconds;
  if (D().handle) sqlite3_busy_timeout(D().handle, milliseconds);
}

// ---- settings -----------------------------------------------------------------------------------

int SettingsStore::GetInt(const std::string& key, int def) { return GetSetting<int>(key, def); }
float SettingsStore::GetFloat(const std::string& key, float def) { return GetSetting<float>(key, def); }
std::string SettingsStore::GetString(const std::string& key, const std::string& def) {
  return GetSetting<std::string>(key, def);
}

void SettingsStore::SetInt(const std::string& key, int value) { SetSetting(key, value, "int", std::to_string(value)); }

void SettingsStore::SetFloat(const std::string& key, float value) {
  SetSetting(key, value, "float", FloatText(value));
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  SetSetting(key, value, "string", value);
}

bool SettingsStore::HasKey(const std::string& key) {
  std::lock_guard lock(Mutex());
  Handle();
  return D().settings.count(key) > 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
  Write([&](Db& d) {
    d.settings.erase(key);
    // Recorded even when the cache lacks the key, since the file may hold a row that LoadCache
    // skipped as unreadable.
    d.pending.settings[key] = std::nullopt;
  });
}

void SettingsStore::DeleteAll() {
  Write([](Db& d) {
    d.settings.clear();
    // Earlier keyed changes must go: Commit applies them after the wipe, which would bring those
    // keys back. Later sets join the emptied map and survive.
    d.pending.settings.clear();
    d.pending.deleteAllSettings = true;
  });
}

std::vector<SettingsStore::Entry> SettingsStore::All() {
  std::lock_guard lock(Mutex());
  std::vector<Entry> out;
  // Reads the table and not the cache, so changes still waiting do not appear.
  Statement st(Handle(), "SELECT key, type, value FROM settings ORDER BY key");
  while (st.Step()) out.push_back({st.Text(0), st.Text(1), st.Text(2)});
  return out;
}

// ---- records ------------------------------------------------------------------------------------

bool RecordStore::Exists(const std::string& key) { return Load(key).has_value(); }

std::optional<std::string> RecordStore::Load(const std::string& key) {
  std::lock_guard lock(Mutex());
  const Pending& p = D().pending;
  // A waiting entry wins over the table, and an empty one means deleted. A waiting delete-all then
  // hides the table for the remaining keys.
  if (auto it = p.records.find(key); it != p.records.end()) return it->second;
  if (p.deleteAllRecords) return std::nullopt;
  Statement st(Handle(), "SELECT value FROM records WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

void RecordStore::Save(const std::string& key, const std::string& text) {
  Write([&](Db& d) { d.pending.records[key] = text; });
}

void RecordStore::Delete(const std::string& key) {
  Write([&](Db& d) { d.pending.records[key] = std::nullopt; });
}

std::vector<std::string> RecordStore::Keys() {
  std::lock_guard lock(Mutex());
  const Pending& p = D().pending;
  std::map<std::string, bool> keys;
  if (!p.deleteAllRecords) {
    Statement st(Handle(), "SELECT key FROM records ORDER BY key");
    while (st.Step()) keys[st.Text(0)] = true;
  }
  // Lays waiting changes over the table's keys: with a and b stored, b deleted and c saved, the
  // result is a and c, in the map's order.
  for (const auto& [key, value] : p.records) keys[key] = value.has_value();
  std::vector<std::string> out;
  for (const auto& [key, present] : keys)
    if (present) out.push_back(key);
  return out;
}

void RecordStore::DeleteAll() {
  Write([](Db& d) {
    // Older saves are dropped for the same reason as in SettingsStore::DeleteAll: they would be
    // written after the wipe.
    d.pending.records.clear();
    d.pending.deleteAllRecords = true;
  });
}
