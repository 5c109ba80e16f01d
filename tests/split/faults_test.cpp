// SPDX-License-Identifier: MIT
// Faults at every file operation of the copy and the finish: a full drive or a drive that is not
// ready ends TORVALK in its error handler with the failing step's number, the source on drive B
// stays as it was, and no new header exists unless the failure came after it was created.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/keys.h"
#include "files/numbers.h"
#include "split/steps.h"
#include "tests/split/split_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/numbered.h"

namespace testing_support {
namespace {

using files::Fault;
using files::FsOperation;
using program::StopKind;
using testing_support::keys;

// The key that ends the result name: the copy and the finish run after it.
constexpr int kResultEnter = 4;

class TorvalkFaultsTest : public TorvalkTest {
 protected:
  // MAIL with a deleted record, and an old index of the new name on drive A.
  void prepare_drives() {
    empty_drive('A');
    empty_drive('B');
    write_database("MAIL", people_header(),
                   {{"ADAMS", "BOSTON", "1"},
                    {std::string(20, '/'), "GONE", "2"},
                    {"BAKER", "CAIRO", "3"},
                    {"CLARK", "DENVER", "4"}});
    fixture_.write_file('A', "NEW.INX", "old index");
  }

  static std::vector<console::Key> script(float mode) {
    if (mode == 2) return keys({"x", "NEW", "Enter", "x"});
    return keys({"x", "NEW", "Enter", "NAME", "Enter", "A", "Enter", "C", "Enter", "x"});
  }

  // Runs with `faulty`, calling `at_copy` once the result name is settled. The copy writes blocks
  // of one record, so that a block is written in the walk and one is left for the finish.
  TorvalkRun run_with(files::FaultyFileSystem& faulty, float mode,
                      const std::function<void()>& at_copy) {
    return run_torvalk(
        drives_, faulty, {"MAIL", mode}, script(mode),
        [&](ScriptedTerminal& t) {
          t.on_wait = [&, at_copy](int taken) {
            if (taken == kResultEnter) at_copy();
          };
        },
        static_cast<size_t>(people_header().data_length));
  }

  // How many calls of `op` the copy and the finish of a clean run make.
  int calls_of_clean_copy(float mode, FsOperation op) {
    prepare_drives();
    files::FaultyFileSystem counting(files::real_file_system());
    int before = 0;
    TorvalkRun run = run_with(counting, mode, [&] { before = counting.calls(op); });
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
    return counting.calls(op) - before;
  }
};

TEST_F(TorvalkFaultsTest, EveryOperationOfTheCopyAndTheFinishIsReportedAndLeavesTheSource) {
  const std::set<int> expected_steps = {
      split::step::kOpenHeader,     split::step::kHeaderAtEnd,       split::step::kOpenData,
      split::step::kOpenIndex,      split::step::kReadIndexEntry,    split::step::kReadDataRecord,
      split::step::kCreateNewData,  split::step::kWriteRecord,       split::step::kWriteEndMarkers,
      split::step::kSyncNewData,    split::step::kOpenHeaderForCopy, split::step::kCreateNewHeader,
      split::step::kReadHeaderCopy, split::step::kWriteNewHeader,    split::step::kSyncNewHeader,
      split::step::kSyncDriveA,
  };
  const struct {
    Fault fault;
    std::set<int> errors;
  } faults[] = {{Fault::kDiskFull, {61, 67}}, {Fault::kNotReady, {71}}};
  for (float mode : {2.0f, 1.0f}) {
    std::set<int> steps_seen;
    for (FsOperation op : {FsOperation::kOpen, FsOperation::kRead, FsOperation::kWrite,
                           FsOperation::kSync, FsOperation::kRemove, FsOperation::kSyncFolder}) {
      const int calls = calls_of_clean_copy(mode, op);
      ASSERT_GT(calls, 0);
      for (const auto& f : faults) {
        for (int nth = 1; nth <= calls; ++nth) {
          SCOPED_TRACE("mode " + std::to_string(mode) + ", call " + std::to_string(nth) +
                       " of kind " + std::to_string(static_cast<int>(op)) + ", fault " +
                       std::to_string(static_cast<int>(f.fault)));
          prepare_drives();
          const auto before_b = snapshot(fixture_.folder('B'));
          files::FaultyFileSystem faulty(files::real_file_system());
          TorvalkRun run = run_with(faulty, mode, [&] { faulty.fail(op, nth, f.fault, true); });
          ASSERT_EQ(run.outcome.kind, StopKind::kErrorReport) << screen_dump(run.screen());
          const int error = run.outcome.error_number;
          const int step = run.outcome.step_number;
          EXPECT_TRUE(f.errors.count(error)) << error;
          EXPECT_TRUE(expected_steps.count(step)) << step;
          steps_seen.insert(step);
          EXPECT_NE(run.outcome.exit_status, 0);
          const std::string report =
              "Error number " + files::number_to_text(static_cast<float>(error)) +
              "  has occurred in line " + files::number_to_text(static_cast<float>(step)) + " ";
          const int row = run.screen().cursor_row - 2;  // the report, then the end's line end
          ASSERT_GE(row, 1);
          EXPECT_EQ(row_of(run.screen(), row).substr(0, report.size()), report)
              << screen_dump(run.screen());
          ASSERT_FALSE(run.terminal->tones.empty());
          EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
          if (step < split::step::kCreateNewHeader) {
            EXPECT_FALSE(fixture_.file_exists('A', "NEW.HDR"));
          }
          if (step < split::step::kReadIndexEntry) {  // while the header was loaded
            EXPECT_FALSE(fixture_.file_exists('A', "NEW.DTA"));
          }
          if (step < split::step::kReadIndexEntry) {
            EXPECT_EQ(fixture_.read_file('A', "NEW.INX"), "old index");
          }
          // The old index never stands beside new records.
          if (fixture_.file_exists('A', "NEW.DTA")) {
            EXPECT_FALSE(fixture_.file_exists('A', "NEW.INX"));
          }
        }
      }
    }
    EXPECT_EQ(steps_seen, expected_steps) << "mode " << mode;
  }
}

// A drive A that fills up while the records go to the disk in blocks: the failing block is cut
// back to the whole records that fit, in order, and the failure is reported at the record-write
// step in the walk, or at the end markers' for the last block, written with them. The new data
// file then holds those records and ends with the last of them: never a part of one, no zeros
// after them, and no end marker; no new header is written.
TEST_F(TorvalkFaultsTest, AFullDriveAKeepsEveryWholeRecordThatFits) {
  const database::FieldList header = people_header();
  const size_t r = static_cast<size_t>(header.data_length);  // 41
  std::vector<std::vector<std::string>> many;
  for (int k = 1; k <= 3000; ++k) many.push_back({numbered("P", k), "TOWN", "1"});
  const std::vector<std::vector<std::string>> mail = {
      {"ADAMS", "BOSTON", "1"}, {"BAKER", "CAIRO", "3"}, {"CLARK", "DENVER", "4"}};
  // 64 KiB holds 1598 records of 41 bytes (65518 bytes).
  const struct {
    const char* what;
    bool many_records;             // 3000 records, else MAIL (three kept, one deleted)
    size_t block;                  // 0: the program's blocks
    std::optional<uint64_t> room;  // bytes a file may grow to; empty: one write fails
    int failing_write;             // with no room given: the write that fails once
    Fault fault;
    int error;
    int step;
    int records_kept;
  } cases[] = {
      // One block holds them all: it goes with the end markers.
      {"3000 records, 64 KiB, the program's blocks", true, 0, 65536, 0, Fault::kDiskFull, 61,
       split::step::kWriteEndMarkers, 1598},
      {"3000 records, 64 KiB, blocks of 4 KiB", true, 4096, 65536, 0, Fault::kDiskFull, 61,
       split::step::kWriteRecord, 1598},
      {"3000 records, 64 KiB, blocks of one record", true, r, 65536, 0, Fault::kDiskFull, 61,
       split::step::kWriteRecord, 1598},
      {"3000 records, room for all but the end markers", true, 0, 123008, 0, Fault::kDiskFull, 61,
       split::step::kWriteEndMarkers, 3000},
      {"3000 records, room for all but the end markers, blocks of 4 KiB", true, 4096, 123008, 0,
       Fault::kDiskFull, 61, split::step::kWriteEndMarkers, 3000},
      // The program's blocks hold all 3000 records: the one write is the last, with the end
      // markers; it fails once, and the records alone then go through.
      {"3000 records, the last write fails once", true, 0, std::nullopt, 1, Fault::kMediaError, 72,
       split::step::kWriteEndMarkers, 3000},
      // Blocks of 99 records; the third fails once and its records are written one by one.
      {"3000 records, a block that fails once", true, 4096, std::nullopt, 3, Fault::kMediaError, 72,
       split::step::kWriteRecord, 297},
      {"MAIL, no room, the program's blocks", false, 0, 0, 0, Fault::kDiskFull, 61,
       split::step::kWriteEndMarkers, 0},
      {"MAIL, no room, one record a block", false, r, 0, 0, Fault::kDiskFull, 61,
       split::step::kWriteRecord, 0},
      {"MAIL, room for one unit, one record a block", false, r, 128, 0, Fault::kDiskFull, 61,
       split::step::kWriteEndMarkers, 3},
      {"MAIL, the second block fails, one record a block", false, r, std::nullopt, 2,
       Fault::kDiskFull, 61, split::step::kWriteRecord, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& records = c.many_records ? many : mail;
    prepare_drives();
    if (c.many_records) write_database("MAIL", header, many);
    const auto before_b = snapshot(fixture_.folder('B'));
    files::FaultyFileSystem faulty(files::real_file_system());
    TorvalkRun run = run_torvalk(
        drives_, faulty, {"MAIL", 2}, script(2),
        [&](ScriptedTerminal& t) {
          t.on_wait = [&](int taken) {
            if (taken != kResultEnter) return;
            if (c.room) {
              faulty.fill_up_at(*c.room, c.fault);
            } else {
              faulty.fail(FsOperation::kWrite, c.failing_write, c.fault);
            }
          };
        },
        c.block);
    ASSERT_EQ(run.outcome.kind, StopKind::kErrorReport) << screen_dump(run.screen());
    EXPECT_EQ(run.outcome.error_number, c.error);
    EXPECT_EQ(run.outcome.step_number, c.step);
    std::string kept_records;
    for (int k = 0; k < c.records_kept; ++k) kept_records += record_bytes(header, records[k]);
    const std::string kept = fixture_.read_file('A', "NEW.DTA");
    EXPECT_EQ(kept.size(), kept_records.size()) << "nothing but whole records, and no end marker";
    EXPECT_TRUE(kept == kept_records);
    EXPECT_FALSE(fixture_.file_exists('A', "NEW.HDR"));
    EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
  }
}

// An index entry that names no record of the source ends the copy with the error of reading it:
// the new data file then holds the records copied before it, whole, and nothing after them (no
// zeros that would read as a record), whether they were still gathered or written already.
TEST_F(TorvalkFaultsTest, AnErrorInTheSourceLeavesTheRecordsCopiedBeforeItAndNothingElse) {
  const database::FieldList header = people_header();
  const size_t r = static_cast<size_t>(header.data_length);
  const size_t x = static_cast<size_t>(header.index_length);
  const std::vector<std::vector<std::string>> people = {{"ADAMS", "BOSTON", "1"},
                                                        {"BAKER", "CAIRO", "2"},
                                                        {"CLARK", "DENVER", "3"},
                                                        {"DAVIS", "ESSEN", "4"}};
  const struct {
    const char* what;
    std::string number;  // the third entry's record number
    int error;
  } entries[] = {
      {"a negative record number", "-001", errors::kIllegalFunctionCall},
      {"record 0", "0000", errors::kBadRecordNumber},
  };
  for (const auto& e : entries) {
    for (const size_t block : {size_t{0}, r}) {
      SCOPED_TRACE(std::string(e.what) + ", blocks of " + std::to_string(block));
      empty_drive('A');
      write_database("MAIL", header, people);
      std::string index = fixture_.read_file('B', "MAIL.INX");
      index.replace(3 * x - 4, 4, e.number);
      fixture_.write_file('B', "MAIL.INX", index);
      TorvalkRun run =
          run_torvalk(drives_, files::real_file_system(), {"MAIL", 2}, script(2), {}, block);
      ASSERT_EQ(run.outcome.kind, StopKind::kErrorReport) << screen_dump(run.screen());
      EXPECT_EQ(run.outcome.error_number, e.error);
      EXPECT_EQ(run.outcome.step_number, split::step::kReadDataRecord);
      EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"),
                record_bytes(header, people[0]) + record_bytes(header, people[1]));
      EXPECT_FALSE(fixture_.file_exists('A', "NEW.HDR"));
    }
  }
}

}  // namespace
}  // namespace testing_support
