// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "errors/failure.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace {

using console::Separator;
using console::text_item;
using files::Fault;
using files::FsOperation;
using testing_support::DriveFixture;
using testing_support::error_of;

// Puts faults into a file system that otherwise works on the fixture's real drive folders, and
// checks which error the numbered-file calls report and what state they leave behind. A test
// prepares files through drives, sets a fault on faulty by operation and count, then calls the
// files functions on open, which reach the disk through faulty. error_of turns the outcome into an
// error number, 0 for success. The order of the members matters: open is built from the two before
// it and is destroyed first.
class FaultsTest : public ::testing::Test {
 protected:
  DriveFixture drives;
  files::FaultyFileSystem faulty{files::real_file_system()};
  files::OpenFiles open = drives.open_files(faulty);
};

// The count given to fail starts at that call, not at the start of the test: five records have
// been written when the second fault is set, yet its count of 2 hits the second write after it.
TEST_F(FaultsTest, TheNthCallFailsOnceOrFromThenOn) {
  files::open_record(open, 1, "A:R.DTA", 10);
  const int before = faulty.calls(FsOperation::kWrite);
  faulty.fail(FsOperation::kWrite, 3, Fault::kMediaError);
  std::vector<int> errors;
  for (int k = 1; k <= 5; ++k) {
    errors.push_back(error_of([&] { files::write_record(open, 1, static_cast<float>(k)); }));
  }
  EXPECT_EQ(errors, (std::vector<int>{0, 0, 72, 0, 0}));
  EXPECT_EQ(faulty.calls(FsOperation::kWrite) - before, 5);

  // The last argument makes the fault stay: the first write passes and the later ones fail until
  // clear is called.
  faulty.fail(FsOperation::kWrite, 2, Fault::kWriteProtect, true);
  errors.clear();
  for (int k = 1; k <= 4; ++k) {
    errors.push_back(error_of([&] { files::write_record(open, 1, static_cast<float>(k)); }));
  }
  EXPECT_EQ(errors, (std::vector<int>{0, 70, 70, 70}));
  faulty.clear();
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, 1); }), 0);
}

// Calls faulty directly, so the results are errno values and not error numbers. Two faults are
// pending at once, and the renames do not use up the count for folder syncs.
TEST_F(FaultsTest, RenamesAndFolderSyncsFailOnTheirOwnCount) {
  drives.write_file('A', "ONE", "1");
  faulty.fail(FsOperation::kRename, 2, Fault::kMediaError);
  faulty.fail(FsOperation::kSyncFolder, 1, Fault::kNotReady);
  EXPECT_EQ(faulty.rename(drives.folder('A'), "ONE", "TWO"), 0);
  EXPECT_NE(faulty.rename(drives.folder('A'), "TWO", "THREE"), 0);
  EXPECT_EQ(drives.list('A'), (std::vector<std::string>{"TWO"}));
  EXPECT_EQ(faulty.sync_folder(drives.folder('A')), files::errno_for_fault(Fault::kNotReady));
  EXPECT_EQ(faulty.sync_folder(drives.folder('A')), 0);
  EXPECT_EQ(faulty.calls(FsOperation::kRename), 2);
  EXPECT_EQ(faulty.calls(FsOperation::kSyncFolder), 2);
}

TEST_F(FaultsTest, AFailedOpenGivesItsErrorAndLeavesTheNumberFree) {
  drives.write_file('B', "IN.TXT", "x");
  const struct {
    Fault fault;
    int input_error;
    int create_error;
  } cases[] = {
      {Fault::kNotReady, 71, 71},
      {Fault::kWriteProtect, 70, 70},
      {Fault::kMediaError, 72, 72},
      {Fault::kDiskFull, 61, 67},  // no room for a new entry: the file cannot be created
  };
  for (const auto& c : cases) {
    faulty.fail(FsOperation::kOpen, 1, c.fault, true);
    EXPECT_EQ(error_of([&] { files::open_input(open, 1, "B:IN.TXT"); }), c.input_error);
    EXPECT_EQ(error_of([&] { files::open_output(open, 1, "B:OUT.TXT"); }), c.create_error);
    EXPECT_EQ(error_of([&] { files::open_record(open, 1, "B:R.DTA", 10); }), c.create_error);
    EXPECT_FALSE(open.table[1]);
    faulty.clear();
    // Called without error_of: if number 1 were still taken, the refusal would throw and fail the
    // test.
    files::open_input(open, 1, "B:IN.TXT");
    files::close_file(open, 1);
  }
  EXPECT_EQ(drives.list('B'), std::vector<std::string>{"IN.TXT"});
}

// The errno value of a failed call, kept in the Failure beside its error number; 0 when the
// failure is the system's own refusal and no call failed.
int os_error_of(const std::function<void()>& call) {
  // Only Failure is caught, so another kind of exception fails the test instead of passing for a
  // result.
  try {
    call();
  } catch (const errors::Failure& failure) {
    return failure.os_error;
  }
  return -1;  // nothing failed
}

TEST_F(FaultsTest, AFailureKeepsTheErrnoValueOfTheCallBehindIt) {
  drives.write_file('B', "IN.TXT", "x");
  files::open_record(open, 2, "B:R.DTA", 10);
  const struct {
    const char* what;
    FsOperation op;
    Fault fault;
    std::function<void()> call;
  } cases[] = {
      {"open", FsOperation::kOpen, Fault::kNotReady,
       [&] { files::open_input(open, 1, "B:IN.TXT"); }},
      {"write", FsOperation::kWrite, Fault::kDiskFull, [&] { files::write_record(open, 2, 1); }},
      {"read", FsOperation::kRead, Fault::kMediaError, [&] { files::read_record(open, 2, 1); }},
      {"sync", FsOperation::kSync, Fault::kWriteProtect, [&] { files::sync_file(open, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!open.table[2]) files::open_record(open, 2, "B:R.DTA", 10);  // a full disk closed it
    faulty.fail(c.op, 1, c.fault);
    EXPECT_EQ(os_error_of(c.call), files::errno_for_fault(c.fault));
    faulty.clear();
  }
  // Refusals of the system itself carry no errno value.
  EXPECT_EQ(os_error_of([&] { files::open_input(open, 1, "B:MISSING.TXT"); }), 0);
  EXPECT_EQ(os_error_of([&] { files::read_record(open, 9, 1); }), 0);
}

TEST_F(FaultsTest, AFailedRecordReadOrWriteKeepsTheFileOpenAndTheBuffer) {
  drives.write_file('B', "R.DTA", "0123456789");
  files::open_record(open, 1, "B:R.DTA", 10);
  files::write_items(open, 1, {text_item("abc")});
  const struct {
    Fault fault;
    int error;
  } cases[] = {{Fault::kNotReady, 71}, {Fault::kWriteProtect, 70}, {Fault::kMediaError, 72}};
  for (const auto& c : cases) {
    faulty.fail(FsOperation::kRead, 1, c.fault);
    EXPECT_EQ(error_of([&] { files::read_record(open, 1, 1); }), c.error);
    faulty.fail(FsOperation::kWrite, 1, c.fault);
    EXPECT_EQ(error_of([&] { files::write_record(open, 1, 1); }), c.error);
    ASSERT_TRUE(open.table[1]);
    // The text and seven NUL bytes fill the ten-byte record. A read that had got through would
    // have left 0123456789 here.
    EXPECT_EQ(open.table[1]->record.buffer, std::string("abc") + std::string(7, '\0'));
  }
  EXPECT_EQ(drives.read_file('B', "R.DTA"), "0123456789");
  faulty.fail(FsOperation::kSync, 1, Fault::kMediaError);
  EXPECT_EQ(error_of([&] { files::sync_file(open, 1); }), 72);
  files::sync_file(open, 1);
  EXPECT_TRUE(open.table[1]);
}

TEST_F(FaultsTest, DiskFullOnARecordWriteClosesTheFileAndKeepsWhatWasWritten) {
  files::open_record(open, 1, "B:R.DTA", 10);
  files::write_items(open, 1, {text_item("FIRST     ")});
  files::write_record(open, 1, 1);
  faulty.fail(FsOperation::kWrite, 1, Fault::kDiskFull);
  files::write_items(open, 1, {text_item("SECOND")});
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, 2); }), 61);
  EXPECT_FALSE(open.table[1]);  // the number is free
  // 54 and not 61: number 1 no longer holds a record file.
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, 2); }), 54);
  // Ten bytes of record 1 and 118 NUL bytes make 128: closing fills the file up to a multiple of
  // 128, and SECOND is not in it.
  EXPECT_EQ(drives.read_file('B', "R.DTA"), "FIRST     " + std::string(118, '\0'));
  files::open_record(open, 1, "B:R.DTA", 10);
}

TEST_F(FaultsTest, DiskFullOnATextWriteClosesTheFileAndKeepsWhatWasWritten) {
  files::open_output(open, 2, "A:OUT.TXT");
  files::write_items(open, 2, {text_item("KEPT", Separator::kLineEnd)});
  faulty.fail(FsOperation::kWrite, 1, Fault::kDiskFull);
  EXPECT_EQ(error_of([&] { files::write_items(open, 2, {text_item("LOST")}); }), 61);
  EXPECT_FALSE(open.table[2]);
  files::close_all(open);  // nothing more is written
  const std::string bytes = drives.read_file('A', "OUT.TXT");
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes.substr(0, 7), "KEPT\r\n\x1a");
}

TEST_F(FaultsTest, ATextWriteThatFailsOtherwiseCanBeRetried) {
  files::open_output(open, 2, "A:OUT.TXT");
  files::write_items(open, 2, {text_item("ONE,")});
  faulty.fail(FsOperation::kWrite, 1, Fault::kNotReady);
  EXPECT_EQ(error_of([&] { files::write_items(open, 2, {text_item("TWO")}); }), 71);
  files::write_items(open, 2, {text_item("TWO")});  // the retried step writes it once
  files::close_file(open, 2);
  // Seven characters and the end mark make the eight bytes compared. A failed write that had kept
  // its text for later would give ONE,TWOTWO.
  EXPECT_EQ(drives.read_file('A', "OUT.TXT").substr(0, 8), "ONE,TWO\x1a");
}

TEST_F(FaultsTest, ReadFaultsOnTextFiles) {
  drives.write_file('B', "IN.TXT", "LINE\r\n");
  files::open_input(open, 1, "B:IN.TXT");
  faulty.fail(FsOperation::kRead, 1, Fault::kNotReady);
  EXPECT_EQ(error_of([&] { files::read_line(open, 1); }), 71);
  EXPECT_EQ(files::read_line(open, 1), "LINE");  // retried, nothing was lost
}

// A countdown over every write of a sequence: the disk fills at write n, for each n.
TEST_F(FaultsTest, ADiskThatFillsAtAnyWriteKeepsTheRecordsBeforeIt) {
  constexpr int kRecords = 6;
  // The extra run, n = 7, puts the fault beyond the six record writes, so that run must keep all
  // six.
  for (int n = 1; n <= kRecords + 1; ++n) {
    faulty.clear();
    files::open_record(open, 1, "B:R.DTA", 64);
    faulty.fail(FsOperation::kWrite, n, Fault::kDiskFull);
    int failed_at = 0;
    // Stops at the first failure, because a full disk closes number 1 and later writes would be
    // refused with 54 instead of 61.
    for (int k = 1; k <= kRecords && failed_at == 0; ++k) {
      files::write_items(
          open, 1, {text_item("RECORD " + std::to_string(k) + " OF RUN " + std::to_string(n))});
      if (error_of([&] { files::write_record(open, 1, static_cast<float>(k)); }) == 61) {
        failed_at = k;
      }
    }
    EXPECT_EQ(failed_at, n <= kRecords ? n : 0) << n;
    EXPECT_EQ(open.table[1].has_value(), failed_at == 0) << n;
    files::close_all(open);
    const std::string bytes = drives.read_file('B', "R.DTA");
    const int kept = failed_at == 0 ? kRecords : failed_at - 1;
    // Records of 64 bytes, rounded up to 128: with n = 4 three are kept, and 192 bytes become (192
    // + 127) / 128 * 128 = 256. With n = 1 nothing is kept and the file is empty.
    EXPECT_EQ(bytes.size(), static_cast<size_t>((kept * 64 + 127) / 128 * 128)) << n;
    for (int k = 1; k <= kept; ++k) {
      // Record k starts at (k - 1) * 64, so record 3 at byte 128. The text has 17 characters as
      // long as k and n are single digits.
      EXPECT_EQ(bytes.substr(static_cast<size_t>((k - 1) * 64), 17),
                "RECORD " + std::to_string(k) + " OF RUN " + std::to_string(n))
          << n << " " << k;
    }
    drives.write_file('B', "R.DTA", "");
  }
}

// A read that fails while the next bytes are fetched takes nothing: done again, it reads the
// whole line or item, whichever of the file's reads failed.
TEST_F(FaultsTest, AFailedTextReadDoneAgainTakesTheSameBytes) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 12; ++i) {
    // A different letter for each line, so a piece skipped or read twice cannot look right. A line
    // and its number take 242 + 5 bytes, 2964 for all twelve.
    lines.push_back(std::string(240, static_cast<char>('a' + i)));
    text += lines.back() + "\r\n" + std::to_string(100 + i) + "\r\n";
  }
  drives.write_file('B', "LONG.HDR", text);
  for (int nth = 1; nth <= 3; ++nth) {  // the file takes three reads of the window
    SCOPED_TRACE("failing read " + std::to_string(nth));
    files::open_input(open, 1, "B:LONG.HDR");
    faulty.fail(FsOperation::kRead, nth, Fault::kNotReady);
    int failures = 0;
    for (int i = 0; i < 12; ++i) {
      std::string line;
      float width = 0;
      // Repeats the same call until it succeeds. The fault strikes once, so the attempt after a
      // failure gets through.
      for (;;) {
        const int error = error_of([&] { line = files::read_line(open, 1); });
        if (error == 0) break;
        EXPECT_EQ(error, 71);
        ++failures;
      }
      for (;;) {
        const int error = error_of([&] { width = files::read_item_number(open, 1); });
        if (error == 0) break;
        EXPECT_EQ(error, 71);
        ++failures;
      }
      EXPECT_EQ(line, lines[i]);
      EXPECT_EQ(width, 100 + i);
    }
    // Exactly one failure shows that the nth read did happen; a file that needed fewer reads would
    // give 0 and leave the retry untested.
    EXPECT_EQ(failures, 1);
    faulty.clear();
    files::close_all(open);
  }
}

}  // namespace
