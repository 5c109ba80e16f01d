// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem for tests and benchmarks that passes every call to another one and records what
// reached the files: each read, write, cut and sync with the path of its file, in order, and how
// often each file's size was asked. A hook may run after each write that reached its file (to look
// at the files at that moment).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "tests/support/file_system_wrapper.h"

namespace testing_support {

class RecordingFileSystem : public FileSystemWrapper {
 public:
  explicit RecordingFileSystem(files::FileSystem& inner) : FileSystemWrapper(inner) {}

  enum class Kind { kRead, kWrite, kCut, kSync, kSyncFolder, kRemove };
  struct Event {
    Kind kind;
    std::string path;     // the file's path (the folder's for kSyncFolder)
    uint64_t offset = 0;  // reads and writes: where; cuts: the new length
    uint64_t bytes = 0;   // reads: bytes delivered; writes: bytes written
  };
  std::vector<Event> events;
  std::function<void()> after_write;  // when set, runs after every write that reached its file

  // The offsets of the reads of the file whose path ends in `suffix`, in order.
  std::vector<uint64_t> read_offsets(std::string_view suffix) const {
    std::vector<uint64_t> offsets;
    for (const Event& e : events) {
      if (e.kind == Kind::kRead && ends_with(e.path, suffix)) offsets.push_back(e.offset);
    }
    return offsets;
  }
  // The bytes delivered by the reads of the file whose path ends in `suffix`.
  uint64_t bytes_read(std::string_view suffix) const {
    uint64_t total = 0;
    for (const Event& e : events) {
      if (e.kind == Kind::kRead && ends_with(e.path, suffix)) total += e.bytes;
    }
    return total;
  }
  // The position in `events` of the first event of `kind` on a path ending in `suffix`; -1 if
  // none.
  int first(Kind kind, std::string_view suffix) const {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == kind && ends_with(events[i].path, suffix)) return static_cast<int>(i);
    }
    return -1;
  }
  // The position in `events` of the last event of `kind` on a path ending in `suffix`; -1 if none.
  int last(Kind kind, std::string_view suffix) const {
    for (int i = static_cast<int>(events.size()) - 1; i >= 0; --i) {
      if (events[i].kind == kind && ends_with(events[i].path, suffix)) return i;
    }
    return -1;
  }

  // How often the size of the file whose path ends in `suffix` was asked.
  int size_calls(std::string_view suffix) const {
    int count = 0;
    for (const auto& [path, calls] : size_calls_) {
      if (ends_with(path, suffix)) count += calls;
    }
    return count;
  }

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    const int status = inner_.open(folder, name, how, handle);
    if (status == 0) paths_[*handle] = folder + "/" + name;
    return status;
  }
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    const int status = inner_.read(handle, offset, count, out);
    if (status == 0) events.push_back({Kind::kRead, paths_[handle], offset, out->size()});
    return status;
  }
  int write(int handle, uint64_t offset, std::string_view data) override {
    const int status = inner_.write(handle, offset, data);
    if (status == 0) {
      events.push_back({Kind::kWrite, paths_[handle], offset, data.size()});
      if (after_write) after_write();
    }
    return status;
  }
  int size(int handle, uint64_t* size) override {
    ++size_calls_[paths_[handle]];
    return inner_.size(handle, size);
  }
  int sync(int handle) override {
    const int status = inner_.sync(handle);
    if (status == 0) events.push_back({Kind::kSync, paths_[handle]});
    return status;
  }
  int duplicate(int handle, int* copy) override {
    const int status = inner_.duplicate(handle, copy);
    if (status == 0) paths_[*copy] = paths_[handle];
    return status;
  }
  int close(int handle) override {
    paths_.erase(handle);
    return inner_.close(handle);
  }
  int remove(const std::string& folder, const std::string& name) override {
    const int status = inner_.remove(folder, name);
    if (status == 0) events.push_back({Kind::kRemove, folder + "/" + name});
    return status;
  }
  int set_size(int handle, uint64_t size) override {
    const int status = inner_.set_size(handle, size);
    if (status == 0) events.push_back({Kind::kCut, paths_[handle], size});
    return status;
  }
  int sync_folder(const std::string& folder) override {
    const int status = inner_.sync_folder(folder);
    if (status == 0) events.push_back({Kind::kSyncFolder, folder});
    return status;
  }

 private:
  static bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
  }

  std::map<int, std::string> paths_;
  std::map<std::string, int> size_calls_;  // by path
};

}  // namespace testing_support
