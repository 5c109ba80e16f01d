// SPDX-License-Identifier: MIT
// Error recovery over a fault-injecting file system: a drive that is not ready is retried after a
// key, a full disk is closed off with end markers, anything else ends in the standard report.

#include <gtest/gtest.h>

#include "console/keys.h"
#include "database/consistency.h"
#include "database/formats.h"
#include "entry/loading.h"
#include "entry/startup_menu.h"
#include "entry/steps.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using files::Fault;
using files::FsOperation;
using program::StopKind;
using testing_support::keys;

const handoff::SharedVariables kHandedMail{"MAIL", 1};

class RecoveryTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    write_mail();
    faulty_ = std::make_unique<files::FaultyFileSystem>(files::real_file_system());
    fs_ = faulty_.get();
  }

  // How many calls of a kind a clean start-up makes.
  int calls_of_clean_start(FsOperation op) {
    files::FaultyFileSystem counting(files::real_file_system());
    run_vesprano(drives_, counting, kHandedMail, {});
    return counting.calls(op);
  }

  std::unique_ptr<files::FaultyFileSystem> faulty_;
};

TEST_F(RecoveryTest, NotReadyAtEachStartupCallIsRetriedAfterAKey) {
  for (FsOperation op : {FsOperation::kOpen, FsOperation::kRead}) {
    const int calls = calls_of_clean_start(op);
    ASSERT_GT(calls, 2);
    for (int nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE("call " + std::to_string(nth) + " of kind " + std::to_string(int(op)));
      files::FaultyFileSystem faulty(files::real_file_system());
      faulty.fail(op, nth, Fault::kNotReady);
      VespranoRun run = run_vesprano(drives_, faulty, kHandedMail, keys({"q"}),
                                     [](ScriptedTerminal& t) { t.keep_screens = true; });
      const ScriptedTerminal* terminal = run.terminal.get();
      ASSERT_GE(terminal->screens_at_wait.size(), 2u) << screen_dump(run.screen());
      const console::Screen& asked = terminal->screens_at_wait[0];
      EXPECT_EQ(row_of(asked, 1), "Can't find disk " + std::string(64, ' '));
      EXPECT_EQ(trimmed_row(asked, 2), "");
      EXPECT_EQ(trimmed_row(asked, 3), "Press any key to continue");
      // After the key the failed step ran again and start-up reached the menu.
      EXPECT_TRUE(run.script_ended);
      EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
      EXPECT_EQ(run.program->end_position, 4);
      EXPECT_EQ(run.program->previous_record[0], database::fit_to_width("BROWN", 20));
    }
  }
}

TEST_F(RecoveryTest, OtherFailuresEndInTheStandardReport) {
  faulty_->fail(FsOperation::kRead, 1, Fault::kMediaError);
  VespranoRun run = start(kHandedMail, {});
  EXPECT_EQ(run.outcome.kind, StopKind::kErrorReport);
  EXPECT_EQ(run.outcome.error_number, 72);
  EXPECT_NE(run.outcome.exit_status, 0);
  EXPECT_EQ(run.outcome.message.rfind("Disk Media Error in line ", 0), 0u) << run.outcome.message;
}

// A read that fails while start-up reads ahead is reported at the step whose read it was: the
// index block of the end-marker search (one, for an index this small), the data record of the
// previous record.
TEST_F(RecoveryTest, FailedStartupReadsAreReportedAtTheirStep) {
  RecordingFileSystem recording(files::real_file_system());
  run_vesprano(drives_, recording, kHandedMail, {});
  std::vector<RecordingFileSystem::Event> reads = recording.events;
  std::erase_if(reads, [](const auto& e) { return e.kind != RecordingFileSystem::Kind::kRead; });
  struct Case {
    const char* what;
    std::string file;
    uint64_t offset;
    int step;
  };
  for (const Case& c :
       {Case{"the first index entry", "/MAIL.INX", 0, entry::step::kReadIndexForMarker},
        Case{"the last data record", "/MAIL.DTA", 82, entry::step::kReadLastRecord}}) {
    SCOPED_TRACE(c.what);
    int nth = 0;
    for (size_t i = 0; i < reads.size() && nth == 0; ++i) {
      if (reads[i].path.ends_with(c.file) && reads[i].offset == c.offset) nth = int(i) + 1;
    }
    ASSERT_GT(nth, 0);
    files::FaultyFileSystem faulty(files::real_file_system());
    faulty.fail(FsOperation::kRead, nth, Fault::kMediaError);
    const VespranoRun run = run_vesprano(drives_, faulty, kHandedMail, {});
    EXPECT_EQ(run.outcome.kind, StopKind::kErrorReport);
    EXPECT_EQ(run.outcome.message, "Disk Media Error in line " + std::to_string(c.step));
  }
}

// Start-up on the faulty file system, records saved behind the last one the way add mode saves
// them (index entry and data record at each new position, no end markers yet), then the end
// markers written behind them with a fault injected.
class EndMarkerTest : public RecoveryTest {
 protected:
  struct Result {
    bool resumed = false;
    console::Screen screen;
    float end_position = 0;
  };

  static std::vector<std::string> added_record(int k) {
    return {"ADDED " + std::to_string(k), "TOWN", "1000" + std::to_string(k)};
  }

  Result write_markers_with(int added, FsOperation op, int nth, bool from_then_on) {
    ScriptedTerminal terminal(keys({"k"}));  // answers the notice of a full disk
    entry::Vesprano v;
    console::start_console(v.rt.console, terminal);
    v.rt.files.fs = faulty_.get();
    v.rt.files.drives = drives_;
    v.shared = kHandedMail;
    entry::start_up(v);
    for (int k = 0; k < added; ++k) {
      const std::vector<std::string> values = added_record(k);
      std::vector<std::string> fitted;
      for (int i = 0; i < 3; ++i)
        fitted.push_back(database::fit_to_width(values[i], people_header().widths[i]));
      const float position = v.current_position;
      files::write_items(v.rt.files, 1,
                         {console::text_item(database::build_index_entry(fitted, int(position)))});
      entry::write_record_now(v, 1, position);
      files::write_items(
          v.rt.files, 2,
          {console::text_item(database::build_data_record(people_header(), values))});
      entry::write_record_now(v, 2, position);
      v.current_position += 1;
    }
    if (nth == 0) {
      faulty_->fail_growth(Fault::kDiskFull);  // the disk is full: no file can grow
    } else {
      faulty_->fail(op, nth, Fault::kDiskFull, from_then_on);
    }
    Result result;
    try {
      entry::write_end_markers(v);
    } catch (const program::ResumeAt& resume) {
      EXPECT_EQ(resume.target, entry::resume::kAfterDiskFull);
      result.resumed = true;
    }
    faulty_->clear();
    result.screen = v.rt.console.screen;
    result.end_position = v.end_position;
    files::close_all(v.rt.files);
    return result;
  }

  // The records 1 to `count` as the data file should hold them.
  std::string expected_records(int count) {
    std::string data = read_file(path_b("MAIL.DTA")).substr(0, 3 * 41);
    for (int k = 0; k < count - 3; ++k)
      data += database::build_data_record(people_header(), added_record(k));
    return data;
  }
};

TEST_F(EndMarkerTest, DiskFullNeverReplacesAWrittenRecord) {
  struct Case {
    int added;
    FsOperation op;
    int nth;
    bool from_then_on;
    bool markers_written;  // the recovery found room for them
  };
  const std::vector<Case> cases = {
      {0, FsOperation::kWrite, 1, false, true},
      {0, FsOperation::kWrite, 2, false, true},
      {0, FsOperation::kSync, 1, false, true},
      {0, FsOperation::kWrite, 1, true, false},
      {3, FsOperation::kWrite, 1, false, true},
      {3, FsOperation::kWrite, 2, false, true},
      {3, FsOperation::kSync, 2, false, true},
      {3, FsOperation::kWrite, 1, true, false},
      {3, FsOperation::kWrite, 2, true, false},
      // A full disk: the markers behind the added records need room the disk no longer has.
      {3, FsOperation::kWrite, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.added) + " added, call " + std::to_string(c.nth) +
                 (c.nth == 0       ? " (full disk)"
                  : c.from_then_on ? " on"
                                   : " once"));
    write_mail();
    const std::string expected = expected_records(3 + c.added);
    const float end = 4 + c.added;
    Result result = write_markers_with(c.added, c.op, c.nth, c.from_then_on);
    EXPECT_TRUE(result.resumed);
    EXPECT_EQ(trimmed_row(result.screen, 1), "Disk full");
    EXPECT_EQ(trimmed_row(result.screen, 2), "");
    EXPECT_EQ(trimmed_row(result.screen, 3), "Leaving VESPRANO");
    const std::string data = read_file(path_b("MAIL.DTA"));
    const std::string index = read_file(path_b("MAIL.INX"));
    // No record written before the failure was replaced, in either file.
    EXPECT_EQ(data.substr(0, expected.size()), expected);
    for (int k = 1; k < end; ++k) {
      EXPECT_NE(index[size_t(k - 1) * 10], '\\') << "index entry " << k << " replaced";
    }
    const database::Consistency check = database::check_consistency(people_header(), index, data);
    if (c.markers_written) {
      EXPECT_TRUE(check.consistent) << (check.problems.empty() ? "" : check.problems[0]);
      EXPECT_EQ(check.end_position, end);
      EXPECT_EQ(result.end_position, end);
    } else {
      EXPECT_EQ(result.end_position, 4);  // the markers still stand where they were last written
    }
  }
}

TEST_F(EndMarkerTest, WithoutAFaultTheMarkersStandBehindTheLastRecord) {
  for (int added : {0, 2}) {
    write_mail();
    const std::string expected = expected_records(3 + added);
    Result result = write_markers_with(added, FsOperation::kWrite, 100, false);
    EXPECT_FALSE(result.resumed);
    EXPECT_EQ(result.end_position, 4 + added);
    const std::string data = read_file(path_b("MAIL.DTA"));
    EXPECT_EQ(data.substr(0, expected.size()), expected);
    const database::Consistency check =
        database::check_consistency(people_header(), read_file(path_b("MAIL.INX")), data);
    EXPECT_TRUE(check.consistent);
    EXPECT_EQ(check.end_position, 4 + added);
  }
}

}  // namespace
}  // namespace testing_support
