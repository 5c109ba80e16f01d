// SPDX-License-Identifier: MIT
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
#include "entry/loading.h"
#include "entry/startup_menu.h"
#include "entry/steps.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/crash_loop.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

const handoff::SharedVariables kHandedMail{"MAIL", 1};

// A record's values as the data file holds them: each filled to its field's width.
std::vector<std::string> fitted(const std::vector<std::string>& values) {
  const database::FieldList fields = people_header();
  std::vector<std::string> result;
  for (int i = 0; i < fields.count; ++i) {
    result.push_back(database::fit_to_width(values[size_t(i)], fields.widths[size_t(i)]));
  }
  return result;
}

// The three records of write_mail(), as the data file holds them.
Records mail_records() {
  return {fitted({"SMITH", "LONDON", "12345"}), fitted({"JONES", "PARIS", "75001"}),
          fitted({"BROWN", "ROME", "00100"})};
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
    // A stop in the middle of a save may leave the new data record where the data end marker
    // stood; the next save puts that right.
    const database::Consistency check = database::check_consistency(people_header(), index, data);
    ASSERT_TRUE(check.consistent ||
                database::consistent_but_for_an_unfinished_append(people_header(), index, data))
        << check.problems[0];
    const Records records = database::records_in_index_order(people_header(), index, data);
    EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), records), acceptable.end())
        << describe(records);
    VespranoRun run = run_vesprano(drives_, unsynced_file_system(), kHandedMail, {});
    EXPECT_TRUE(run.script_ended) << screen_dump(run.screen());
    EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
    EXPECT_EQ(run.program->end_position, float(records.size() + 1));
  }

  // The next save after the stop: an add-mode session of one record. The files are consistent
  // and hold what they held, and the new record behind it.
  void expect_next_save_consistent() {
    const std::string index = read_file(path_b("MAIL.INX"));
    const std::string data = read_file(path_b("MAIL.DTA"));
    Records expected = database::records_in_index_order(people_header(), index, data);
    run_vesprano(drives_, unsynced_file_system(), kHandedMail,
                 testing_support::keys({"F1", "NEXT", "Esc", "Y", "F10", "y"}));
    expected.push_back(fitted({"NEXT", "", ""}));
    const std::string index_after = read_file(path_b("MAIL.INX"));
    const std::string data_after = read_file(path_b("MAIL.DTA"));
    const database::Consistency check =
        database::check_consistency(people_header(), index_after, data_after);
    EXPECT_TRUE(check.consistent) << (check.problems.empty() ? "" : check.problems[0]);
    EXPECT_EQ(database::records_in_index_order(people_header(), index_after, data_after), expected);
  }

  // A write path over MAIL: `work` runs it over the file system the loop gives and notes in the
  // journal what it confirmed; the checks take the journal as it was at the stop.
  CrashScenario mail_scenario(std::function<void(files::FileSystem&, Journal&)> work) {
    return CrashScenario{
        .prepare =
            [this] {
              write_database("MAIL", people_header(), starting_);
              journal_ = Journal{{starting_records()}};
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

  // MAIL's records before each run, and as the data file holds them.
  Records starting_records() const {
    Records records;
    for (const auto& values : starting_) records.push_back(fitted(values));
    return records;
  }

  Journal journal_;
  std::vector<std::vector<std::string>> starting_ = {
      {"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}};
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
  // At least the two markers and the two syncs.
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 4);
  EXPECT_EQ(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4), changes);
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
      ScriptedTerminal terminal(testing_support::keys({"k"}));  // answers the notice of a full disk
      entry::Vesprano v;
      start_mail(v, terminal, faulty);
      faulty.fail(c.op, c.nth, files::Fault::kDiskFull);
      bool resumed = false;
      try {
        entry::write_end_markers(v);
      } catch (const program::ResumeAt& resume) {
        resumed = resume.target == entry::resume::kAfterDiskFull;
      }
      EXPECT_TRUE(resumed);
      files::close_all(v.rt.files);
    });
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 6);  // the markers, the recovery's markers, their syncs
    EXPECT_EQ(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4),
              changes);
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
    // At least the opens of the index and the data file, which may create them.
    EXPECT_GE(crash_at_every_change(scenario), 2);
  }
}

// A whole VESPRANO session over MAIL: `script` from the menu on. A save is confirmed to the
// user when the program waits for the key after its "Y" (the next empty form, or the selection
// back): `saves[i]` names that "Y" (its place in `script`) and the records MAIL holds from then
// on; until the next save is confirmed it may also hold the next save's records.
// Keys typed as testing_support::keys types each text.
std::vector<console::Key> keys_of(const std::vector<std::string>& texts) {
  std::vector<console::Key> result;
  for (const std::string& text : texts) {
    const std::vector<console::Key> typed = testing_support::keys({text});
    result.insert(result.end(), typed.begin(), typed.end());
  }
  return result;
}

struct Session {
  std::vector<std::string> script;
  std::vector<std::pair<size_t, Records>> saves;
  std::string shown_at_confirmation;  // how row 1 of the screen begins at each confirmation

  // The keys taken when the program waits after the save `i`.
  int keys_at_confirmation(size_t i) const {
    const std::vector<std::string> done(script.begin(),
                                        script.begin() + std::ptrdiff_t(saves[i].first) + 1);
    return int(keys_of(done).size());
  }
};

class SessionCrashTest : public CrashTest {
 protected:
  // The loop over `session`, with `faults` set on a fault-injecting file system over the loop's
  // once start-up has run (keys taken: 1).
  CrashScenario session_scenario(const Session& session,
                                 std::function<void(files::FaultyFileSystem&)> faults = {}) {
    return mail_scenario([this, &session, faults](files::FileSystem& fs, Journal& journal) {
      files::FaultyFileSystem faulty(fs);
      std::vector<Records> ahead;  // what each save leaves, in order
      for (const auto& save : session.saves) ahead.push_back(save.second);
      journal.acceptable = {starting_records()};
      if (!ahead.empty()) journal.acceptable.push_back(ahead[0]);
      size_t confirmed = 0;
      run_vesprano(drives_, faulty, kHandedMail, keys_of(session.script),
                   [&](ScriptedTerminal& terminal) {
                     terminal.keep_screens = true;
                     terminal.on_wait = [&](int taken) {
                       if (taken == 1 && faults) faults(faulty);
                       if (confirmed >= session.saves.size() ||
                           taken != session.keys_at_confirmation(confirmed)) {
                         return;
                       }
                       // The user sees the save done: from now on only its records, or the next
                       // save's.
                       const console::Screen& shown = terminal.screens_at_wait.back();
                       EXPECT_EQ(trimmed_row(shown, 1).rfind(session.shown_at_confirmation, 0), 0u)
                           << screen_dump(shown);
                       journal.acceptable = {ahead[confirmed]};
                       ++confirmed;
                       if (confirmed < ahead.size()) journal.acceptable.push_back(ahead[confirmed]);
                     };
                   });
    });
  }
};

Records with(Records records, const std::vector<std::vector<std::string>>& added) {
  for (const auto& values : added) records.push_back(fitted(values));
  return records;
}

TEST_F(SessionCrashTest, AddModeSessionOfThreeRecordsAndLeavingIt) {
  const Records one = with(mail_records(), {{"ADAMS", "OSLO", "1"}});
  const Records two = with(one, {{"BAKER", "", ""}});
  const Records three = with(two, {{"CLARK", "BERN", "3"}});
  const Session session{
      {"F1", "ADAMS", "Enter", "OSLO", "Enter", "1", "Enter", "Y", "BAKER", "Esc",
       "Y",  "CLARK", "Enter", "BERN", "Enter", "3", "Enter", "Y", "F10",   "y"},
      {{7, one}, {10, two}, {17, three}},
      std::string(24, ' ') + "VESPRANO ADDING RECORD #",
  };
  // Each record: its data record, both end markers ahead, a sync of both files, the index entry
  // on the old end marker, a sync of both again; leaving: both end markers again, synced.
  const CrashScenario scenario = session_scenario(session);
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 3 * 8);
  EXPECT_EQ(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4), changes);
}

TEST_F(SessionCrashTest, ModifyingARecord) {
  Records changed = mail_records();
  changed[1] = fitted({"CHANGED", "PARIS", "75001"});
  const Session session{
      {"F2", "#", "2", "Enter", "CHANGED", "Esc", "Y", "Enter"},
      {{6, changed}},
      std::string(24, ' ') + "VESPRANO MODIFYING RECORD # 2",
  };
  const CrashScenario scenario = session_scenario(session);
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 4);  // the entry, the data record, their syncs
  EXPECT_EQ(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4), changes);
}

TEST_F(SessionCrashTest, FullDiskRecoveryInAddMode) {
  // The disk is full for the new record; the recovery closes the database off at the record's
  // position, and after a key for its notice the next empty form follows; then add mode is left.
  const Session session{
      {"F1", "NEW", "Esc", "Y", "k", "F10", "y"},
      {{4, mail_records()}},
      std::string(24, ' ') + "VESPRANO ADDING RECORD # 4",
  };
  const struct {
    const char* what;
    std::function<void(files::FaultyFileSystem&)> faults;
  } cases[] = {
      {"no file can grow",
       [](files::FaultyFileSystem& f) { f.fail_growth(files::Fault::kDiskFull); }},
      {"the end markers ahead find no room",
       [](files::FaultyFileSystem& f) {
         f.fail(files::FsOperation::kWrite, 2, files::Fault::kDiskFull);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CrashScenario scenario = session_scenario(session, c.faults);
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 4);
    EXPECT_EQ(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 4),
              changes);
  }
}

TEST_F(SessionCrashTest, ARecordWhoseIndexEntryLiesAcrossTwoSectors) {
  // Behind 51 records the new index entry takes bytes 510 to 519, across the end of the first
  // sector: a power loss may land one part of it without the other.
  starting_.clear();
  for (int k = 1; k <= 51; ++k) starting_.push_back({'P' + std::to_string(k), "TOWN", "1"});
  const Records added = with(starting_records(), {{"ADAMS", "OSLO", "1"}});
  const Session session{
      {"F1", "ADAMS", "Enter", "OSLO", "Enter", "1", "Enter", "Y", "F10", "y"},
      {{7, added}},
      std::string(24, ' ') + "VESPRANO ADDING RECORD # 53",
  };
  const CrashScenario scenario = session_scenario(session);
  EXPECT_GE(power_loss_at_every_change(scenario, {drives_.folder_a, drives_.folder_b}, 16), 8);
}

}  // namespace
}  // namespace testing_support
