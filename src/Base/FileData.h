#pragma once
// Reads and writes records as MS-NRBF object graphs in files named "<fileName>.gd" in the
// persistent data folder.
//
// A record type T takes part through two functions found next to it:
//   nrbf::ClassObjectPtr ToNrbf(const T&);             the record as a graph
//   void FromNrbf(const nrbf::ClassObject&, T& out);  fills `out`; throws on a mistyped graph
//
// Writes never leave a torn file: the graph goes to "<name>.gd.tmp<pid>-<n>" in the same folder
// (a name no other process or write uses), is flushed to the disk and then renamed over the old
// file. Temp files left by a process that died are removed after the next write. A file that failed to load is moved
// aside to "<name>.gd.corrupt-<unix time>" before the next write replaces it, so a player's
// unreadable save can still be looked at.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/serial/Nrbf.h"

class FileData {
 public:
  using ErrorCallback = std::function<void(const std::exception&)>;
  static constexpr const char* kExtension = ".gd";
  static constexpr const char* kTempSuffix = ".tmp";  // followed by "<pid>-<n>"
  static constexpr const char* kCorruptSuffix = ".corrupt-";
  // Larger files are not save files; reading one is refused before it fills memory.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;

  // Persistent data folder joined with fileName + ".gd".
  static std::string Path(const std::string& fileName);

  // Writes `data`. A failure is logged, then handed to `error` when present. `debugLog`
  // switches the success line on.
  template <class T>
  static void Save(const std::string& fileName, const T& data, const ErrorCallback& error = {},
                   bool debugLog = false) {
    SaveBytes(fileName, [&data] { return nrbf::Write(*ToNrbf(data)); }, error, debugLog);
  }

  // The record read from the file, or null when there is none or it cannot be read (logged).
  template <class T>
  static std::shared_ptr<T> Load(const std::string& fileName, bool debugLog = false) {
    std::shared_ptr<T> record;
    LoadGraph(fileName, debugLog, [&record](const nrbf::ClassObject& root) {
      auto read = std::make_shared<T>();
      FromNrbf(root, *read);
      record = std::move(read);
    });
    return record;
  }

  // Removes the file if it exists; failures are logged and swallowed.
  static void Delete(const std::string& fileName);

  // ---- throwing forms on any path (tools) ----
  template <class T>
  static std::shared_ptr<T> ReadRecord(const std::string& path) {
    nrbf::ClassObjectPtr root = nrbf::Read(ReadBytes(path));
    auto record = std::make_shared<T>();
    FromNrbf(*root, *record);
    return record;
  }
  template <class T>
  static void WriteRecord(const std::string& path, const T& data) {
    WriteAtomic(path, nrbf::Write(*ToNrbf(data)));
  }

  // The whole file; throws when it is missing, unreadable or too large.
  static std::vector<std::uint8_t> ReadBytes(const std::string& path);
  // Temp file, fsync, rename over `path`; throws std::system_error, leaving `path` as it was.
  static void WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
  // A temp name of this process's own for a write to `path`.
  static std::string TempPath(const std::string& path);
  // Deletes temp files of `path` whose process no longer runs.
  static void RemoveStaleTemps(const std::string& path);

 private:
  static void SaveBytes(const std::string& fileName, const std::function<std::vector<std::uint8_t>()>& serialise,
                        const ErrorCallback& error, bool debugLog);
  static void LoadGraph(const std::string& fileName, bool debugLog,
                        const std::function<void(const nrbf::ClassObject&)>& map);
  // Moves a file that failed to load out of the way of the next write; throws if it cannot.
  static void KeepUnreadable(const std::string& path);
};
