// SPDX-License-Identifier: MIT
// A mapped file shortened by another program while it is read: the read of a record it no
// longer holds is an error, never a signal and never zeros, as often as it happens; a SIGBUS that
// no guarded copy meets still ends the program; and SIGBUS has its earlier action again once
// nothing is mapped.

#include "files/guarded_copy.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "errors/failure.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"

namespace {

using testing_support::DriveFixture;

constexpr int kLength = 1000;  // records across pages: the file holds 5 pages and a part
constexpr int kRecords = 21;

std::string record(int k) {
  return std::string(kLength, static_cast<char>('a' + k % 26));
}

class GuardedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    for (int k = 1; k <= kRecords; ++k) bytes += record(k);
    drives.write_file('B', "DATA.DTA", bytes);
    files::open_record_to_read(open, 1, "B:DATA.DTA", kLength);
  }
  // The error number a stored peek at record k raises; 0 when it gives the record.
  int peek_error(int k) {
    try {
      EXPECT_EQ(files::peek_stored_record(open, 1, k), record(k));
      return 0;
    } catch (const errors::Failure& failure) {
      return failure.error_number;
    }
  }
  void cut_to(uint64_t length) {
    std::filesystem::resize_file(drives.path('B', "DATA.DTA"), length);
  }

  DriveFixture drives;
  files::OpenFiles open = drives.open_files(files::real_file_system());
};

TEST_F(GuardedCopyTest, AMappedFileCutShortIsInputPastEndAsOftenAsItIsRead) {
  files::read_whole_file(open, 1, 4 * kLength);
  ASSERT_TRUE(open.table[1]->record.ahead.mapped) << "the real file system maps the file";
  EXPECT_EQ(peek_error(3), 0);
  // Cut to its first page: every record wholly past it is gone from the mapping.
  cut_to(4096);
  for (int k : {kRecords, 9, 6, kRecords}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(peek_error(k), errors::kInputPastEnd);
  }
  EXPECT_THROW(files::read_record(open, 1, 12), errors::Failure);
  EXPECT_EQ(peek_error(2), 0);  // still there
  // Grown again, the same mapping shows the records the file holds once more.
  std::string bytes;
  for (int k = 1; k <= kRecords; ++k) bytes += record(k);
  drives.write_file('B', "DATA.DTA", bytes);
  EXPECT_EQ(peek_error(kRecords), 0);
  // Cut inside a page: the page still there reads as zeros past the new end, with no fault.
  cut_to(5500);
  EXPECT_EQ(peek_error(5), 0);
  EXPECT_EQ(peek_error(6), errors::kInputPastEnd);
  EXPECT_EQ(peek_error(8), errors::kInputPastEnd);
  files::close_all(open);
}

TEST_F(GuardedCopyTest, SigbusHasItsEarlierActionOutsideTheCopiesAndOnceNothingIsMapped) {
  struct sigaction before {};
  sigaction(SIGBUS, nullptr, &before);
  files::read_whole_file(open, 1, 4 * kLength);
  files::close_all(open);
  struct sigaction after {};
  sigaction(SIGBUS, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // A fault of a mapping read outside a guarded copy, under the guard, ends the program as it
  // would have without the guard.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const files::MappedReads guard;
        int handle = -1;
        files::real_file_system().open(drives.folder('B'), "DATA.DTA", files::OpenHow::kRead,
                                       &handle);
        const char* mapped = nullptr;
        files::real_file_system().map(handle, 8192, &mapped);
        cut_to(0);
        volatile char byte = mapped[100];
        (void)byte;
        std::_Exit(0);
      },
      // The earlier action: the default kills by SIGBUS; a sanitizer's own handler reports it and
      // exits with a failure.
      [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
               (WIFEXITED(status) && WEXITSTATUS(status) != 0);
      },
      "");
}

}  // namespace
