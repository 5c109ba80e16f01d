#pragma once
// A FileSystem that dies: the nth call that changes anything (an open that may create, a write,
// a sync, a rename, a remove, a folder sync, a change of size) throws Killed instead of reaching
// the disk, as if the process had been killed just before it. Nothing the program would do after a
// failure runs, since Killed is no console::Failure.

#include <string>

#include "files/file_system.h"
#include "tests/support/file_system_wrapper.h"

namespace testing_support {

struct Killed {};

class KillingFileSystem : public FileSystemWrapper {
 public:
  // Kills at changing call number `nth` (from 1); 0 never kills, only counts.
  KillingFileSystem(files::FileSystem& inner, int nth) : FileSystemWrapper(inner), nth_(nth) {}

  // The changing calls made so far (the killing one included).
  int changes() const { return changes_; }

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    if (how != files::OpenHow::kRead) change();
    return inner_.open(folder, name, how, handle);
  }
  int write(int handle, uint64_t offset, std::string_view data) override {
    change();
    return inner_.write(handle, offset, data);
  }
  int sync(int handle) override {
    change();
    return inner_.sync(handle);
  }
  int remove(const std::string& folder, const std::string& name) override {
    change();
    return inner_.remove(folder, name);
  }
  int rename(const std::string& folder, const std::string& from, const std::string& to) override {
    change();
    return inner_.rename(folder, from, to);
  }
  int sync_folder(const std::string& folder) override {
    change();
    return inner_.sync_folder(folder);
  }

  int set_size(int handle, uint64_t size) override {
    change();
    return inner_.set_size(handle, size);
  }

 private:
  void change() {
    if (++changes_ == nth_) throw Killed{};
  }

  int nth_;
  int changes_ = 0;
};

}  // namespace testing_support
