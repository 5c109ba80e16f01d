// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem for tests that passes every call to another one, except the calls it is told to
// fail: the nth open, read, write, sync, lock, set-size, rename, remove or folder sync from now,
// once or from then on; each call is of one kind only. It can also play a disk with room for so
// many bytes a file, and a write-protected drive. Deterministic: the same sequence of calls fails
// at the same call every time.

#include <array>
#include <map>
#include <optional>
#include <string>

#include "files/file_system.h"

namespace files {

// The kinds of call that can be made to fail.
enum class FsOperation {
  kOpen,
  kRead,
  kWrite,
  kSync,
  kLock,
  kSetSize,
  kRename,
  kRemove,
  kSyncFolder,
};
constexpr int kFsOperationCount = 9;

// What an injected failure reports: the errno values behind 61, 71, 70 and 72.
enum class Fault { kDiskFull, kNotReady, kWriteProtect, kMediaError };

// The errno value a fault returns (ENOSPC, ENOMEDIUM, EROFS, EIO).
int errno_for_fault(Fault fault);

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The nth call of kind `op` from now (n >= 1) fails with `fault` without reaching the inner file
  // system (opens of paths count as opens); with `from_then_on` every later call of that kind fails
  // too. Replaces an earlier failure set for `op`.
  void fail(FsOperation op, int nth, Fault fault, bool from_then_on = false);
  // A full disk under a sparse file or a copy-on-write file system, where a write in place needs
  // a new block: the nth write from now that stays inside its file and has more than `written`
  // bytes writes its first `written` and then fails with ENOSPC. The writes before it pass;
  // `later` tells what the writes after it find. Replaces an earlier failure set for writes.
  enum class AfterPartWay {
    kRoom,        // room again: they pass
    kSameBlocks,  // the disk stays full with a hole where that write stopped, up to its end:
                  // a write that reaches into the hole writes what lies before it and fails, one
                  // that would grow its file fails whole, the others pass
    kNoBlock,     // no block at all (copy on write): each fails whole, writing nothing
  };
  void fail_part_way(int nth, size_t written, AfterPartWay later);
  // From now on every write that would make a file longer fails with `fault`, the others pass:
  // a disk that is full. Counts as a write call.
  void fail_growth(Fault fault);
  // From now on every write or set-size that would make a file longer than `room` bytes (and
  // longer than it is) fails with `fault`: a disk with room for that much. Counts as before.
  void fill_up_at(uint64_t room, Fault fault);
  // From now on the drive folder `folder` is write-protected: every open of a file in it that may
  // create or change one, and every remove and rename in it, fails with EROFS (70). Opens for
  // reading pass.
  void write_protect(const std::string& folder);
  // No call fails any more. The call counts are kept.
  void clear();
  // How many calls of kind `op` were made since construction, failed ones included.
  int calls(FsOperation op) const;

  int open(const std::string& folder, const std::string& name, OpenHow how, int* handle) override;
  int open_path(const std::string& path, OpenHow how, int* handle) override;
  // Counts as an open.
  int open_output(const std::string& path, OutputTarget* target) override;
  int read(int handle, uint64_t offset, size_t count, std::string* out) override;
  int write(int handle, uint64_t offset, std::string_view data) override;
  int size(int handle, uint64_t* size) override { return inner_.size(handle, size); }
  int sync(int handle) override;
  int close(int handle) override { return inner_.close(handle); }
  int list(const std::string& folder, std::vector<std::string>* names) override {
    return inner_.list(folder, names);
  }
  int kind(const std::string& path, FileKind* kind) override { return inner_.kind(path, kind); }
  int entry_kind(const std::string& folder, const std::string& name, FileKind* kind) override {
    return inner_.entry_kind(folder, name, kind);
  }
  int remove(const std::string& folder, const std::string& name) override;
  int identity(const std::string& folder, const std::string& name,
               FileIdentity* identity) override {
    return inner_.identity(folder, name, identity);
  }
  int linked(const std::string& folder, const std::string& name, bool* linked) override {
    return inner_.linked(folder, name, linked);
  }
  int permissions(const std::string& folder, const std::string& name, unsigned* mode) override {
    return inner_.permissions(folder, name, mode);
  }
  int set_permissions(int handle, unsigned mode) override {
    return inner_.set_permissions(handle, mode);
  }
  int lock(int handle, LockKind kind, LockWait wait) override;
  int unlock(int handle) override { return inner_.unlock(handle); }
  // A lock of a range counts as a lock; its release and a look at it never fail.
  int lock_range(int handle, ByteRange range, LockKind kind, LockWait wait) override;
  int unlock_range(int handle, ByteRange range) override {
    return inner_.unlock_range(handle, range);
  }
  int range_locked(int handle, ByteRange range, LockKind kind, bool* locked,
                   ByteRange* held) override {
    return inner_.range_locked(handle, range, kind, locked, held);
  }
  int describe(int handle, FileFacts* facts) override { return inner_.describe(handle, facts); }
  // A second handle of an open file counts as an open.
  int duplicate(int handle, int* copy) override;
  // A mapping counts as a read: a read planned to fail makes it fail.
  int map(int handle, uint64_t size, const char** data) override;
  int unmap(const char* data, uint64_t size) override { return inner_.unmap(data, size); }
  int set_size(int handle, uint64_t size) override;
  int rename(const std::string& folder, const std::string& from, const std::string& to) override;
  int sync_folder(const std::string& folder) override;
  // Watches are passed on; they never fail here.
  int watch_folder(const std::string& folder, int* watch) override {
    return inner_.watch_folder(folder, watch);
  }
  int changed_entries(int watch, std::vector<std::string>* names) override {
    return inner_.changed_entries(watch, names);
  }
  int end_watch(int watch) override { return inner_.end_watch(watch); }

 private:
  struct Plan {
    int countdown = 0;  // calls still to pass before the failing one; 0: nothing planned
    bool failing = false;
    bool from_then_on = false;
    Fault fault = Fault::kMediaError;
  };
  // A write that stops part way (fail_part_way), and the hole it found once it has.
  struct PartWay {
    int countdown = 0;  // writes inside their file still to pass before it
    size_t written = 0;
    AfterPartWay later = AfterPartWay::kRoom;
    bool struck = false;
    std::string path;  // the file of the hole
    uint64_t hole_start = 0;
    uint64_t hole_end = 0;
  };
  // A write while a PartWay is set.
  int write_part_way(int handle, uint64_t offset, std::string_view data);

  // Counts a call of kind `op`; the errno value it must fail with, or 0.
  int next_call(FsOperation op);
  // The errno value of the disk's room for a file `handle` made `end` bytes long, or 0.
  int check_room(int handle, uint64_t end);

  FileSystem& inner_;
  std::array<Plan, kFsOperationCount> plans_{};
  std::array<int, kFsOperationCount> calls_{};
  // The most a file may grow to; empty: as much as the inner file system allows.
  std::optional<uint64_t> room_;
  Fault growth_fault_ = Fault::kDiskFull;
  std::string protected_folder_;  // empty: none
  std::optional<PartWay> part_way_;
  std::map<int, std::string> paths_;  // of the open handles
};

}  // namespace files
