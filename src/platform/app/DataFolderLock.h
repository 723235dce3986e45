#pragma once
// One running game owns a data folder: an advisory lock (flock) on "airtime.lock" in the folder,
// held for the run. The system drops it when the process ends, however it ends, so a game that
// died never leaves the folder locked. Tools that write the stores take the same lock.
#include <string>

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "airtime.lock";

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock without waiting. False with `error` set when another process holds it (the
  // message names the folder and, when known, that process) or the lock file cannot be made.
  bool Acquire(const std::string& folder, std::string& error);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
