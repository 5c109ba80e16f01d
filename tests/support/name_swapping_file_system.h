// SPDX-License-Identifier: MIT
#pragma once
// Another program racing a database's name, as a hostile one would: while an open of one file
// name of a drive runs, a file from outside the drive stands under that name, and the moment the
// open has its handle both go back (the outside file out again, the database's own file in). A
// check of the name alone, before or after, sees the database's own file with one name.
//
// It races the first open to be written that comes after the program has taken a lock
// (`after_lock`: a second open by name of a file the program holds, or the first of one it opens
// under the lock), or the first before any lock (the one that the lock is then taken through).

#include <filesystem>
#include <string>

#include "tests/support/file_system_wrapper.h"

namespace testing_support {

class NameSwappingFileSystem : public FileSystemWrapper {
 public:
  // Races the opens of `name` in `folder` with the file at `outside`; `aside` is a free path in
  // `folder` where the database's own file waits meanwhile.
  NameSwappingFileSystem(files::FileSystem& inner, std::string folder, std::string name,
                         std::string outside, bool after_lock)
      : FileSystemWrapper(inner),
        folder_(std::move(folder)),
        name_(std::move(name)),
        outside_(std::move(outside)),
        after_lock_(after_lock) {}

  // How many opens were raced.
  int swaps() const { return swaps_; }

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    if (folder != folder_ || name != name_ || locked_ != after_lock_ || swaps_ > 0 ||
        how == files::OpenHow::kRead) {
      return inner_.open(folder, name, how, handle);
    }
    namespace fs = std::filesystem;
    const fs::path own = fs::path(folder_) / name_;
    const fs::path aside = fs::path(folder_) / (name_ + ".aside");
    fs::rename(own, aside);
    fs::rename(outside_, own);
    const int status = inner_.open(folder, name, how, handle);
    fs::rename(own, outside_);
    fs::rename(aside, own);
    ++swaps_;
    return status;
  }
  int lock(int handle, files::LockKind kind, files::LockWait wait) override {
    locked_ = true;
    return inner_.lock(handle, kind, wait);
  }
  int lock_range(int handle, files::ByteRange range, files::LockKind kind,
                 files::LockWait wait) override {
    locked_ = true;
    return inner_.lock_range(handle, range, kind, wait);
  }

 private:
  std::string folder_;
  std::string name_;
  std::string outside_;
  bool after_lock_;
  bool locked_ = false;
  int swaps_ = 0;
};

}  // namespace testing_support
