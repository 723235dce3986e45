/*
 * Wraps SQLite's default file layer by copying its table and replacing only the open and
 * last-error entries. Open puts a small header in front of the system's own file object and
 * installs a method table that forwards each call to it, after checking `full` or counting where
 * that matters. The method callbacks receive only a file, so they find the disk through the static
 * Self(), which holds one instance at a time. A connection has to be opened while the object lives
 * to pass through it; one opened earlier keeps the layer it started with.
 */
#pragma once
// A disk that can be made to fail, for the store's tests: a SQLite file layer over the system's
// own, made the default while it lives. While `full` is set it refuses every write and every
// growth of the shared-memory file as a full disk does (the system's cause reads ENOSPC); it
// counts the syncs SQLite asks of it either way.
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

class FaultyDisk {
 public:
  std::atomic<bool> full{false};
  std::atomic<int> syncs{0};

  FaultyDisk() {
    // A null name asks for the current default. It has to be fetched before this layer is
    // registered, because afterwards the same call would return this one.
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("no SQLite file layer");
    Self() = this;
    vfs_ = *real_;
    vfs_.zName = "airtime-faulty-disk";
    // SQLite allocates this many bytes for each open file. The room covers the header and, right
    // behind it, whatever the system's layer needs for its own file object.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    vfs_.xGetLastError = &LastError;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering a layer that is already known only moves it, so this makes the system's layer
    // the default again without listing it twice.
    sqlite3_vfs_register(real_, 1);
    Self() = nullptr;
  }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

 private:
  // `base` must stay the first member: SQLite hands out a pointer to it, and Real casts that same
  // pointer back to File.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  static FaultyDisk*& Self() {
    static FaultyDisk* self = nullptr;
    return self;
  }
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static bool Full() { return Self() && Self()->full.load(); }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    FaultyDisk* self = static_cast<FaultyDisk*>(vfs->pAppData);
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // The system's layer is given its own table, not `vfs`, because `pAppData` in the copy was
    // overwritten with this object and the system's layer may rely on its own value there.
    int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
    // SQLite calls xClose after an open, even a failed one, whenever the methods are set.
    // Mirroring the real file's null therefore avoids closing something that was never opened.
    file->base.pMethods = file->real->pMethods ? &Methods() : nullptr;
    return rc;
  }

  static int LastError(sqlite3_vfs* vfs, int n, char* out) {
    if (Full()) return ENOSPC;
    FaultyDisk* self = static_cast<FaultyDisk*>(vfs->pAppData);
    return self->real_->xGetLastError ? self->real_->xGetLastError(self->real_, n, out) : 0;
  }

  static const sqlite3_io_methods& Methods() {
    // The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
    // SQLite that the shared-memory and the fetch entries are present, so the layer beneath must
    // offer them too. Reads, truncation, syncs and locks go through even while the disk is full.
    static const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) {
          int rc = Real(f)->pMethods->xClose(Real(f));
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), buf, n, at); },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
          if (Full()) return SQLITE_FULL;
          return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
        [](sqlite3_file* f, int flags) {
          // Counted before the call is passed on, so a sync that fails counts as well.
          if (Self()) ++Self()->syncs;
          return Real(f)->pMethods->xSync(Real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
          // The check does not look at `extend`, so while `full` is set a request for an already
          // existing region is refused too.
          if (Full()) return SQLITE_IOERR_SHMSIZE;
          return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); },
    };
    return methods;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};
