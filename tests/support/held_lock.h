// SPDX-License-Identifier: MIT
#pragma once
// Another program's hold on a file of a drive, as the tests play it: a lock through a handle of
// its own, let go by release() or at the end of the scope.

#include <gtest/gtest.h>

#include <string>

#include "files/file_system.h"

namespace testing_support {

struct HeldLock {
  // Locks `name` in `folder` (`kind`, at once); a test failure when it cannot.
  HeldLock(const std::string& folder, const std::string& name, files::LockKind kind) {
    EXPECT_EQ(fs.open(folder, name, files::OpenHow::kReadWrite, &handle), 0) << name;
    EXPECT_EQ(fs.lock(handle, kind, files::LockWait::kTry), 0) << name;
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  void release() {
    if (handle >= 0) fs.close(handle);
    handle = -1;
  }

  files::FileSystem& fs = files::real_file_system();
  int handle = -1;
};

// Whether a handle of its own gets `kind` on `name` in `folder` at once (and lets go again).
inline bool lockable(const std::string& folder, const std::string& name, files::LockKind kind) {
  files::FileSystem& fs = files::real_file_system();
  int handle = -1;
  if (fs.open(folder, name, files::OpenHow::kReadWrite, &handle) != 0) return false;
  const int status = fs.lock(handle, kind, files::LockWait::kTry);
  fs.close(handle);
  return status == 0;
}

}  // namespace testing_support
