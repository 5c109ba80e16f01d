// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem for tests that passes every call to another one and counts the calls of each
// kind, whatever their result: what a piece of work costs at the file-system seam.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "tests/support/file_system_wrapper.h"

namespace testing_support {

// Tallies file-system calls by routing each overridden method to inner_ and handing its status to
// count(), which raises that method's entry in the one shared map and returns the status
// unchanged. Results passed through pointers are filled in by the inner object directly. Two
// opens, one of them failing, and one read give 2 under "open", 1 under "read" and a total of 3.
// Tallies grow for the object's whole life, so the cost of one step is the difference between a
// reading before it and one after it. A method without an override here adds nothing.
class CountingFileSystem : public FileSystemWrapper {
 public:
  explicit CountingFileSystem(files::FileSystem& inner) : FileSystemWrapper(inner) {}

  // The calls made so far, by the name of the call ("write", "sync", "size", ...).
  const std::map<std::string, int>& calls() const { return calls_; }
  // The calls of one kind made so far.
  int calls(const std::string& kind) const {
    // Uses find() because operator[] would insert an entry and cannot be used in a const method. A
    // kind that was not called, or a misspelt one, therefore reads as 0 instead of failing.
    const auto found = calls_.find(kind);
    return found == calls_.end() ? 0 : found->second;
  }
  // All calls made so far.
  int total() const {
    int sum = 0;
    for (const auto& [kind, count] : calls_) sum += count;
    return sum;
  }

  // Failed opens count too, and duplicate() also yields handles under its own key, so "open" minus
  // "close" is not the number of handles still open.
  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    return count("open", inner_.open(folder, name, how, handle));
  }
  int open_path(const std::string& path, files::OpenHow how, int* handle) override {
    return count("open_path", inner_.open_path(path, how, handle));
  }
  // The trailing underscore keeps the parameter from hiding count(), which the body calls. The
  // tally is of calls, not bytes: 4096 bytes read in one call add 1, in four calls 4.
  int read(int handle, uint64_t offset, size_t count_, std::string* out) override {
    return count("read", inner_.read(handle, offset, count_, out));
  }
  int write(int handle, uint64_t offset, std::string_view data) override {
    return count("write", inner_.write(handle, offset, data));
  }
  int size(int handle, uint64_t* size) override { return count("size", inner_.size(handle, size)); }
  int sync(int handle) override { return count("sync", inner_.sync(handle)); }
  int close(int handle) override { return count("close", inner_.close(handle)); }
  int list(const std::string& folder, std::vector<std::string>* names) override {
    return count("list", inner_.list(folder, names));
  }
  int kind(const std::string& path, files::FileKind* kind) override {
    return count("kind", inner_.kind(path, kind));
  }
  int entry_kind(const std::string& folder, const std::string& name,
                 files::FileKind* kind) override {
    return count("entry_kind", inner_.entry_kind(folder, name, kind));
  }
  int remove(const std::string& folder, const std::string& name) override {
    return count("remove", inner_.remove(folder, name));
  }
  int identity(const std::string& folder, const std::string& name,
               files::FileIdentity* identity) override {
    return count("identity", inner_.identity(folder, name, identity));
  }
  int linked(const std::string& folder, const std::string& name, bool* linked) override {
    return count("linked", inner_.linked(folder, name, linked));
  }
  int permissions(const std::string& folder, const std::string& name, unsigned* mode) override {
    return count("permissions", inner_.permissions(folder, name, mode));
  }
  int set_permissions(int handle, unsigned mode) override {
    return count("set_permissions", inner_.set_permissions(handle, mode));
  }
  // The inner call returns before count() runs, so a lock that has to wait enters the tally only
  // once the wait is over.
  int lock(int handle, files::LockKind kind, files::LockWait wait) override {
    return count("lock", inner_.lock(handle, kind, wait));
  }
  int unlock(int handle) override { return count("unlock", inner_.unlock(handle)); }
  int lock_range(int handle, files::ByteRange range, files::LockKind kind,
                 files::LockWait wait) override {
    return count("lock_range", inner_.lock_range(handle, range, kind, wait));
  }
  int unlock_range(int handle, files::ByteRange range) override {
    return count("unlock_range", inner_.unlock_range(handle, range));
  }
  int range_locked(int handle, files::ByteRange range, files::LockKind kind, bool* locked,
                   files::ByteRange* held) override {
    return count("range_locked", inner_.range_locked(handle, range, kind, locked, held));
  }
  int describe(int handle, files::FileFacts* facts) override {
    return count("describe", inner_.describe(handle, facts));
  }
  int duplicate(int handle, int* copy) override {
    return count("duplicate", inner_.duplicate(handle, copy));
  }
  int map(int handle, uint64_t size, const char** data) override {
    return count("map", inner_.map(handle, size, data));
  }
  int unmap(const char* data, uint64_t size) override {
    return count("unmap", inner_.unmap(data, size));
  }
  int set_size(int handle, uint64_t size) override {
    return count("set_size", inner_.set_size(handle, size));
  }
  int rename(const std::string& folder, const std::string& from, const std::string& to) override {
    return count("rename", inner_.rename(folder, from, to));
  }
  // Kept apart from "sync", so a test of all syncing work has to add both keys.
  int sync_folder(const std::string& folder) override {
    return count("sync_folder", inner_.sync_folder(folder));
  }

 private:
  // The status argument is evaluated first, so an inner call that throws leaves the tally as it
  // was. The first call of a kind creates its entry at 0 and then raises it to 1.
  int count(const std::string& kind, int status) {
    ++calls_[kind];
    return status;
  }

  // calls() hands out a reference to this live map; a test that compares before and after needs a
  // copy.
  std::map<std::string, int> calls_;
};

}  // namespace testing_support
