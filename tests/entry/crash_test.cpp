// VESPRANO's write paths stopped at every change, as a kill stops a program and as a power loss
// stops the machine: after each stop the database loads with VESPRANO's own start-up, holds the
// records confirmed before the stop (the one under way whole or not at all), and the next save
// leaves it consistent.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "console/keys.h"
#include "database/consistency.h"
#include "entry/procedures.h"
#include "entry/steps.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/crash_loop.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

const handoff::SharedVariables kHandedMail{"MAIL", 1};

// The three records of write_mail(), as the data file holds them.
Records mail_records() {
  const database::FieldList fields = people_header();
  Records records;
  for (const auto& values : std::vector<std::vector<std::string>>{
           {"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}}) {
    std::vector<std::string> fitted;
    for (int i = 0; i < fields.count; ++i) {
      fitted.push_back(database::fit_to_width(values[size_t(i)], fields.widths[size_t(i)]));
    }
    records.push_back(fitted);
  }
  return records;
}

// The records as one line each of their values, for failure messages.
std::string describe(const Records& records) {
  std::string text = std::to_string(records.size()) + " records:\n";
  for (const auto& values : records) {
    for (const std::string& value : values) text += "[" + value + "]";
    text += "\n";
  }
  return text;
}

class CrashTest : public EntryTest {
 protected:
  // What the run lets the checks accept: the records the database may hold after the stop. A
  // write path appends to it as the user sees confirmations.
  struct Journal {
    std::vector<Records> acceptable;
  };

  // The database MAIL as VESPRANO's start-up loads it and as the consistency rules see it: one of
  // the acceptable record lists.
  void expect_mail_loads_as_one_of(const std::vector<Records>& acceptable) {
    const std::string index = read_file(path_b("MAIL.INX"));
    const std::string data = read_file(path_b("MAIL.DTA"));
    const database::Consistency check = database::check_consistency(people_header(), index, data);
    ASSERT_TRUE(check.consistent) << check.problems[0];
    const Records records = database::records_in_index_order(people_header(), index, data);
    EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), records), acceptable.end())
        << describe(records);
    VespranoRun run = run_vesprano(drives_, unsynced_file_system(), kHandedMail, {});
    EXPECT_EQ(run.outcome.kind, files::StopKind::kScriptEnded) << screen_dump(run.screen());
    EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
    EXPECT_EQ(run.program->end_position, float(records.size() + 1));
  }

  // The next save after the stop: start-up, then leaving add mode; the files are consistent and
  // hold what they held.
  void expect_next_save_consistent() {
    const std::string index = read_file(path_b("MAIL.INX"));
    const std::string data = read_file(path_b("MAIL.DTA"));
    const Records before = database::records_in_index_order(people_header(), index, data);
    ScriptedTerminal terminal;
    entry::Vesprano v;
    console::start_console(v.rt.console, terminal);
    v.rt.files.fs = &unsynced_file_system();
    v.rt.files.drives = drives_;
    v.shared = kHandedMail;
    entry::start_up(v);
    entry::write_end_markers(v);
    files::close_all(v.rt.files);
    const std::string index_after = read_file(path_b("MAIL.INX"));
    const std::string data_after = read_file(path_b("MAIL.DTA"));
    const database::Consistency check =
        database::check_consistency(people_header(), index_after, data_after);
    EXPECT_TRUE(check.consistent);
    EXPECT_EQ(database::records_in_index_order(people_header(), index_after, data_after), before);
  }

  // A write path over MAIL: `work` runs it over the file system the loop gives and notes in the
  // journal what it confirmed; the checks take the journal as it was at the stop.
  CrashScenario mail_scenario(std::function<void(files::FileSystem&, Journal&)> work) {
    return CrashScenario{
        .prepare =
            [this] {
              write_mail();
              journal_ = Journal{{mail_records()}};
            },
        .run = [this, work](files::FileSystem& fs) { work(fs, journal_); },
        .check =
            [this](const CrashPoint&) {
              expect_mail_loads_as_one_of(journal_.acceptable);
              if (!HasFailure()) expect_next_save_consistent();
            },
    };
  }

  // Start-up of MAIL in-process over `fs`, without the menu: the steps that follow are the test's.
  void start_mail(entry::Vesprano& v, ScriptedTerminal& terminal, files::FileSystem& fs) {
    console::start_console(v.rt.console, terminal);
    v.rt.files.fs = &fs;
    v.rt.files.drives = drives_;
    v.shared = kHandedMail;
    entry::start_up(v);
  }

  Journal journal_;
};

// Leaving add mode at once: the end markers written again where they stand.
TEST_F(CrashTest, LeavingAddModeAtEveryChange) {
  const CrashScenario scenario = mail_scenario([this](files::FileSystem& fs, Journal&) {
    ScriptedTerminal terminal;
    entry::Vesprano v;
    start_mail(v, terminal, fs);
    entry::write_end_markers(v);
    files::close_all(v.rt.files);
  });
  // Two opens, two markers, two syncs.
  EXPECT_EQ(crash_at_every_change(scenario), 6);
  EXPECT_EQ(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4), 6);
}

TEST_F(CrashTest, FullDiskRecoveryAtEveryChange) {
  // The disk is full at the index marker, at the data marker, or at the sync of the markers.
  const struct {
    files::FsOperation op;
    int nth;
  } cases[] = {{files::FsOperation::kWrite, 1},
               {files::FsOperation::kWrite, 2},
               {files::FsOperation::kSync, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("disk full at call " + std::to_string(c.nth) + " of kind " +
                 std::to_string(int(c.op)));
    const CrashScenario scenario = mail_scenario([this, c](files::FileSystem& fs, Journal&) {
      files::FaultyFileSystem faulty(fs);
      ScriptedTerminal terminal;
      entry::Vesprano v;
      start_mail(v, terminal, faulty);
      faulty.fail(c.op, c.nth, files::Fault::kDiskFull);
      bool resumed = false;
      try {
        entry::write_end_markers(v);
      } catch (const files::ResumeAt& resume) {
        resumed = resume.target == entry::resume::kAfterDiskFull;
      }
      EXPECT_TRUE(resumed);
      files::close_all(v.rt.files);
    });
    EXPECT_GT(crash_at_every_change(scenario), 6);
    EXPECT_GT(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4), 6);
  }
}

TEST_F(CrashTest, StartUpChangesNothingButTheIndexItsOpenCreates) {
  // A database just split off has a header and a data file but no index; start-up creates the
  // empty index its open makes, finds no end marker and leaves. A whole database is left as it
  // is. Either way, wherever start-up is stopped.
  for (bool with_index : {true, false}) {
    SCOPED_TRACE(with_index ? "a whole database" : "no index file");
    std::vector<std::pair<std::string, std::string>> before;
    const CrashScenario scenario{
        .prepare =
            [&] {
              for (const char* name : {"MAIL.HDR", "MAIL.INX", "MAIL.DTA"}) {
                std::filesystem::remove(path_b(name));
              }
              write_mail();
              if (!with_index) std::filesystem::remove(path_b("MAIL.INX"));
              before = snapshot(drives_.folder_b);
            },
        .run = [&](files::FileSystem& fs) { run_vesprano(drives_, fs, kHandedMail, {}); },
        .check =
            [&](const CrashPoint&) {
              std::vector<std::pair<std::string, std::string>> after = snapshot(drives_.folder_b);
              if (!with_index && after.size() > before.size()) {
                const std::pair<std::string, std::string> created{"MAIL.INX", ""};
                auto found = std::find(after.begin(), after.end(), created);
                ASSERT_NE(found, after.end());
                after.erase(found);
              }
              EXPECT_EQ(after, before);
            },
    };
    // The opens of the index and the data file, which may create them.
    EXPECT_EQ(crash_at_every_change(scenario), 2);
  }
}

}  // namespace
}  // namespace testing_support
