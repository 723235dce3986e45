/*
 * Claims a data folder by holding an exclusive flock on a file inside it: Acquire keeps the
 * descriptor in fd_ only once the lock is taken, and Release closes it.
 */
#include "platform/app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

DataFolderLock::~DataFolderLock() { Release(); }

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
  // A lock already held is given up first; a second descriptor on the same file would be refused
  // by the object's own lock.
  Release();
  const std::string path = (std::filesystem::path(folder) / kFileName).string();
  // Never truncated on open: the holder's process id stays readable for the refusal message.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved at once, since pread and close may overwrite errno.
    const int cause = errno;
    std::string holder;
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n > 0) {
      holder = std::string(text, static_cast<std::size_t>(n));
      // Cuts the trailing newline: "4711\n" becomes "4711". For blanks alone npos + 1 wraps to 0
      // and the text is emptied.
      holder.erase(holder.find_last_not_of(" \n") + 1);
    }
    ::close(fd);
    if (cause == EWOULDBLOCK)
      error = "the data folder " + folder + " is in use by another copy of the game" +
              (holder.empty() ? std::string() : " (process " + holder + ")") +
              "; quit that copy or choose another folder with --data-dir";
    else
      error = "cannot lock the data folder " + folder + ": " + std::strerror(cause);
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // the id only improves the message of a refused second start
  }
  fd_ = fd;
  return true;
}

void DataFolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}
