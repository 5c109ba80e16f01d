// SPDX-License-Identifier: MIT
// Locks on whole files: held by an open handle, released by unlock, close or the end of the
// holder, and the way to replace a file that another holder may have without emptying it first.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "files/file_system.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace {

using files::LockKind;
using files::LockOutcome;
using files::LockWait;
using files::OpenHow;
using testing_support::DriveFixture;
using testing_support::error_of;

constexpr char kData[] = "confirmed records";

class FileLocksTest : public ::testing::Test {
 protected:
  FileLocksTest() { drives.write_file('A', "DB.DTA", kData); }

  // A handle of its own on `name` of drive A; -1 (and a test failure) when it does not open.
  int open_handle(const char* name = "DB.DTA", OpenHow how = OpenHow::kReadWrite) {
    int handle = -1;
    EXPECT_EQ(fs.open(drives.folder('A'), name, how, &handle), 0) << name;
    return handle;
  }

  // What a handle of its own gets when it tries for a lock of `kind` (and releases it again).
  int try_lock(LockKind kind) {
    const int handle = open_handle();
    const int status = fs.lock(handle, kind, LockWait::kTry);
    fs.close(handle);
    return status;
  }

  DriveFixture drives;
  files::FileSystem& fs = files::real_file_system();
};

TEST_F(FileLocksTest, TwoHandlesOfOneFileConflictUnlessBothShare) {
  const struct {
    LockKind first;
    LockKind second;
    int status;  // of the second
  } cases[] = {
      {LockKind::kExclusive, LockKind::kExclusive, EWOULDBLOCK},
      {LockKind::kExclusive, LockKind::kShared, EWOULDBLOCK},
      {LockKind::kShared, LockKind::kExclusive, EWOULDBLOCK},
      {LockKind::kShared, LockKind::kShared, 0},
  };
  for (const auto& c : cases) {
    const int first = open_handle();
    ASSERT_EQ(fs.lock(first, c.first, LockWait::kTry), 0);
    EXPECT_EQ(try_lock(c.second), c.status)
        << static_cast<int>(c.first) << " then " << static_cast<int>(c.second);
    fs.close(first);
  }
  // A shared lock through a handle that only reads.
  const int reader = open_handle("DB.DTA", OpenHow::kRead);
  EXPECT_EQ(fs.lock(reader, LockKind::kShared, LockWait::kTry), 0);
  EXPECT_EQ(try_lock(LockKind::kExclusive), EWOULDBLOCK);
  fs.close(reader);
  EXPECT_EQ(drives.read_file('A', "DB.DTA"), kData);
}

TEST_F(FileLocksTest, UnlockAndCloseReleaseClosingAnotherHandleDoesNot) {
  const int holder = open_handle();
  ASSERT_EQ(fs.lock(holder, LockKind::kExclusive, LockWait::kTry), 0);
  // Handles of the same file, locked or not, come and go without touching the holder's lock.
  const int other = open_handle();
  fs.close(other);
  EXPECT_EQ(try_lock(LockKind::kShared), EWOULDBLOCK);
  EXPECT_EQ(fs.unlock(holder), 0);
  EXPECT_EQ(try_lock(LockKind::kExclusive), 0);
  EXPECT_EQ(fs.unlock(holder), 0);  // nothing held: nothing happens

  ASSERT_EQ(fs.lock(holder, LockKind::kShared, LockWait::kTry), 0);
  EXPECT_EQ(try_lock(LockKind::kExclusive), EWOULDBLOCK);
  fs.close(holder);
  EXPECT_EQ(try_lock(LockKind::kExclusive), 0);
}

TEST_F(FileLocksTest, ChangingTheKindOfALock) {
  const int first = open_handle();
  const int second = open_handle();
  ASSERT_EQ(fs.lock(first, LockKind::kShared, LockWait::kTry), 0);
  ASSERT_EQ(fs.lock(second, LockKind::kShared, LockWait::kTry), 0);
  // An exclusive lock that fails leaves the shared one held: a writer still finds it.
  EXPECT_EQ(fs.lock(first, LockKind::kExclusive, LockWait::kTry), EWOULDBLOCK);
  fs.close(second);
  EXPECT_EQ(try_lock(LockKind::kExclusive), EWOULDBLOCK);
  EXPECT_EQ(fs.lock(first, LockKind::kExclusive, LockWait::kTry), 0);
  EXPECT_EQ(try_lock(LockKind::kShared), EWOULDBLOCK);
  EXPECT_EQ(fs.lock(first, LockKind::kShared, LockWait::kTry), 0);
  EXPECT_EQ(try_lock(LockKind::kShared), 0);
  EXPECT_EQ(try_lock(LockKind::kExclusive), EWOULDBLOCK);
  fs.close(first);
}

TEST_F(FileLocksTest, AnExclusiveLockNeedsAHandleThatWrites) {
  const int reader = open_handle("DB.DTA", OpenHow::kRead);
  EXPECT_EQ(fs.lock(reader, LockKind::kExclusive, LockWait::kTry), EBADF);
  fs.close(reader);
  EXPECT_EQ(try_lock(LockKind::kExclusive), 0);
}

// A child process with a handle of its own on drive A's DB.DTA, locked exclusively. It writes
// 'L' to `to_parent` once it holds the lock ('F' when it cannot get it), then waits to be killed.
pid_t start_holder(files::FileSystem& fs, const DriveFixture& drives, int to_parent) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  int handle = -1;
  const bool locked = fs.open(drives.folder('A'), "DB.DTA", OpenHow::kReadWrite, &handle) == 0 &&
                      fs.lock(handle, LockKind::kExclusive, LockWait::kTry) == 0;
  const char said = locked ? 'L' : 'F';
  (void)::write(to_parent, &said, 1);
  for (;;) ::pause();
}

// One byte from `fd`; 0 when there is none.
char read_byte(int fd) {
  char byte = 0;
  return ::read(fd, &byte, 1) == 1 ? byte : 0;
}

TEST_F(FileLocksTest, AHolderKilledOutrightLeavesNoLockBehind) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const pid_t child = start_holder(fs, drives, pipe_fds[1]);
  ASSERT_GT(child, 0);
  EXPECT_EQ(read_byte(pipe_fds[0]), 'L');
  EXPECT_EQ(try_lock(LockKind::kShared), EWOULDBLOCK);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(try_lock(LockKind::kExclusive), 0);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

void ignore_signal(int) {}

// The waiting side: the child holds the lock, interrupts the parent's wait with a signal, and
// says 'R' just before it releases the lock. A wait that returned early would find no 'R' yet.
TEST_F(FileLocksTest, WaitingBlocksThroughSignalsUntilTheHolderReleases) {
  struct sigaction quiet {};
  quiet.sa_handler = ignore_signal;  // no SA_RESTART: a blocked call returns EINTR
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &before), 0);
  for (const LockKind kind : {LockKind::kShared, LockKind::kExclusive}) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int handle = -1;
      const bool locked =
          fs.open(drives.folder('A'), "DB.DTA", OpenHow::kReadWrite, &handle) == 0 &&
          fs.lock(handle, LockKind::kExclusive, LockWait::kTry) == 0;
      (void)::write(pipe_fds[1], locked ? "L" : "F", 1);
      ::usleep(100'000);
      ::kill(parent, SIGUSR1);
      ::usleep(100'000);
      (void)::write(pipe_fds[1], "R", 1);
      _exit(fs.unlock(handle) == 0 ? 0 : 1);
    }
    EXPECT_EQ(read_byte(pipe_fds[0]), 'L');
    const int handle = open_handle();
    EXPECT_EQ(fs.lock(handle, kind, LockWait::kWait), 0);
    pollfd ready{pipe_fds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 1) << "the wait ended while the child held the lock";
    EXPECT_EQ(read_byte(pipe_fds[0]), 'R');
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fs.close(handle);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
  }
  ::sigaction(SIGUSR1, &before, nullptr);
}

TEST_F(FileLocksTest, ReplacingCutsOnlyOnceTheLockIsHeld) {
  const int holder = open_handle();
  ASSERT_EQ(fs.lock(holder, LockKind::kShared, LockWait::kTry), 0);
  // Opening to read and write empties nothing; the lock refused, the file is left alone.
  const int replacer = open_handle();
  EXPECT_EQ(fs.lock(replacer, LockKind::kExclusive, LockWait::kTry), EWOULDBLOCK);
  EXPECT_EQ(drives.read_file('A', "DB.DTA"), kData);
  fs.close(holder);
  ASSERT_EQ(fs.lock(replacer, LockKind::kExclusive, LockWait::kTry), 0);
  EXPECT_EQ(fs.set_size(replacer, 0), 0);
  EXPECT_EQ(drives.read_file('A', "DB.DTA"), "");
  EXPECT_EQ(fs.set_size(replacer, 3), 0);
  EXPECT_EQ(drives.read_file('A', "DB.DTA"), std::string(3, '\0'));
  fs.close(replacer);

  const int reader = open_handle("DB.DTA", OpenHow::kRead);
  EXPECT_NE(fs.set_size(reader, 0), 0);
  fs.close(reader);
  EXPECT_EQ(drives.read_file('A', "DB.DTA"), std::string(3, '\0'));
}

// Two program runs in one process: each has its numbered files, as two programs would.
class NumberedFileLocksTest : public ::testing::Test {
 protected:
  NumberedFileLocksTest() { drives.write_file('B', "DB.DTA", kData); }

  DriveFixture drives;
  files::OpenFiles first = drives.open_files(files::real_file_system());
  files::OpenFiles second = drives.open_files(files::real_file_system());
};

TEST_F(NumberedFileLocksTest, ASecondProgramFindsTheDatabaseInUseUntilTheFirstCloses) {
  files::open_record(first, 2, "B:DB.DTA", 10);
  EXPECT_EQ(files::lock_file(first, 2, LockKind::kExclusive, LockWait::kTry), LockOutcome::kLocked);
  files::open_record(second, 2, "b:db.dta", 10);
  EXPECT_EQ(files::lock_file(second, 2, LockKind::kShared, LockWait::kTry), LockOutcome::kInUse);
  // The second gives up and closes its file: the first still holds the database.
  files::close_file(second, 2);
  files::open_input(second, 3, "B:DB.DTA");
  EXPECT_EQ(files::lock_file(second, 3, LockKind::kShared, LockWait::kTry), LockOutcome::kInUse);
  files::close_all(first);
  EXPECT_EQ(files::lock_file(second, 3, LockKind::kShared, LockWait::kTry), LockOutcome::kLocked);
  files::open_record(first, 2, "B:DB.DTA", 10);
  EXPECT_EQ(files::lock_file(first, 2, LockKind::kExclusive, LockWait::kTry), LockOutcome::kInUse);
  files::unlock_file(second, 3);
  EXPECT_EQ(files::lock_file(first, 2, LockKind::kExclusive, LockWait::kWait),
            LockOutcome::kLocked);
  EXPECT_EQ(drives.read_file('B', "DB.DTA"), kData);
}

TEST_F(NumberedFileLocksTest, ReplacingADatabaseInUseLeavesItUntouched) {
  files::open_record(first, 1, "B:DB.DTA", 10);
  files::lock_file(first, 1, LockKind::kShared, LockWait::kTry);
  files::open_record(second, 1, "B:DB.DTA", 10);
  ASSERT_EQ(files::lock_file(second, 1, LockKind::kExclusive, LockWait::kTry), LockOutcome::kInUse);
  files::close_file(second, 1);
  EXPECT_EQ(drives.read_file('B', "DB.DTA"), kData);

  files::close_file(first, 1);
  files::open_record(second, 1, "B:DB.DTA", 10);
  ASSERT_EQ(files::lock_file(second, 1, LockKind::kExclusive, LockWait::kTry),
            LockOutcome::kLocked);
  files::write_items(second, 1, {console::text_item("NEW RECORD")});
  files::set_file_length(second, 1, 0);
  EXPECT_EQ(files::file_length(second, 1), 0u);
  files::write_record(second, 1, 1);  // the buffer survives the cut
  files::close_file(second, 1);
  EXPECT_EQ(drives.read_file('B', "DB.DTA"), "NEW RECORD" + std::string(118, '\0'));
}

TEST_F(NumberedFileLocksTest, WrongNumbersAndModes) {
  drives.write_file('B', "IN.TXT", "x");
  files::open_input(first, 1, "B:IN.TXT");
  files::open_output(first, 2, "B:OUT.TXT");
  const struct {
    int number;
    int lock_error;    // exclusive
    int length_error;  // set_file_length
    int unlock_error;
  } cases[] = {
      {1, 54, 54, 0},   // input: only shared, and no length to set
      {2, 0, 54, 0},    // output: lockable, its length is its own
      {3, 52, 54, 52},  // not open
      {0, 52, 54, 52},  // out of range
      {128, 52, 54, 52},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        error_of([&] { files::lock_file(first, c.number, LockKind::kExclusive, LockWait::kTry); }),
        c.lock_error)
        << c.number;
    EXPECT_EQ(error_of([&] { files::set_file_length(first, c.number, 0); }), c.length_error)
        << c.number;
    EXPECT_EQ(error_of([&] { files::unlock_file(first, c.number); }), c.unlock_error) << c.number;
  }
  EXPECT_EQ(files::lock_file(first, 1, LockKind::kShared, LockWait::kTry), LockOutcome::kLocked);
  EXPECT_EQ(drives.read_file('B', "IN.TXT"), "x");
}

// Locks and cuts reach only what opening reaches: a link inside the drive, read through, locks
// the file it names; one leading out opens nothing, so nothing outside is locked or cut.
TEST_F(NumberedFileLocksTest, TheDriveJailStillHolds) {
  namespace stdfs = std::filesystem;
  testing_support::write_bytes(drives.root + "/OUT.DTA", kData);
  stdfs::create_symlink("DB.DTA", drives.path('B', "IN.DTA"));
  stdfs::create_symlink("../OUT.DTA", drives.path('B', "AWAY.DTA"));
  files::open_record(first, 1, "B:DB.DTA", 10);
  files::lock_file(first, 1, LockKind::kExclusive, LockWait::kTry);
  files::open_input(second, 1, "B:IN.DTA");
  EXPECT_EQ(files::lock_file(second, 1, LockKind::kShared, LockWait::kTry), LockOutcome::kInUse);

  EXPECT_EQ(error_of([&] { files::open_record(second, 2, "B:AWAY.DTA", 10); }), 67);
  EXPECT_FALSE(second.table[2]);
  files::FileSystem& fs = files::real_file_system();
  int outside = -1;
  ASSERT_EQ(fs.open(drives.root, "OUT.DTA", OpenHow::kReadWrite, &outside), 0);
  EXPECT_EQ(fs.lock(outside, LockKind::kExclusive, LockWait::kTry), 0);
  fs.close(outside);
  EXPECT_EQ(testing_support::read_bytes(drives.root + "/OUT.DTA"), kData);
}

TEST(NumberedFileLockFaults, AFailedLockOrCutIsADiskError) {
  DriveFixture drives;
  files::FaultyFileSystem faulty{files::real_file_system()};
  files::OpenFiles open = drives.open_files(faulty);
  files::OpenFiles other = drives.open_files(files::real_file_system());
  drives.write_file('B', "DB.DTA", kData);
  const struct {
    files::Fault fault;
    int error;
  } cases[] = {
      {files::Fault::kNotReady, 71},
      {files::Fault::kWriteProtect, 70},
      {files::Fault::kMediaError, 72},
  };
  files::open_record(open, 1, "B:DB.DTA", 10);
  files::open_record(other, 1, "B:DB.DTA", 10);
  for (const auto& c : cases) {
    faulty.fail(files::FsOperation::kLock, 1, c.fault);
    EXPECT_EQ(error_of([&] { files::lock_file(open, 1, LockKind::kExclusive, LockWait::kWait); }),
              c.error);
    // Nothing is held after the failure: another program gets the database.
    EXPECT_EQ(files::lock_file(other, 1, LockKind::kExclusive, LockWait::kTry),
              LockOutcome::kLocked);
    files::unlock_file(other, 1);
    faulty.fail(files::FsOperation::kSetSize, 1, c.fault);
    EXPECT_EQ(error_of([&] { files::set_file_length(open, 1, 0); }), c.error);
    EXPECT_TRUE(open.table[1]);
  }
  EXPECT_EQ(drives.read_file('B', "DB.DTA"), kData);
  EXPECT_EQ(faulty.calls(files::FsOperation::kLock), 3);
  EXPECT_EQ(faulty.calls(files::FsOperation::kSetSize), 3);

  // A full disk while setting the length closes the file, as a full disk while writing does.
  faulty.fail(files::FsOperation::kSetSize, 1, files::Fault::kDiskFull);
  EXPECT_EQ(error_of([&] { files::set_file_length(open, 1, 1000); }), 61);
  EXPECT_FALSE(open.table[1]);
  EXPECT_EQ(error_of([&] { files::lock_file(open, 1, LockKind::kShared, LockWait::kTry); }), 52);
}

}  // namespace
