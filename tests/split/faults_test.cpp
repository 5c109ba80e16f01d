// Faults at every file operation of the copy and the finish: a full drive or a drive that is not
// ready ends TORVALK in its error handler with the failing step's number, the source on drive B
// stays as it was, and no new header exists unless the failure came after it was created.

#include <gtest/gtest.h>

#include <set>

#include "console/keys.h"
#include "files/faulty_file_system.h"
#include "files/numbers.h"
#include "split/steps.h"
#include "tests/split/split_fixture.h"

namespace testing_support {
namespace {

using console::keys;
using console::StopKind;
using files::Fault;
using files::FsOperation;

// The key that ends the result name: the copy and the finish run after it.
constexpr int kResultEnter = 4;

class FaultsTest : public TorvalkTest {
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

  // Runs with `faulty`, calling `at_copy` once the result name is settled.
  TorvalkRun run_with(files::FaultyFileSystem& faulty, float mode,
                      const std::function<void()>& at_copy) {
    return run_torvalk(drives_, faulty, {"MAIL", mode}, script(mode), [&](ScriptedTerminal& t) {
      t.on_wait = [&, at_copy](int taken) {
        if (taken == kResultEnter) at_copy();
      };
    });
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

TEST_F(FaultsTest, EveryOperationOfTheCopyAndTheFinishIsReportedAndLeavesTheSource) {
  const std::set<int> expected_steps = {
      split::step::kOpenHeader,
      split::step::kHeaderAtEnd,
      split::step::kOpenData,
      split::step::kOpenIndex,
      split::step::kReadIndexEntry,
      split::step::kReadDataRecord,
      split::step::kCreateNewData,
      split::step::kWriteRecord,
      split::step::kWriteFirstEndMarker,
      split::step::kWriteSecondEndMarker,
      split::step::kCutNewData,
      split::step::kSyncNewData,
      split::step::kOpenHeaderForCopy,
      split::step::kCreateNewHeader,
      split::step::kReadHeaderCopy,
      split::step::kWriteNewHeader,
      split::step::kSyncNewHeader,
      split::step::kRemoveOldIndex,
      split::step::kSyncDriveA,
  };
  const struct {
    Fault fault;
    std::set<int> errors;
  } faults[] = {{Fault::kDiskFull, {61, 67}}, {Fault::kNotReady, {71}}};
  for (float mode : {2.0f, 1.0f}) {
    std::set<int> steps_seen;
    for (FsOperation op :
         {FsOperation::kOpen, FsOperation::kRead, FsOperation::kWrite, FsOperation::kSync}) {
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
          if (step < split::step::kRemoveOldIndex) {
            EXPECT_EQ(fixture_.read_file('A', "NEW.INX"), "old index");
          }
        }
      }
    }
    EXPECT_EQ(steps_seen, expected_steps) << "mode " << mode;
  }
}

}  // namespace
}  // namespace testing_support
