/*
 * Keeps save records as files in the persistent data folder, replacing them so that a crash leaves
 * either the old or the new content. SaveBytes serialises, lets KeepUnreadable move aside a file
 * that failed to load, then calls WriteAtomic. LoadGraph reads and maps the object graph and notes
 * failing paths in a set, guarded by a mutex, that saving and deleting also use. The byte-level
 * helpers throw; save, load and delete catch standard exceptions and log them.
 */
#include "Base/FileData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Paths whose last load failed: their file is kept aside before a write replaces it.
struct Unreadable {
  std::mutex mutex;
  std::set<std::string> paths;
};

// Built on first use, so it is ready even for a call made during static initialisation.
Unreadable& UnreadableFiles() {
  static Unreadable files;
  return files;
}

// Reads errno, so it must be called right after the failing call, before another one can change
// it.
std::system_error SystemError(const std::string& what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path);
}

std::string LocalDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ostringstream text;
  text << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
  return text.str();
}

// A closed descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // Copying is deleted because two owners would close the same descriptor twice.
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Close() {
    int result = 0;
    if (fd_ >= 0) result = ::close(fd_);
    // Marks the descriptor as closed so the destructor does not close it again; by then the number
    // may belong to another file.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked. If 4096 of 10000 go through, the next round starts at
    // 4096 with 5904 left; a call interrupted by a signal is repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError("cannot write", path);
    }
    done += static_cast<std::size_t>(n);
  }
}

// Makes the rename itself durable; a folder that cannot be synced still holds the new file.
void SyncFolder(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::string FileData::Path(const std::string& fileName) {
  return (fs::path(Application::persistentDataPath()) / (fileName + kExtension)).string();
}

// ---- bytes --------------------------------------------------------------------------------------

std::vector<std::uint8_t> FileData::ReadBytes(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw SystemError("cannot open", path);
  struct stat info {};
  // Asks the open descriptor, not the path, so the checks apply to the very file that is read.
  if (::fstat(file.get(), &info) != 0) throw SystemError("cannot stat", path);
  if (!S_ISREG(info.st_mode)) throw std::runtime_error("not a regular file: " + path);
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes)
    throw std::runtime_error("file too large for a save file (" + std::to_string(info.st_size) + " bytes): " + path);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[16384];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError("cannot read", path);
    }
    if (n == 0) break;
    // Checked again while reading, since the file may have grown after fstat.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes)
      throw std::runtime_error("file too large for a save file: " + path);
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

std::string FileData::TempPath(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  // The process id separates processes and the serial separates calls within one, so two writers
  // never share a temp file. It sits beside the target, which lets rename replace the target in
  // one step.
  return path + kTempSuffix + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

void FileData::RemoveStaleTemps(const std::string& path) {
  const fs::path target(path);
  const std::string prefix = target.filename().string() + kTempSuffix;
  std::error_code ec;
  fs::directory_iterator it(target.has_parent_path() ? target.parent_path() : fs::path("."), ec);
  // Cleaning up is optional: a folder that cannot be listed leaves the temps where they are.
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    if (name == prefix) {  // the single name older builds used
      fs::remove(entry.path(), ec);
      continue;
    }
    // "<pid>-<serial>": a temp file of a process that still runs may be in the middle of a write.
    const std::string rest = name.substr(prefix.size());
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    // Names without a positive number followed by '-' are left alone.
    if (end == rest.c_str() || *end != '-' || pid <= 0) continue;
    // Signal 0 sends nothing and only tests whether the process exists. Just ESRCH proves it is
    // gone; a permission error means it runs under another user, so its file stays.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    fs::remove(entry.path(), ec);
  }
}

// The order matters: the data is flushed before the rename, so the final name cannot point to
// content that never reached the disk. Until the rename succeeds the old file is untouched.
void FileData::WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string temp = TempPath(path);
  try {
    Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) throw SystemError("cannot create", temp);
    WriteAll(file.get(), bytes, temp);
    if (::fsync(file.get()) != 0) throw SystemError("cannot flush", temp);
    // Closed by hand because the destructor would drop the error.
    if (file.Close() != 0) throw SystemError("cannot close", temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) throw SystemError("cannot replace " + path + " with", temp);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(path);
  RemoveStaleTemps(path);
}

// ---- save file ----------------------------------------------------------------------------------

void FileData::KeepUnreadable(const std::string& path) {
  Unreadable& unreadable = UnreadableFiles();
  std::lock_guard lock(unreadable.mutex);
  // Files without a failed load are simply replaced by the write that follows.
  if (!unreadable.paths.contains(path)) return;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    std::string copy = path + kCorruptSuffix + std::to_string(std::time(nullptr));
    // A second copy within the same second gets "-1", then "-2", so an earlier copy is not
    // overwritten.
    for (int n = 1; fs::exists(copy, ec); ++n)
      copy = path + kCorruptSuffix + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    // Throwing here ends the save before WriteAtomic, so the unreadable file is not lost.
    if (::rename(path.c_str(), copy.c_str()) != 0) throw SystemError("cannot keep the unreadable save file", path);
    Log::Warning("[FileData] Unreadable save file kept as " + copy);
  }
  // Forgotten only once the file is kept or found missing; after a failure the next save tries
  // again.
  unreadable.paths.erase(path);
}

void FileData::SaveBytes(const std::string& fileName, const std::function<std::vector<std::uint8_t>()>& serialise,
                         const ErrorCallback& error, bool debugLog) {
  const std::string path = Path(fileName);
  try {
    // Runs before the disk is touched, so a failing serialiser leaves the existing file as it is.
    const std::vector<std::uint8_t> bytes = serialise();
    std::error_code ec;
    // Must be asked before KeepUnreadable, which may move the file away.
    const bool existed = fs::exists(path, ec);
    KeepUnreadable(path);
    WriteAtomic(path, bytes);
    if (debugLog) {
      if (existed)
        Log::Info("[FileData] Save Done: " + fileName + " " + LocalDateTime() + "\n" + path);
      else
        Log::Info("[FileData] Save Done: " + fileName + "\n" + path);
    }
  } catch (const std::exception& e) {
    Log::Exception(e, "[FileData] Save " + fileName);
    // The exception stops here; a caller learns of the failure only through this callback.
    if (error) error(e);
  }
}

void FileData::LoadGraph(const std::string& fileName, bool debugLog,
                         const std::function<void(const nrbf::ClassObject&)>& map) {
  const std::string path = Path(fileName);
  std::error_code ec;
  // A missing file is no failure: map is not called and the path is not marked unreadable.
  if (!fs::exists(path, ec)) {
    if (debugLog) Log::Warning("[LoadData] Error " + fileName + " NOT found");
    return;
  }
  try {
    nrbf::ClassObjectPtr root = nrbf::Read(ReadBytes(path));
    // Mapping sits inside the try, so a file that parses but does not fit the record is also kept
    // aside at the next save.
    map(*root);
    if (debugLog) Log::Info("[LoadData] Done: " + fileName);
  } catch (const std::exception& e) {
    Log::Exception(e, "[FileData] Load " + fileName);
    Unreadable& unreadable = UnreadableFiles();
    std::lock_guard lock(unreadable.mutex);
    unreadable.paths.insert(path);
  }
}

void FileData::Delete(const std::string& fileName) {
  const std::string path = Path(fileName);
  try {
    std::error_code ec;
    // A file that vanished in the meantime counts as deleted; only a real error from remove
    // throws.
    if (fs::exists(path, ec) && !fs::remove(path, ec) && ec) throw std::system_error(ec, "cannot delete " + path);
    Unreadable& unreadable = UnreadableFiles();
    std::lock_guard lock(unreadable.mutex);
    // With the old file gone, the next one saved under this path must not be set aside as
    // unreadable.
    unreadable.paths.erase(path);
  } catch (const std::exception& e) {
    Log::Exception(e, "[FileData] Delete " + fileName);
  }
}
