// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem that passes every call to another one. Test file systems that watch or change a few
// calls derive from it and override only those, so a call added to the interface needs no change
// in each of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace testing_support {

// Forwards each call unchanged to the file system it was built on and hands back that one's status
// and results. It keeps no state besides the reference, so handles, mappings and watches are the
// inner file system's own and carry the same numbers on both sides. A derived class overrides the
// calls it wants to watch or alter and reaches the real work through inner_.
class FileSystemWrapper : public files::FileSystem {
 public:
  // The wrapper holds a reference and does not own the file system behind it, so that one has to
  // outlive the wrapper. Wrappers can be stacked, since each is a FileSystem itself.
  explicit FileSystemWrapper(files::FileSystem& inner) : inner_(inner) {}

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    return inner_.open(folder, name, how, handle);
  }
  // Goes straight to the inner call and not through open(), so a class that overrides open() alone
  // does not see files opened by path or as output.
  int open_path(const std::string& path, files::OpenHow how, int* handle) override {
    return inner_.open_path(path, how, handle);
  }
  int open_output(const std::string& path, files::OutputTarget* target) override {
    return inner_.open_output(path, target);
  }
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    return inner_.read(handle, offset, count, out);
  }
  int write(int handle, uint64_t offset, std::string_view data) override {
    return inner_.write(handle, offset, data);
  }
  int size(int handle, uint64_t* size) override { return inner_.size(handle, size); }
  int sync(int handle) override { return inner_.sync(handle); }
  // A derived class that keeps something per handle has to drop it here, because the inner file
  // system may give the same number to a later open.
  int close(int handle) override { return inner_.close(handle); }
  int list(const std::string& folder, std::vector<std::string>* names) override {
    return inner_.list(folder, names);
  }
  int kind(const std::string& path, files::FileKind* kind) override {
    return inner_.kind(path, kind);
  }
  int entry_kind(const std::string& folder, const std::string& name,
                 files::FileKind* kind) override {
    return inner_.entry_kind(folder, name, kind);
  }
  int remove(const std::string& folder, const std::string& name) override {
    return inner_.remove(folder, name);
  }
  int identity(const std::string& folder, const std::string& name,
               files::FileIdentity* identity) override {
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
  int lock(int handle, files::LockKind kind, files::LockWait wait) override {
    return inner_.lock(handle, kind, wait);
  }
  int unlock(int handle) override { return inner_.unlock(handle); }
  // Separate from lock() on this level: a class that wants to notice every lock has to override
  // both, as NameSwappingFileSystem does.
  int lock_range(int handle, files::ByteRange range, files::LockKind kind,
                 files::LockWait wait) override {
    return inner_.lock_range(handle, range, kind, wait);
  }
  int unlock_range(int handle, files::ByteRange range) override {
    return inner_.unlock_range(handle, range);
  }
  int range_locked(int handle, files::ByteRange range, files::LockKind kind, bool* locked,
                   files::ByteRange* held) override {
    return inner_.range_locked(handle, range, kind, locked, held);
  }
  int describe(int handle, files::FileFacts* facts) override {
    return inner_.describe(handle, facts);
  }
  // Makes a handle that no override of open() has seen. A class that maps handles to files has to
  // override this too, as PowerLossFileSystem does, or it loses track of what is written through
  // the copy.
  int duplicate(int handle, int* copy) override { return inner_.duplicate(handle, copy); }
  int map(int handle, uint64_t size, const char** data) override {
    return inner_.map(handle, size, data);
  }
  int unmap(const char* data, uint64_t size) override { return inner_.unmap(data, size); }
  int set_size(int handle, uint64_t size) override { return inner_.set_size(handle, size); }
  int rename(const std::string& folder, const std::string& from, const std::string& to) override {
    return inner_.rename(folder, from, to);
  }
  int sync_folder(const std::string& folder) override { return inner_.sync_folder(folder); }
  int watch_folder(const std::string& folder, int* watch) override {
    return inner_.watch_folder(folder, watch);
  }
  int changed_entries(int watch, std::vector<std::string>* names) override {
    return inner_.changed_entries(watch, names);
  }
  int end_watch(int watch) override { return inner_.end_watch(watch); }

 protected:
  // Protected so that overrides can call it directly. Calling the same method on `this` from an
  // override would recurse.
  files::FileSystem& inner_;
};

}  // namespace testing_support
