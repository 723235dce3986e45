#pragma once
// Another program holding the data store's write lock: a connection of its own inside an
// exclusive transaction until Release or the end of its scope.
#include <sqlite3.h>

#include <string>

class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~ForeignLock() { Release(); sqlite3_close(db_); }
  void Release() {
    if (locked_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    locked_ = false;
  }
  bool locked() const { return locked_; }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

