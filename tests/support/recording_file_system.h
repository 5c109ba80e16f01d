#pragma once
// A FileSystem for tests that passes every call to another one and keeps a log of the writes and
// syncs, by file name, in order; a hook runs after each write that reached the disk.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace testing_support {

class RecordingFileSystem : public files::FileSystem {
 public:
  explicit RecordingFileSystem(files::FileSystem& inner) : inner_(inner) {}

  struct Call {
    enum class Kind { kWrite, kSync };
    Kind kind;
    std::string file;     // the file name without its folder ("MAIL.INX")
    uint64_t offset = 0;  // writes: where the bytes went
    std::string bytes;    // writes: the bytes
  };
  std::vector<Call> calls;
  std::function<void()> after_write;  // runs after every successful write

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    const int status = inner_.open(folder, name, how, handle);
    if (status == 0) names_[*handle] = name;
    return status;
  }
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    return inner_.read(handle, offset, count, out);
  }
  int write(int handle, uint64_t offset, std::string_view data) override {
    const int status = inner_.write(handle, offset, data);
    if (status == 0) {
      calls.push_back({Call::Kind::kWrite, names_[handle], offset, std::string(data)});
      if (after_write) after_write();
    }
    return status;
  }
  int size(int handle, uint64_t* size) override { return inner_.size(handle, size); }
  int sync(int handle) override {
    const int status = inner_.sync(handle);
    if (status == 0) calls.push_back({Call::Kind::kSync, names_[handle], 0, {}});
    return status;
  }
  int close(int handle) override {
    names_.erase(handle);
    return inner_.close(handle);
  }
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
  int lock(int handle, files::LockKind kind, files::LockWait wait) override {
    return inner_.lock(handle, kind, wait);
  }
  int unlock(int handle) override { return inner_.unlock(handle); }
  int set_size(int handle, uint64_t size) override { return inner_.set_size(handle, size); }
  int rename(const std::string& folder, const std::string& from, const std::string& to) override {
    return inner_.rename(folder, from, to);
  }
  int sync_folder(const std::string& folder) override { return inner_.sync_folder(folder); }

 private:
  files::FileSystem& inner_;
  std::map<int, std::string> names_;
};

}  // namespace testing_support
