// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem for tests that stops the program at a chosen change, as a kill would: change k
// never reaches the file system, the files stay exactly as the changes before it left them, and
// nothing of the program runs any more (no close writes its last unit, no handler runs).
//
// A change is a call that can alter the files or make them durable: an open that may create or
// empty a file (kReadWrite, kCreateEmpty), write, set_size, sync, remove, rename and sync_folder.
// Reads, sizes, listings, locks and closes do not count: a stop before one of them leaves the same
// files as a stop before the next change, so stopping before every change covers every point of a
// run.

#include <string>
#include <unordered_set>
#include <vector>

#include "files/file_system.h"
#include "tests/support/file_system_wrapper.h"

namespace testing_support {

// Thrown at the stop. Not a errors::Failure nor a std::exception: no step, handler or resume
// point of a program catches it, so it unwinds through the whole program like the end of the
// process. The program runner turns it into a killed run.
struct ProcessKilled {};

class StoppingFileSystem : public FileSystemWrapper {
 public:
  explicit StoppingFileSystem(files::FileSystem& inner) : FileSystemWrapper(inner) {}

  // Change `k` from now (k >= 1) stops the program; 0 plans no stop.
  void stop_at(int k);
  // Changes made (or stopped) since construction.
  int changes() const { return changes_; }
  // True once the stop has happened.
  bool stopped() const { return stopped_; }
  // The end of the process, however it ended: every file still open is closed (which writes
  // nothing and releases its locks) and every later call is refused. The stop does this itself.
  void end_process();

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override;
  int open_output(const std::string& path, files::OutputTarget* target) override;
  int read(int handle, uint64_t offset, size_t count, std::string* out) override;
  int write(int handle, uint64_t offset, std::string_view data) override;
  int size(int handle, uint64_t* size) override;
  int sync(int handle) override;
  int close(int handle) override;
  int duplicate(int handle, int* copy) override;
  int list(const std::string& folder, std::vector<std::string>* names) override;
  int kind(const std::string& path, files::FileKind* kind) override;
  int entry_kind(const std::string& folder, const std::string& name,
                 files::FileKind* kind) override;
  int remove(const std::string& folder, const std::string& name) override;
  int identity(const std::string& folder, const std::string& name,
               files::FileIdentity* identity) override;
  int linked(const std::string& folder, const std::string& name, bool* linked) override;
  int lock(int handle, files::LockKind kind, files::LockWait wait) override;
  int unlock(int handle) override;
  int map(int handle, uint64_t size, const char** data) override;
  int set_size(int handle, uint64_t size) override;
  int rename(const std::string& folder, const std::string& from, const std::string& to) override;
  int sync_folder(const std::string& folder) override;

 private:
  // Every call passes here first: after the stop nothing of the program may run on.
  void refuse_after_stop() const;
  // Counts a change; at the planned one, stops the program.
  void change();

  int changes_ = 0;
  int stop_at_ = 0;  // the change that stops the program (counted from construction); 0: none
  bool stopped_ = false;
  bool ended_ = false;                    // the process is gone: every call is refused
  std::unordered_set<int> open_handles_;  // what the end of the process closes
};

}  // namespace testing_support
